// The remote-control link to one controlling program (least form: the link
// never opens, so nothing is sent).
#pragma once
#include <cstdint>

// 0 closed, 1 waiting for the controlling program's initialisation packet,
// 2 connected. Message lines are copied to the controller only in state 2.
extern int TesselState;
// Flags byte of the controller's initialisation packet; 4 asks for player
// messages with user and player name.
extern uint8_t TesselFlags;
// The configured port of the link, as text ("0" keeps it closed).
extern char TesselPort[8];

namespace Tessel {
// Opens the link's socket on the configured port; 0 on failure.
int Initialise();
// Sends one packet to the connected controller, unacknowledged; nothing when
// the link is not connected.
void Send(const void* data, int size);
// Tests watch the packets: while set, Send hands each packet of a connected
// link to the hook.
void SetSendHook(void (*hook)(const void* data, int size));
// Closes the link's socket; state 0.
void Shutdown();
}  // namespace Tessel

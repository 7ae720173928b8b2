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

// Set when the controlling program asks for race reports.
extern int TesselRaceReports;

namespace Tessel {
// Opens the link's socket on the configured port; 0 on failure.
int Initialise();
// Sends one packet to the connected controller, unacknowledged; nothing when
// the link is not connected.
void Send(const void* data, int size);
// Tests watch the packets: while set, Send hands each packet of a connected
// link to the hook.
void SetSendHook(void (*hook)(const void* data, int size));
// 1 while the link is connected and the controller asked for race reports.
int IsReporting();
// A split of the slot's car: its number (the car's TimingState + 1) and time
// in steps. Packet "SPL": name, slot, number, spare, 32-bit time (12 bytes).
void SendSplit(int slot, int number, int32_t time);
// A lap of the slot's car (kind 0 a lap, 1 a results entry). Packet "LAP":
// name, slot, kind, spare, 32-bit time (12 bytes).
void SendLap(int kind, int slot, int32_t lapTime);
// A player left the race: the 60-byte PLL report, sent reliably (nothing
// until the reliable sends exist).
void SendPlayerLeft(int slot);
// Closes the link's socket; state 0.
void Shutdown();
}  // namespace Tessel

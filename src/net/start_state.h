// The start state a newcomer receives from the host piece by piece (players
// with their cars, results, connections, the start information) and the
// blocks every connection has queued past the step at which the newcomer
// enters, so that it runs the same steps as everyone from the next one. A
// multiplayer replay writes the same sequence (WriteStartState).
#pragma once
#include <cstdint>

// Sends the next piece to table entry index (host, on its packet 22).
void SendNextStatePiece(int index);
// Every piece in one go through the writer (a replay's start).
void WriteStartState(void (*write)(const uint8_t* packet, int length, void* context), void* context);
void ResetStartState();
// The UCID handed to the newcomer in its start information, 0 before.
int NewcomerUCID();
// Host, at the step of packet 20: packet 34 for the next step, then every
// connection's queued blocks after this step to the new connection's entry.
void SendRingToNewcomer(int conn);

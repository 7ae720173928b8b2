// Car positions between computers: the state records of this computer's
// cars sent every few steps (by UDP, or TCP for guests that ask), the host's
// relay of its guests' records to the others, and their application to the
// remote cars.
#pragma once
#include <cstdint>

#include "platform/net_sockets.h"

enum { MaxRelayRecords = 24 };

// A position datagram from the network (host or guest side).
void ReceiveUDP(const uint8_t* data, int n, const NetAddress& from);
// Host, after the receive loop: every stored record to every joined guest
// that it did not come from, three to a datagram.
void RelayPositions();
int CountRelayRecords();
// A guest's positions from the host over TCP (kind 3).
void ApplyTcpPositions(const uint8_t* data, int n);
// Applies a record to its player's remote car: 1 applied. sender -1 trusts
// the source (the host's relay).
int ApplyPosPacket(const uint8_t* record, uint32_t time, int sender, const char* tag);
// This computer's cars' records when due, at most 3 a frame, sent as one
// datagram (the game frame's car-state sends).
void SendCarStates();
// A guest asks the host for positions over TCP (packet 44).
void RequestTCPPositions();
// Forgets every player's send and receive times (a new session).
void ResetCarPositions();
// Tests watch the datagram this computer sends (null: nothing).
extern void (*PositionsSentHook)(const uint8_t* data, int n);

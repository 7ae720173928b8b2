// Game-phase TCP messages: kind 0 a block, 1 a single packet, 2 a packet
// passed through the host (with the UCID of its target or sender), 3 car
// positions. The host is the hub: guests' blocks go on to the other guests.
// Also the clean removal of connections and the host's watch over them.
#pragma once
#include <cstdint>

enum { MSG_BLOCK = 0, MSG_SINGLE = 1, MSG_VIA_HOST = 2, MSG_POSITIONS = 3 };
enum { BYE_LEFT = 0, BYE_TIMED_OUT = 1, BYE_LOST = 2 };

// The handler of game-phase messages from table entry index.
void HandleTCPPacket(int index, int length, const uint8_t* body);
// Frames {n + 2, 2, UCID, body} for entry index; positions are never queued.
int ForwardToConn(int index, int ucid, int n, const uint8_t* body);
// A guest's framed body for the connection of that UCID, through the host.
int SendPacketViaHost(int ucid, const uint8_t* framed);
// The single packets (kind 1) from connection conn.
void HandleGuestPacket(const uint8_t* packet, int length, int conn);
// Single packets that belong to other services (admission, votes, texts).
extern void (*SinglePacketHook)(const uint8_t* packet, int length, int conn);

// Sends the block to the table (host: every joined guest with its lag in
// bytes 4 and 5, after the guests' blocks forwarded to it this frame; guest:
// the host). Called by SendGameBlock.
void SendBlockToTable(uint8_t* block, int length);
// Every connection but this computer's own, one by one, without a line each.
void RemoveAllConns();
// The table side of a connection's removal: its entry goes, the entries of
// the connection moved into its place follow.
void RemoveConnEntry(int removed, int moved);
// Host, once a frame after the block: silent or leaving guests are freed and
// announced (packet 25 to the others, 63 in the block).
void WatchConnections();
// Guest, once a frame: 1 when the host is lost (its entry failed or its blocks
// stopped for 20 s); the line by the host's last text reason is shown.
int CheckHostConnection();
// A guest's packet 25 to the host.
void SendBye(int reason);

// The game packet blocks: once a frame every computer sends one block of its
// queued packets; every computer keeps, per connection, a ring of that
// connection's blocks in sequence, and step N runs block N of every ring in
// connection order, so every computer applies the same events at the same
// step. Offline this computer is the only connection.
#pragma once
#include <cstdint>

enum { BlockHeaderSize = 6, BlockLimit = 253, BlockLead = 50, MaxGamePacketType = 74 };

// The outgoing block: length byte (bytes after it), kind 0, the sender's
// network time (low 16 bits), the receiver's lag, then sub-packets of a
// length byte and the packet.
struct GamePacketBlock {
  uint8_t Bytes[256];
  int Fill;  // next free byte, from BlockHeaderSize
  uint32_t Time;  // network time written by the last send
};
extern GamePacketBlock GameBlock;

// Clocks in hundredths of a second.
extern uint32_t NetClockStart;     // the GameTime at which the network time is 0
extern uint32_t NetTime;           // (GameTime - NetClockStart) / 10, 0 before
extern uint32_t NetStepClock;      // the network step whose blocks run next
extern int NetDelay;               // 0..100 steps behind the network time
extern uint32_t RaceStartNetTime;  // the network time at race step 0
// 1 when the session must end (the host was lost), 2 the restart of a lag emergency.
extern int ExitRequest;

// Clears the network session: connections (count as given), own index,
// clocks and votes; the block empty.
void InitGameSession(int connections, int ownIndex);
void ResetGameBlock();
void UpdateNetTime();
// Appends a packet to the block; a block that would pass 253 bytes goes first.
// Nothing during multiplayer replay playback (PacketSendingSuspended).
void QueueGamePacket(const void* data, int length);
// Sends the block, appends it to this computer's own ring with the empty
// blocks up to network time + 50, and empties it.
void SendGameBlock(int now);
extern int PacketSendingSuspended;

// A block received from a connection: its sub-packets stored, then empty
// blocks until the ring reaches the block's time + 50.
void ReceiveGameBlock(int conn, const uint8_t* block, int length);
// One block (sub-packets only) or one empty block appended; a block below the
// next step is counted and not stored. 0 when the ring is full: the
// connection is then dropped.
int RingPushBlock(int conn, const uint8_t* bytes, int length);
int RingPushEmpty(int conn);
// Takes the connection's next block and runs it.
void RingPopBlock(int conn);
// Runs each sub-packet of a block from the connection.
void ProcessGameBlock(int conn, int length, const uint8_t* bytes);
// One network step: every connection's block of the step, then the clock.
void ProcessIncoming();
// Whether every connection that is not leaving has delivered the next step.
int AllConnsStarted();

// The handler of one packet type: the packet (its type first), its length,
// the sender's connection.
typedef void (*GamePacketHandler)(const uint8_t* packet, int length, int conn);
void SetGamePacketHandler(int type, GamePacketHandler handler);
// The catalogue's size of a packet type (type byte included), 0 unknown.
int GamePacketSize(int type);

// The smallest player id from 1 used by no player, no connection and not
// among the 64 ids freed last.
int NewPlayerId();
void PushFreedId(int id, int unused);
struct Connection;
Connection* FindConnByUCID(int id);
// Takes a connection out of the table (its players go at the next step).
void RemoveConn(int index);

// Tests watch what goes out: index -1 a queued game packet, -2 a sent game
// block (all of it), -3 a packet sent to the host, else the connection of a
// packet sent to one.
extern void (*OnlinePacketHook)(int index, const void* data, int length);

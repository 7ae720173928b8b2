/*
 * Collects this computer's game packets into a block, sends it, and keeps each connection's blocks
 * in a ring until their step runs. QueueGamePacket fills GameBlock, SendGameBlock sends it and
 * stores it in the own ring too, and ReceiveGameBlock stores those of the others. ProcessIncoming
 * takes the due block from each ring, runs its packets through the Handlers table and advances
 * NetStepClock. A ring holds the blocks from NetStepClock up to, but not including,
 * BlocksReceived. InitGameSession has to come first, as it resets clocks and rings and installs
 * the handlers.
 */
#include "net/game_blocks.h"

#include <cstdio>
#include <cstring>

#include "frame/debug_log.h"
#include "frame/globals.h"
#include "net/connection.h"
#include "net/car_positions.h"
#include "net/ip_clients.h"
#include "net/join_request.h"
#include "net/lag_watch.h"
#include "net/net_clock.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/sender_rules.h"
#include "net/tcp_packets.h"
#include "ui/colours.h"
#include "race/race.h"
#include "ui/message_lines.h"
#include "remote/tessel.h"

GamePacketBlock GameBlock = {{}, BlockHeaderSize, 0};
uint32_t NetClockStart = 0, NetTime = 0, NetStepClock = 0, RaceStartNetTime = 0;
int NetDelay = 0;
int ExitRequest = 0;
int PacketSendingSuspended = 0;
void (*OnlinePacketHook)(int index, const void* data, int length) = nullptr;

namespace {

// Sizes of the packet types, type byte included (0: no such type).
const uint8_t PacketSizes[MaxGamePacketType + 1] = {
    0,   68, 52, 68, 68, 212, 36, 60, 4,  4,  36, 4,  4,  4,  4,  28, 0,  4,  4,  16, 60, 8,  4,  4,  36, 4,
    4,   4,  4,  4,  4,  4,   8,  8,  12, 4,  8,  8,  8,  12, 12, 4,  4,  68, 4,  12, 132, 24, 4, 56, 4, 0,
    4,   8,  8,  24, 8,  8,   68, 132, 4, 36, 36, 4, 4,  24, 4,  124, 4, 16, 4,  4,  4,  68, 20};

// Types that belong to single packets or the join phase: skipped in a block.
int IgnoredInBlock(int type) {
  static const uint8_t ignored[] = {3, 7, 16, 19, 21, 22, 24, 25, 34, 37, 41, 43, 44, 48, 49, 51, 58, 59, 61, 62, 65, 68};
  for (uint8_t t : ignored)
    if (t == type) return 1;
  return 0;
}

GamePacketHandler Handlers[MaxGamePacketType + 1] = {};

enum { FreedIdCount = 64 };
uint8_t FreedIds[FreedIdCount] = {};

int RingFree(const Connection& c) { return RingSize - c.RingUsed; }

void RingPut(Connection& c, uint8_t byte) {
  c.Ring[c.RingWrite] = byte;
  c.RingWrite = (c.RingWrite + 1) % RingSize;
  ++c.RingUsed;
}

uint8_t RingTake(Connection& c) {
  const uint8_t byte = c.Ring[c.RingRead];
  c.RingRead = (c.RingRead + 1) % RingSize;
  --c.RingUsed;
  return byte;
}

// A ring that cannot take a block: the connection goes rather than lose
// events of its sequence. Online every computer must drop it at the same
// step: the host frees its entry (announced to all as a lost connection); a
// guest may not drop one alone, so it has lost step with its host.
int DropFull(int conn) {
  Connection& c = Connections[conn];
  if (OnlineMode == ONLINE_GUEST) {
    if (IPClientCount > 0 && !IPClients[0].Fatal) {
      WriteDebugLogF("Block ring of connection %d is full", conn);
      HostTextReason = 3;
      FreeIPClientInfo(IPClients[0]);
    }
    return 0;
  }
  const int entry = OnlineMode == ONLINE_HOST && conn != OwnConnIndex ? FindIPClientInfo(conn) : -1;
  if (entry >= 0) {
    if (!IPClients[entry].Fatal) FreeIPClientInfo(IPClients[entry]);
    return 0;
  }
  if (!c.Leaving) WriteDebugLogF("Connection %d dropped: its block ring is full", conn);
  c.Leaving = 1;
  return 0;
}

int ValidConn(int conn) { return conn >= 0 && conn < ConnectionCount; }

}  // namespace

void ResetGameBlock() {
  GameBlock.Fill = BlockHeaderSize;
  GameBlock.Bytes[0] = 0;
}

void InitGameSession(int connections, int ownIndex) {
  std::memset(static_cast<void*>(Connections), 0, sizeof Connections);
  // 0 is a valid ring index, so the absence of a run has to be marked with -1.
  for (Connection& c : Connections) c.LastEmptyRun = -1;
  ConnectionCount = connections < 0 ? 0 : connections > MaxConnections ? MaxConnections : connections;
  OwnConnIndex = ownIndex;
  NetStepClock = NetTime = 0;
  NetDelay = 0;
  NetClockStart = GameTime;
  RaceStartNetTime = 0;
  ExitRequest = 0;
  GameBlock.Time = 0;
  std::memset(FreedIds, 0, sizeof FreedIds);
  ResetGameBlock();
  GameState = 1;
  PlayerConnecting = 0;
  ResetLagWatch();
  ResetCarPositions();
  ResetClockWatch(GuestClock, GameTime);
  InstallGamePacketHandlers();
  InstallLagWatchHandlers();
}

void UpdateNetTime() {
  // The signed difference also holds when GameTime wraps, and a start still ahead gives 0. A
  // GameTime 1234 past the start gives 123.
  NetTime = (int32_t)(GameTime - NetClockStart) > 0 ? (GameTime - NetClockStart) / 10 : 0;
}

void QueueGamePacket(const void* data, int length) {
  if (PacketSendingSuspended || length <= 0 || length > BlockLimit - BlockHeaderSize) return;
  if (OnlinePacketHook) OnlinePacketHook(-1, data, length);
  // Fill may reach 254, as the block's length byte does not count itself: an empty block has 6, so
  // a packet of 247 bytes and its own length byte just fit. A packet that does not fit sends the
  // waiting block first and opens a new one.
  if (GameBlock.Fill + length + 1 > BlockLimit + 1) {
    WriteDebugLog("Emergency Complete Send");
    SendGameBlock(0);
  }
  GameBlock.Bytes[GameBlock.Fill] = (uint8_t)length;
  std::memcpy(GameBlock.Bytes + GameBlock.Fill + 1, data, (size_t)length);
  GameBlock.Fill += 1 + length;
}

void SendGameBlock(int) {
  if (OnlineMode == ONLINE_HOST && IPClientCount > 0 && !ExitRequest) RunSyncCheck(GameBlock.Bytes, GameBlock.Fill);
  GameBlock.Time = NetTime;
  // Counts the bytes after itself, so a block without packets, 6 bytes long, carries 5;
  // ReceiveGameBlock adds the 1 again.
  GameBlock.Bytes[0] = (uint8_t)(GameBlock.Fill - 1);
  GameBlock.Bytes[1] = 0;
  GameBlock.Bytes[2] = (uint8_t)NetTime;
  GameBlock.Bytes[3] = (uint8_t)(NetTime >> 8);
  GameBlock.Bytes[4] = GameBlock.Bytes[5] = 0;
  if (OnlinePacketHook) OnlinePacketHook(-2, GameBlock.Bytes, GameBlock.Fill);
  SendBlockToTable(GameBlock.Bytes, GameBlock.Fill);
  if (ValidConn(OwnConnIndex)) {
    // The own ring gets the packets without the header. With nothing queued the length is 0, which
    // RingPushBlock stores as an empty block.
    RingPushBlock(OwnConnIndex, GameBlock.Bytes + BlockHeaderSize, GameBlock.Fill - BlockHeaderSize);
    // The own sequence is filled as far as the receivers of this block fill theirs: at network
    // time 200 the count goes up to 250, so block 249 is the last.
    Connection& own = Connections[OwnConnIndex];
    while ((int32_t)(own.BlocksReceived - (NetTime + BlockLead)) < 0 && !own.Leaving) RingPushEmpty(OwnConnIndex);
  }
  ResetGameBlock();
  if (OnlineMode == ONLINE_HOST) WatchConnections();
}

void ReceiveGameBlock(int conn, const uint8_t* block, int length) {
  if (!ValidConn(conn) || length < BlockHeaderSize) return;
  const int declared = block[0] + 1;
  // Bytes beyond the declared length are ignored, but a declared length beyond the received bytes
  // refuses the block.
  if (declared < BlockHeaderSize || declared > length) return;
  Connection& c = Connections[conn];
  const uint32_t before = c.BlocksReceived;
  if (!RingPushBlock(conn, block + BlockHeaderSize, declared - BlockHeaderSize)) return;
  // The full sequence number whose low 16 bits are the block's time + 50,
  // nearest the connection's count.
  const uint16_t low = (uint16_t)((block[2] | block[3] << 8) + BlockLead);
  // The signed 16-bit difference finds the nearest full number on either side of a wrap. With a
  // count of 65530 and a block time of 65530, low is 44, the difference 50 and the target 65580.
  const uint32_t target = c.BlocksReceived + (uint32_t)(int32_t)(int16_t)(uint16_t)(low - (uint16_t)c.BlocksReceived);
  while ((int32_t)(c.BlocksReceived - target) < 0 && !c.Leaving) RingPushEmpty(conn);
  // The first block of a connection while no step has run yet: how its
  // sequence stands against this computer's count.
  if (NetStepClock == 0 && before == 0) {
    c.SequenceOffset = (uint16_t)(target - before);
    if (NetworkDebug) AddMessageInt("SET Deduct %d", (int)c.SequenceOffset, &LightGrey);
  }
}

// Stores a block as a length byte and its bytes. A length of 0 goes to RingPushEmpty, since a
// stored 0 marks a run of empty blocks.
int RingPushBlock(int conn, const uint8_t* bytes, int length) {
  if (!ValidConn(conn) || length < 0 || length > 255) return 0;
  if (length == 0) return RingPushEmpty(conn);
  Connection& c = Connections[conn];
  // The step of this block has already run. Counting it keeps the sequence right, while a stored
  // block would run at a later step than its own.
  if ((int32_t)(c.BlocksReceived - NetStepClock) < 0) {
    ++c.BlocksReceived;
    return 1;
  }
  if (RingFree(c) < length + 1) return DropFull(conn);
  RingPut(c, (uint8_t)length);
  for (int i = 0; i < length; ++i) RingPut(c, bytes[i]);
  // A block with packets closes the run: empty blocks after it need a new one, or the order would
  // be lost.
  c.LastEmptyRun = -1;
  ++c.BlocksReceived;
  ++c.Lag;
  return 1;
}

// Adds an empty block by raising the count of the run at the write end; a new run costs two bytes,
// 0 and a count of 1. A run stops at 255, so 300 empty blocks become runs of 255 and 45, four
// bytes in all.
int RingPushEmpty(int conn) {
  if (!ValidConn(conn)) return 0;
  Connection& c = Connections[conn];
  if ((int32_t)(c.BlocksReceived - NetStepClock) < 0) {
    ++c.BlocksReceived;
    return 1;
  }
  if (c.LastEmptyRun >= 0 && c.RingUsed > 0 && c.Ring[c.LastEmptyRun] < 255) {
    ++c.Ring[c.LastEmptyRun];
  } else {
    if (RingFree(c) < 2) return DropFull(conn);
    RingPut(c, 0);
    // The count byte goes in next, so the write position is its index.
    c.LastEmptyRun = c.RingWrite;
    RingPut(c, 1);
  }
  ++c.BlocksReceived;
  ++c.Lag;
  return 1;
}

void RingPopBlock(int conn) {
  if (!ValidConn(conn)) return;
  Connection& c = Connections[conn];
  if (c.RingUsed <= 0) return;
  if (c.Lag > 0) --c.Lag;
  const int length = c.Ring[c.RingRead];
  if (length == 0) {
    const int countAt = (c.RingRead + 1) % RingSize;
    // The count is lowered in place and the read index stays; the two bytes leave the ring with
    // the last empty block of the run.
    if (--c.Ring[countAt] == 0) {
      RingTake(c);
      RingTake(c);
      // The run that was being added to is gone; without this the next empty block would raise a
      // byte that is no longer a count.
      if (c.LastEmptyRun == countAt) c.LastEmptyRun = -1;
    }
    return;
  }
  uint8_t bytes[256];
  RingTake(c);
  // The whole block leaves the ring before it runs, so the handlers find the ring already past it.
  for (int i = 0; i < length; ++i) bytes[i] = RingTake(c);
  ProcessGameBlock(conn, length, bytes);
}

void SetGamePacketHandler(int type, GamePacketHandler handler) {
  if (type >= 1 && type <= MaxGamePacketType) Handlers[type] = handler;
}

int GamePacketSize(int type) { return type >= 1 && type <= MaxGamePacketType ? PacketSizes[type] : 0; }

// Walks the sub-packets and runs those whose type, size and sender are accepted; a refused one is
// skipped and the rest still run. The position moves on before the tests, so that each continue
// goes to the next packet.
void ProcessGameBlock(int conn, int length, const uint8_t* bytes) {
  int at = 0;
  while (at < length) {
    const int n = bytes[at];
    if (at + 1 + n > length) break;  // a length running past the block ends it
    const uint8_t* packet = bytes + at + 1;
    at += 1 + n;
    if (n == 0) continue;
    const int type = packet[0];
    if (type < 2 || type > MaxGamePacketType || IgnoredInBlock(type)) continue;
    // The size is a minimum: a longer packet passes, and its handler gets the real length.
    if (n < PacketSizes[type]) continue;
    if (!MaySendInBlock(packet, n, conn)) {
      WriteDebugLogF("Game packet %d from connection %d refused", type, conn);
      continue;
    }
    if (!Handlers[type]) {
      WriteDebugLogF("Game packet %d skipped", type);
      continue;
    }
    Handlers[type](packet, n, conn);
  }
}

// Step N needs block N, so a count of N is not enough: at step 10 a connection must have delivered
// 11 blocks, 0 to 10.
int AllConnsStarted() {
  for (int i = 0; i < ConnectionCount; ++i)
    if (!Connections[i].Leaving && (int32_t)(NetStepClock - Connections[i].BlocksReceived) >= 0) return 0;
  return 1;
}

// Keeps the table packed by moving the last connection into the freed place. Players of the
// removed connection go, those of the moved one get its new index, and OwnConnIndex follows if
// this computer's own entry moved.
void RemoveConn(int index) {
  if (!ValidConn(index)) return;
  Connection& c = Connections[index];
  if (OnlineMode == ONLINE_HOST) {
    // Puts the next sync check at least 800 steps ahead; one that is later already stays.
    if ((int32_t)(NextSyncCheck - (NetStepClock + 800)) < 0) NextSyncCheck = NetStepClock + 800;
    PushFreedId(c.UCID, 0);
  }
  if (!QuietRemoval && OnlineMode != ONLINE_NONE) {
    char name[25];
    std::memcpy(name, c.Name, 24);
    name[24] = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%s^8 disconnected", name);
    AddMessage(text, &Grey, -1);
  }
  Tessel::SendConnLeft(index, ConnectionCount - 1);
  const int last = ConnectionCount - 1;
  if (Race* race = CurrentRace) {
    for (int i = race->SlotCount - 1; i >= 0; --i)
      if (race->Slots[i].Info.Connection == index) race->RemovePlayer(i);
    for (int i = 0; i < race->SlotCount; ++i)
      if (race->Slots[i].Info.Connection == last) race->Slots[i].Info.Connection = (uint8_t)index;
  }
  // The last connection moves into the freed place.
  if (index != last) std::memcpy(static_cast<void*>(&Connections[index]), &Connections[last], sizeof(Connection));
  if (OwnConnIndex == last) OwnConnIndex = index;
  for (int i = 0; i < ConnectionCount; ++i) Connections[i].Ready = 0;
  --ConnectionCount;
  std::memset(static_cast<void*>(&Connections[last]), 0, sizeof(Connection));
  Connections[last].LastEmptyRun = -1;
  RemoveConnEntry(index, last);
  SyncConnRemoved(index, last);
}

// Runs the blocks in index order, passing over a connection whose block has not come. The clock
// advances before the removals, so RemoveConn already works with the new step.
void ProcessIncoming() {
  for (int i = 0; i < ConnectionCount; ++i)
    if ((int32_t)(Connections[i].BlocksReceived - NetStepClock) > 0) RingPopBlock(i);
  ++NetStepClock;
  // Downwards, because RemoveConn moves the last connection into the freed place, and that one has
  // then been looked at already.
  for (int i = ConnectionCount - 1; i >= 0; --i)
    if (i != OwnConnIndex && Connections[i].Leaving) RemoveConn(i);
  if (Race* race = CurrentRace) {
    for (int i = race->SlotCount - 1; i >= 0; --i) {
      if (race->Slots[i].Info.Connection < ConnectionCount) continue;
      char name[25];
      std::memcpy(name, race->Slots[i].Info.Name, 24);
      name[24] = 0;
      AddMessageFormat("removed %s^8 (bad connection)", name);
      race->RemovePlayer(i);
    }
    if (race->IsConfirmationDue()) race->ConfirmResults();
  }
}

// Returns 0 when no id from 1 to 255 is left. Unused entries of FreedIds are 0 and match nothing,
// as the search starts at 1.
int NewPlayerId() {
  for (int id = 1; id < 256; ++id) {
    int used = 0;
    if (const Race* race = CurrentRace)
      for (int i = 0; i < race->SlotCount && !used; ++i) used = race->Slots[i].Info.PlayerId == id;
    for (int i = 0; i < ConnectionCount && !used; ++i) used = Connections[i].UCID == id;
    for (int i = 0; i < FreedIdCount && !used; ++i) used = FreedIds[i] == id;
    if (!used) return id;
  }
  return 0;
}

// Newest first: with 64 ids held, the next one pushes out the oldest.
void PushFreedId(int id, int) {
  std::memmove(FreedIds + 1, FreedIds, FreedIdCount - 1);
  FreedIds[0] = (uint8_t)id;
}

Connection* FindConnByUCID(int id) {
  for (int i = 0; i < ConnectionCount; ++i)
    if (Connections[i].UCID == id && id != 0) return &Connections[i];
  return nullptr;
}

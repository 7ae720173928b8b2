/*
 * Checks how game packets travel in step between computers: they are queued into a block, blocks
 * go into a ring for each connection, and a network step runs only when all connections have
 * delivered their block for it. BlockRig opens a session, keeps the blocks that go out in Blocks
 * and notes the packets that reach a handler in Handled. FrameAt moves the clock and sends a
 * block, and RunSteps then runs what is due. Both lists are globals that a new rig clears, so a
 * test should hold one rig at a time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/online_session.h"

namespace {

std::vector<std::vector<uint8_t>> Blocks;
std::vector<std::pair<int, int>> Handled;  // (type, step) of each handled packet

struct BlockRig {
  explicit BlockRig(int connections = 1) {
    Blocks.clear();
    Handled.clear();
    GameTime = 1000;
    InitGameSession(connections, 0);
    OnlinePacketHook = [](int index, const void* data, int length) {
      const uint8_t* p = static_cast<const uint8_t*>(data);
      // Keeps only what is sent to index -2, whole and with its header; packets to other indexes
      // are ignored.
      if (index == -2) Blocks.emplace_back(p, p + length);
    };
    for (int type : {8, 9, 26}) SetGamePacketHandler(type, [](const uint8_t* p, int, int) { Handled.push_back({p[0], (int)NetStepClock}); });
  }
  // The hook, the handlers and the suspend flag outlive the rig, so they are reset here for the
  // next test.
  ~BlockRig() {
    OnlinePacketHook = nullptr;
    PacketSendingSuspended = 0;
    for (int type : {8, 9, 26}) SetGamePacketHandler(type, nullptr);
    InitGameSession(0, 0);
    GameTime = 0;
  }
  // Advances the clock to network time t and sends this frame's block.
  static void FrameAt(uint32_t t) {
    // One unit of network time is ten of GameTime: t = 7 sets the clock 70 after NetClockStart.
    // The network time must be updated before the block is sent, as the block's place in the steps
    // depends on it.
    GameTime = NetClockStart + t * 10;
    UpdateNetTime();
    SendGameBlock(1);
  }
  // Runs the network steps that are due and delivered; returns how many ran.
  static int RunSteps() {
    int n = 0;
    // The signed difference keeps the comparison right when the 32-bit counters wrap. The loop
    // ends when the steps have caught up with the clock or when a connection's next block has not
    // come.
    while ((int32_t)(NetStepClock - NetTime) < 0 && AllConnsStarted()) {
      ProcessIncoming();
      ++n;
    }
    return n;
  }
};

// A block as another computer sends it: header with its network time, then sub-packets.
std::vector<uint8_t> MakeBlock(uint16_t time, std::vector<std::vector<uint8_t>> packets) {
  // Byte 0 is the length without itself and bytes 2 and 3 are the time, low byte first. With one
  // 4-byte packet the block has 6 + 1 + 4 = 11 bytes, so byte 0 becomes 10.
  std::vector<uint8_t> b = {0, 0, (uint8_t)time, (uint8_t)(time >> 8), 0, 0};
  for (auto& p : packets) {
    b.push_back((uint8_t)p.size());
    b.insert(b.end(), p.begin(), p.end());
  }
  b[0] = (uint8_t)(b.size() - 1);
  return b;
}

TEST(GameBlock, PacketsGoOutWithLengthBytesAndNeverPast253Bytes) {
  BlockRig rig;
  const uint8_t a[3] = {1, 2, 3};
  uint8_t big[120] = {};
  big[0] = 9;
  QueueGamePacket(a, 3);
  QueueGamePacket(big, 120);
  // A packet costs its size plus one length byte: 6 for the header, 1 + 3 for the small one and 1
  // + 120 for the big one make 131.
  EXPECT_EQ(GameBlock.Fill, 6 + 4 + 121);
  QueueGamePacket(a, 3);
  QueueGamePacket(big, 120);  // 135 + 121 = 256 would pass 253 + 1: the block goes first
  ASSERT_EQ(Blocks.size(), 1u);
  EXPECT_EQ(Blocks[0].size(), 135u);
  EXPECT_EQ(Blocks[0][0], 134) << "the length byte counts the bytes after it";
  EXPECT_EQ(Blocks[0][6], 3);
  EXPECT_EQ(Blocks[0][7], 1);
  // The first packet takes bytes 6 to 9, so the next length byte is at 10.
  EXPECT_EQ(Blocks[0][10], 120);
  EXPECT_EQ(GameBlock.Fill, 6 + 121);
  // The first call sends the waiting 127 bytes, the second has nothing queued.
  SendGameBlock(0);
  SendGameBlock(0);
  ASSERT_EQ(Blocks.size(), 3u);
  EXPECT_EQ(Blocks[2], (std::vector<uint8_t>{5, 0, 0, 0, 0, 0})) << "an empty frame still sends its 6 bytes";
}

TEST(GameBlock, NothingIsQueuedWhileSendingIsSuspended) {
  BlockRig rig;
  const uint8_t a[2] = {5, 6};
  PacketSendingSuspended = 1;
  QueueGamePacket(a, 2);
  EXPECT_EQ(GameBlock.Fill, 6);
  uint8_t huge[300] = {};
  PacketSendingSuspended = 0;
  QueueGamePacket(huge, 300);  // no block can carry it
  EXPECT_EQ(GameBlock.Fill, 6);
}

TEST(GameBlock, APacketQueuedAtTActsAtThePreviousBlocksTimePlus50) {
  BlockRig rig;
  BlockRig::FrameAt(0);  // own ring filled to 50
  EXPECT_EQ(Connections[0].BlocksReceived, 50u);
  // Seven more blocks follow the 50 from the start, so the ring now reaches up to step 56. The
  // next block sent starts at step 57, whatever its own time is.
  BlockRig::FrameAt(7);
  EXPECT_EQ(BlockRig::RunSteps(), 7);
  const uint8_t p[4] = {8, 1, 2, 0};
  QueueGamePacket(p, 4);
  BlockRig::FrameAt(20);  // previous block at 7: the packet runs at step 57
  // Moves on one time unit per turn, so each step runs as soon as it is due.
  while (NetStepClock < 60) {
    BlockRig::FrameAt(NetTime + 1);
    BlockRig::RunSteps();
  }
  ASSERT_EQ(Handled.size(), 1u);
  EXPECT_EQ(Handled[0].first, 8);
  EXPECT_EQ(Handled[0].second, 57) << "the step counter has moved on when the handler runs";
}

TEST(GameBlock, StepsWaitForEveryConnectionsBlockAndResume) {
  BlockRig rig(2);
  BlockRig::FrameAt(0);
  ReceiveGameBlock(1, MakeBlock(0, {}).data(), 6);
  EXPECT_EQ(Connections[1].BlocksReceived, 50u);
  // This computer's own ring is far ahead now, so only connection 1 can hold the steps back.
  BlockRig::FrameAt(80);
  EXPECT_EQ(BlockRig::RunSteps(), 50) << "connection 1 has delivered blocks 0..49 only";
  EXPECT_EQ(NetStepClock, 50u);
  const auto b = MakeBlock(3, {{9, 0, 0, 0}});
  // Time 3 comes 3 after the last block at 0, so the ring grows by 3. The packet sits in the first
  // of them, which is step 50.
  ReceiveGameBlock(1, b.data(), (int)b.size());
  EXPECT_EQ(Connections[1].BlocksReceived, 53u) << "the block, then 2 empty blocks";
  EXPECT_EQ(BlockRig::RunSteps(), 3);
  ASSERT_EQ(Handled.size(), 1u);
  EXPECT_EQ(Handled[0], std::make_pair(9, 50));
  const auto late = MakeBlock(40, {});
  ReceiveGameBlock(1, late.data(), (int)late.size());
  // Time 40 is 37 after 3 and brings the ring to 90 blocks. The clock at 80 is now the limit, so
  // steps 53 to 79 run.
  EXPECT_EQ(BlockRig::RunSteps(), 27);
  EXPECT_EQ(NetStepClock, 80u);
}

TEST(GameBlock, BlockWalkingSkipsWhatDoesNotBelongAndStopsAtABadLength) {
  BlockRig rig;
  // The bytes are sub-packets without a block header, and handled lists the types expected to
  // reach a handler. A bad type or size skips just that packet, because its length still leads to
  // the next one; a length that runs past the end leaves nowhere to go on from.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<int> handled;
  } cases[] = {
      {"join request and skin notice are single packets", {}, {}},
      {"two packets in order", {4, 8, 1, 0, 0, 4, 26, 0, 0, 0}, {8, 26}},
      {"shorter than its type", {3, 8, 1, 0, 4, 9, 0, 0, 0}, {9}},
      {"a length past the block ends it", {4, 8, 0, 0, 0, 9, 9, 0, 0}, {8}},
      {"types outside 2..74 and empty entries", {0, 4, 1, 0, 0, 0, 4, 75, 0, 0, 0, 4, 9, 0, 0, 0}, {9}},
      {"a type without a handler", {4, 11, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    Handled.clear();
    std::vector<uint8_t> bytes = c.bytes;
    if (bytes.empty()) {  // a 68-byte type 3 and a 24-byte type 65, both well formed
      // Each packet takes one length byte more than its size, so the second length byte is at 1 +
      // 68 = 69.
      bytes.assign(69 + 25, 0);
      bytes[0] = 68, bytes[1] = 3, bytes[69] = 24, bytes[70] = 65;
    }
    ProcessGameBlock(0, (int)bytes.size(), bytes.data());
    std::vector<int> types;
    for (auto& h : Handled) types.push_back(h.first);
    EXPECT_EQ(types, c.handled) << c.what;
  }
}

TEST(GameBlock, AFullRingDropsItsConnectionAndKeepsWhatItHolds) {
  BlockRig rig(2);
  std::vector<uint8_t> packet(200, 0);
  packet[0] = 9;
  const auto b = MakeBlock(0, {packet});
  int taken = 0;
  while (!Connections[1].Leaving && taken < 100) taken += RingPushBlock(1, b.data() + 6, (int)b.size() - 6);
  // The packet of 200 bytes has its length byte, and the ring needs one byte more per block, which
  // makes 202. So 8192 / 202 = 40 blocks fit, and the 41st marks the connection as leaving.
  EXPECT_EQ(taken, 8192 / 202);
  EXPECT_TRUE(Connections[1].Leaving);
  for (int i = 0; i < taken; ++i) RingPopBlock(1);
  EXPECT_EQ((int)Handled.size(), taken) << "no stored block was overwritten";
  EXPECT_EQ(Connections[1].RingUsed, 0);
  ProcessIncoming();
  EXPECT_EQ(ConnectionCount, 1) << "the leaving connection is removed at the next step";
}

TEST(GameBlock, EmptyBlocksAreKeptAsACount) {
  BlockRig rig(2);
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(RingPushEmpty(1));
  // Stored one by one, the 5000 blocks would need at least 5000 bytes.
  EXPECT_LT(Connections[1].RingUsed, 60) << "5000 empty blocks in a few runs";
  const auto b = MakeBlock(0, {{9, 0, 0, 0}});
  RingPushBlock(1, b.data() + 6, (int)b.size() - 6);
  // The empty blocks come out first and reach no handler; only the pop after them gives the
  // packet, so the order is kept.
  for (int i = 0; i < 5000; ++i) RingPopBlock(1);
  EXPECT_TRUE(Handled.empty());
  RingPopBlock(1);
  EXPECT_EQ(Handled.size(), 1u);
  EXPECT_EQ(Connections[1].RingUsed, 0);
}

TEST(GameBlock, NewPlayerIdsSkipUsedAndRecentlyFreedIds) {
  BlockRig rig(2);
  Connections[0].UCID = 1;
  Connections[1].UCID = 3;
  // Ids 1 and 3 are in use, so 2 is the lowest free one. Once 2 is noted as freed, the next choice
  // is 4, until 64 newer freed ids push 2 off the list.
  EXPECT_EQ(NewPlayerId(), 2);
  PushFreedId(2, 1);
  EXPECT_EQ(NewPlayerId(), 4);
  for (int i = 0; i < 64; ++i) PushFreedId(100 + i, 1);  // 2 falls off the list
  EXPECT_EQ(NewPlayerId(), 2);
  EXPECT_EQ(FindConnByUCID(3), &Connections[1]);
  EXPECT_EQ(FindConnByUCID(0), nullptr);
}

}  // namespace

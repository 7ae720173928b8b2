#include <gtest/gtest.h>

#include <vector>

#include "net/online_session.h"

namespace {

std::vector<std::vector<uint8_t>> Blocks;

struct BlockRig {
  BlockRig() {
    Blocks.clear();
    GameBlockLength = 0;
    OnlinePacketHook = [](int index, const void* data, int length) {
      const uint8_t* p = static_cast<const uint8_t*>(data);
      if (index == -2) Blocks.emplace_back(p, p + length);
    };
  }
  ~BlockRig() {
    OnlinePacketHook = nullptr;
    GameBlockLength = 0;
    PacketSendingSuspended = 0;
  }
};

TEST(GameBlock, PacketsGoOutWithLengthBytesAndNeverPast253Bytes) {
  BlockRig rig;
  const uint8_t a[3] = {1, 2, 3};
  uint8_t big[120] = {};
  big[0] = 9;
  QueueGamePacket(a, 3);
  QueueGamePacket(big, 120);
  EXPECT_EQ(GameBlockLength, 4 + 121);
  QueueGamePacket(big, 120);  // 125 + 121 = 246: still fits
  EXPECT_TRUE(Blocks.empty());
  QueueGamePacket(a, 3);  // 246 + 4 = 250
  QueueGamePacket(a, 3);  // 254 would pass 253: the block goes first
  ASSERT_EQ(Blocks.size(), 1u);
  EXPECT_EQ(Blocks[0].size(), 250u);
  EXPECT_EQ(Blocks[0][0], 3);
  EXPECT_EQ(Blocks[0][1], 1);
  EXPECT_EQ(Blocks[0][4], 120);
  EXPECT_EQ(Blocks[0][5], 9);
  EXPECT_EQ(GameBlockLength, 4);
  SendGameBlock(0);
  ASSERT_EQ(Blocks.size(), 2u);
  EXPECT_EQ(Blocks[1], (std::vector<uint8_t>{3, 1, 2, 3}));
  SendGameBlock(0);
  EXPECT_EQ(Blocks.size(), 2u) << "an empty block is not sent";
}

TEST(GameBlock, NothingIsQueuedWhileSendingIsSuspended) {
  BlockRig rig;
  const uint8_t a[2] = {5, 6};
  PacketSendingSuspended = 1;
  QueueGamePacket(a, 2);
  EXPECT_EQ(GameBlockLength, 0);
  uint8_t huge[300] = {};
  PacketSendingSuspended = 0;
  QueueGamePacket(huge, 300);  // no length byte can carry it
  EXPECT_EQ(GameBlockLength, 0);
}

}  // namespace

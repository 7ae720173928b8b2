#include "net/net_clock.h"

#include <gtest/gtest.h>

#include "frame/globals.h"
#include "net/game_blocks.h"

namespace {

struct ClockTest : ::testing::Test {
  uint32_t savedStart = NetClockStart;
  int savedRate = ClockCorrection;
  void SetUp() override {
    NetClockStart = 100000;
    ClockCorrection = 0;
    ResetClockWatch(GuestClock, 0);
  }
  void TearDown() override {
    NetClockStart = savedStart;
    ClockCorrection = savedRate;
  }
  // Twenty blocks with the given smallest lags, then the three counted ones.
  void Round(int here, int there) {
    for (int i = 0; i < 20; ++i) CorrectClock(GuestClock, here + (i % 3), there + (i % 2), 0);
    for (int i = 0; i < 3; ++i) CorrectClock(GuestClock, 0, 0, 0);
  }
};

// Scripted rounds of smallest lags: the session start moves by at most 2 ms
// a round, toward the side that lags less; equal lags change nothing.
TEST_F(ClockTest, AveragedLagsNudgeTheStart) {
  struct Case {
    int Here, There, Moved;
  } cases[] = {{3, 3, 0}, {5, 4, 1}, {10, 2, 2}, {4, 5, -1}, {0, 9, -2}, {1, 1, 0}};
  for (const Case& c : cases) {
    SetUp();
    Round(c.Here, c.There);
    EXPECT_EQ((int32_t)(NetClockStart - 100000), c.Moved) << c.Here << " " << c.There;
    EXPECT_EQ(GuestClock.Counter, 0);
    EXPECT_EQ(GuestClock.MinLagHere, 32767);  // reset for the next round
    EXPECT_EQ(ClockCorrection, 0);
  }
}

// Four rounds the same way change the clock rate by one unit.
TEST_F(ClockTest, FourEqualDirectionsChangeTheRate) {
  for (int r = 0; r < 3; ++r) Round(8, 2);
  EXPECT_EQ(ClockCorrection, 0);
  Round(8, 2);
  EXPECT_EQ(ClockCorrection, 1);
  Round(2, 2);
  Round(2, 8);
  EXPECT_EQ(ClockCorrection, 1);
}

// Late host blocks: five samples, the largest dropped, the rest averaged; the
// network time jumps forward by that many milliseconds and the rate follows
// the jump over the time since its last change, held to 50.
TEST_F(ClockTest, LateBlocksMoveTheStartAndTheRate) {
  const int lags[5] = {-3, -1, -2, -9, -2};  // 30, 10, 20, 90, 20 ms
  for (int i = 0; i < 5; ++i) CorrectClock(GuestClock, lags[i], 0, 10000);
  EXPECT_EQ((int32_t)(NetClockStart - 100000), -20);
  EXPECT_EQ(GuestClock.Counter, 20);
  EXPECT_EQ(ClockCorrection, 5);  // 20 x 2500 / 10000 ms
  // Our blocks late there: the other way; a huge jump holds the rate at -50.
  ResetClockWatch(GuestClock, 10000);
  for (int i = 0; i < 5; ++i) CorrectClock(GuestClock, 0, -100, 10100);
  EXPECT_EQ((int32_t)(NetClockStart - 100000), -20 + 1000);
  EXPECT_EQ(ClockCorrection, -50);
}

}  // namespace

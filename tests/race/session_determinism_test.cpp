/*
 * Races 24 scripted cars to a fixed step under several frame-time patterns and once in a child
 * process, and demands one state hash from every run, the one stored as WeaveHash. RunRace builds
 * a new SessionScreen each time, so a run starts from its own session. A second test drives one
 * car offline and checks that its session ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "race/game_session.h"
#include "race/race.h"
#include "test_support/child_process.h"
#include "test_support/session_screen.h"

namespace {

enum { Cars = 24 };

uint64_t RunRace(const std::vector<int>& frameTimes) {
  SessionScreen screen(Cars, 1);
  screen.SetScript(WeaveScript, WeaveStagger);
  screen.RunToStep(WeaveHashStep, frameTimes);
  EXPECT_EQ(screen.Step(), (uint32_t)WeaveHashStep);
  return screen.StateHash();
}

TEST(SessionDeterminism, TwentyFourCarsReachOneStateWhateverTheFrameTimes) {
  const uint64_t at16 = RunRace({16});
  EXPECT_EQ(at16, WeaveHash) << "bench/session_step checks the release build against this value";
  EXPECT_EQ(RunRace({7}), at16);
  EXPECT_EQ(RunRace({3, 41, 16, 0, 250, 9, 12}), at16) << "jittered frames and a stall";
  EXPECT_EQ(RunInChildProcess([] { return RunRace({16}); }), at16);
  // The cars really drove: they are spread out and moving.
  SessionScreen screen(Cars, 1);
  screen.SetScript(WeaveScript, WeaveStagger);
  screen.RunToStep(700, {16});
  EXPECT_GT(screen.CarAt(0)->Speed, 5.0f);
  EXPECT_NE(screen.CarAt(0)->Position.y, screen.CarAt(23)->Position.y);
  std::printf("state hash at step %d: %016llx\n", WeaveHashStep, (unsigned long long)at16);
}

TEST(SessionScreen, RunsOneCarOfflineAndEndsCleanly) {
  SessionScreen screen(1);
  screen.SetScript({{0, 1.0f, 0.0f, 0.0f, 1, 0}});
  screen.RunToStep(300, {16});
  EXPECT_EQ(screen.Step(), 300u);
  EXPECT_GT(screen.CarAt(0)->Speed, 5.0f);
  // Clearing Running only requests the end; the frame after it takes the session down and leaves
  // TheSession null.
  TheSession->Running = 0;
  screen.Frame(16);
  EXPECT_EQ(TheSession, nullptr);
}

}  // namespace

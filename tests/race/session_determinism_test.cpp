#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "race/game_session.h"
#include "race/race.h"
#include "test_support/session_screen.h"

namespace {

// Every car accelerates, then weaves; slot i starts its script i x 7 steps later.
const std::vector<ScriptStretch> Weave = {
    {0, 0.0f, 0.0f, 0.0f, 0, 0}, {50, 0.7f, 0.0f, 0.0f, 1, 0}, {600, 0.4f, 0.0f, 0.5f, 0, 0}, {1100, 0.5f, 0.0f, -0.6f, 0, 0},
    {1700, 0.0f, 0.6f, 0.2f, 0, 0}, {2100, 0.6f, 0.0f, 0.4f, 0, 0}, {2600, 0.3f, 0.0f, -0.3f, 0, 0}};

enum { Cars = 24, HashStep = 3000 };

uint64_t RunRace(const std::vector<int>& frameTimes) {
  SessionScreen screen(Cars, 1);
  screen.SetScript(Weave, 7);
  screen.RunToStep(HashStep, frameTimes);
  EXPECT_EQ(screen.Step(), (uint32_t)HashStep);
  return screen.StateHash();
}

uint64_t RunInChildProcess(const std::vector<int>& frameTimes) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const uint64_t hash = RunRace(frameTimes);
    const ssize_t written = write(fds[1], &hash, sizeof hash);
    _exit(written == (ssize_t)sizeof hash ? 0 : 1);
  }
  close(fds[1]);
  uint64_t hash = 0;
  const ssize_t got = read(fds[0], &hash, sizeof hash);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got == (ssize_t)sizeof hash && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? hash : 0;
}

TEST(SessionDeterminism, TwentyFourCarsReachOneStateWhateverTheFrameTimes) {
  const uint64_t at16 = RunRace({16});
  EXPECT_EQ(at16, 0x04ef7be5bb1ea0b3ull) << "bench/session_step checks the release build against this value";
  EXPECT_EQ(RunRace({7}), at16);
  EXPECT_EQ(RunRace({3, 41, 16, 0, 250, 9, 12}), at16) << "jittered frames and a stall";
  EXPECT_EQ(RunInChildProcess({16}), at16);
  // The cars really drove: they are spread out and moving.
  SessionScreen screen(Cars, 1);
  screen.SetScript(Weave, 7);
  screen.RunToStep(700, {16});
  EXPECT_GT(screen.CarAt(0)->Speed, 5.0f);
  EXPECT_NE(screen.CarAt(0)->Position.y, screen.CarAt(23)->Position.y);
  std::printf("state hash at step %d: %016llx\n", HashStep, (unsigned long long)at16);
}

TEST(SessionScreen, RunsOneCarOfflineAndEndsCleanly) {
  SessionScreen screen(1);
  screen.SetScript({{0, 1.0f, 0.0f, 0.0f, 1, 0}});
  screen.RunToStep(300, {16});
  EXPECT_EQ(screen.Step(), 300u);
  EXPECT_GT(screen.CarAt(0)->Speed, 5.0f);
  TheSession->Running = 0;
  screen.Frame(16);
  EXPECT_EQ(TheSession, nullptr);
}

}  // namespace

// A 24-car session run headless as a host without guests (all of the frame
// but drawing), one 10 ms step a frame: simulated seconds per CPU second, to
// set beside bench/car_step's spread grid (goal: at most 10 % slower). Also
// the worst frame after a 500 ms stall (50 steps at once) and the peak
// resident size. Before timing, the scripted race must reach the state hash
// the determinism test expects at step 3000.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "race/game_session.h"
#include "test_support/session_screen.h"

namespace {

const std::vector<ScriptStretch> Weave = {
    {0, 0.0f, 0.0f, 0.0f, 0, 0},     {50, 0.7f, 0.0f, 0.0f, 1, 0},    {600, 0.4f, 0.0f, 0.5f, 0, 0},
    {1100, 0.5f, 0.0f, -0.6f, 0, 0}, {1700, 0.0f, 0.6f, 0.2f, 0, 0},  {2100, 0.6f, 0.0f, 0.4f, 0, 0},
    {2600, 0.3f, 0.0f, -0.3f, 0, 0}};
const uint64_t ExpectedHash = 0x04ef7be5bb1ea0b3ull;  // tests/race/session_determinism_test.cpp

void CheckDeterminism() {
  SessionScreen screen(24, 1);
  screen.SetScript(Weave, 7);
  screen.RunToStep(3000, {16});
  const uint64_t hash = screen.StateHash();
  if (hash != ExpectedHash) {
    std::fprintf(stderr, "state hash at step 3000 is %016llx, the test expects %016llx\n", (unsigned long long)hash,
                 (unsigned long long)ExpectedHash);
    std::exit(1);
  }
}

void SessionStep24(benchmark::State& state) {
  SessionScreen screen(24, 1);
  screen.SetScript({{0, 0.0f, 0.0f, 0.0f, 0, 0}, {1, 0.4f, 0.0f, 0.0f, 1, 0}});
  screen.RunToStep(100, {10});
  int steps = 0;
  for (auto _ : state) {
    screen.Frame(10);
    ++steps;
  }
  state.counters["sim_s_per_cpu_s"] = benchmark::Counter(steps * 0.01, benchmark::Counter::kIsRate);
}

void StallFrame24(benchmark::State& state) {
  SessionScreen screen(24, 1);
  screen.SetScript({{0, 0.0f, 0.0f, 0.0f, 0, 0}, {1, 0.4f, 0.0f, 0.0f, 1, 0}});
  screen.RunToStep(100, {10});
  for (auto _ : state) {
    screen.Frame(500);  // 50 steps in one frame
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = (double)usage.ru_maxrss / 1024.0;
}

}  // namespace

BENCHMARK(SessionStep24)->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(StallFrame24)->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  CheckDeterminism();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

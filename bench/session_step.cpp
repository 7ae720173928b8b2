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

void CheckDeterminism() {
  SessionScreen screen(24, 1);
  screen.SetScript(WeaveScript, WeaveStagger);
  screen.RunToStep(WeaveHashStep, {16});
  const uint64_t hash = screen.StateHash();
  if (hash != WeaveHash) {
    std::fprintf(stderr, "state hash at step %u is %016llx, the test expects %016llx\n", WeaveHashStep,
                 (unsigned long long)hash, (unsigned long long)WeaveHash);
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

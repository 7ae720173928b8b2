// A 24-car session run headless as a host without guests (all of the frame
// but drawing), one 10 ms step a frame: simulated seconds per CPU second, to
// set beside bench/car_step's spread grid (goal: at most 10 % slower). Also
// the worst frame after a 500 ms stall (50 steps at once) and the peak
// resident size. Before timing, the scripted race must reach the state hash
// the determinism test expects at step 3000.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frame/fixed_point.h"
#include "race/game_session.h"
#include "race/race.h"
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

// The cars on bench/car_step's spread grid: 6 x 4, 40 m apart.
void SpreadGrid(Race& race) {
  for (int i = 0; i < Race::MaxSlots; ++i) {
    race.StartPositions[i][0] = FloatToFixed(40.0f * (float)(i % 6));
    race.StartPositions[i][1] = FloatToFixed(40.0f * (float)(i / 6));
    race.StartPositions[i][2] = FloatToFixed(1.0f);
  }
}

void SessionStep24(benchmark::State& state) {
  SessionScreen screen(24, 1, -1, 0, 0, SpreadGrid);
  screen.SetScript({{0, 0.0f, 0.0f, 0.0f, 0, 0}, {1, 0.4f, 0.0f, 0.0f, 1, 0}});
  screen.RunToStep(100, {10});
  int steps = 0;
  for (auto _ : state) {
    screen.Frame(10);
    ++steps;
  }
  state.counters["sim_s_per_cpu_s"] = benchmark::Counter(steps * 0.01, benchmark::Counter::kIsRate);
}

// Each frame's CPU time at one step a frame (100 Hz): median and p99. The
// frame draws nothing yet, so all of it is the step and its bookkeeping.
void FrameTimes24(benchmark::State& state) {
  SessionScreen screen(24, 1, -1, 0, 0, SpreadGrid);
  screen.SetScript({{0, 0.0f, 0.0f, 0.0f, 0, 0}, {1, 0.4f, 0.0f, 0.0f, 1, 0}});
  screen.RunToStep(100, {10});
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    screen.Frame(10);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["p99_ms"] = times[times.size() * 99 / 100];
}

void StallFrame24(benchmark::State& state) {
  SessionScreen screen(24, 1, -1, 0, 0, SpreadGrid);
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
BENCHMARK(FrameTimes24)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(StallFrame24)->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  CheckDeterminism();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

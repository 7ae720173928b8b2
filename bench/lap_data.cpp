// Recording lap data: the frames of a two-minute lap (12,000 steps) of a
// car in a running session written one a step, and the close that writes
// the header's last fields and the frames in one go (goal: under 2 us a
// step on average).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "physics/car.h"
#include "race/game_session.h"
#include "race/lap_data.h"
#include "test_support/session_screen.h"
#include "test_support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

void RecordALap(benchmark::State& state) {
  TempProgramFolder folder;
  SessionScreen screen(1);
  Car* car = screen.CarAt(0);
  if (!car) {
    state.SkipWithError("no car");
    return;
  }
  screen.RunToStep(200, {10});  // moving and settled
  constexpr int Steps = 12000;
  double frameSeconds = 0.0, closeSeconds = 0.0;
  int laps = 0;
  for (auto _ : state) {
    std::snprintf(car->RafName, sizeof car->RafName, "bench");
    car->RafState = 1;
    if (!OpenRAF(car)) {
      state.SkipWithError("the lap-data file could not be made");
      return;
    }
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < Steps; ++i) WriteRAFFrame(car);
    const Clock::time_point written = Clock::now();
    CloseRAF(car);
    const Clock::time_point closed = Clock::now();
    frameSeconds += std::chrono::duration<double>(written - start).count();
    closeSeconds += std::chrono::duration<double>(closed - written).count();
    ++laps;
  }
  if (laps) {
    state.counters["us_per_step"] = frameSeconds * 1e6 / ((double)laps * Steps);
    state.counters["close_ms"] = closeSeconds * 1e3 / laps;
    state.counters["us_per_step_with_close"] = (frameSeconds + closeSeconds) * 1e6 / ((double)laps * Steps);
  }
}
BENCHMARK(RecordALap)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

// Computer drivers' cost beside the physics: 23 drivers and one idle car on
// GP Track for 60 s of racing, all in the slots of a practice race so that
// the drivers look at the traffic round them, the drivers' step timed apart from the
// physics step of the same 24 cars (goal: at most 10 % of it on average),
// with the worst driver step; and one optimiser pass on the configuration
// (goal: at most 10 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "race/ai_driver_fixture.h"
#include "race/race.h"
#include "race/racing_line.h"
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void DriversBesidePhysics(benchmark::State& state) {
  VenueDrivers venue("Gravenmoor", 1, 0);
  if (!venue.Venue()) {
    state.SkipWithError("Gravenmoor is not built");
    return;
  }
  static const char* const codes[] = {"KM7", "PDA", "VNT", "JWC", "NEK", "GUZ", "CAW", "HMD"};
  for (int i = 0; i < 23; ++i) venue.AddDriver(codes[i % 8], i, i % 5);
  FixedVec slot;
  float heading;
  venue.Venue()->GetStartPosition(&slot, &heading, 23);
  if (Car* idle = venue.Drive.AddCar(FindCarCode("KM7"), slot.x / 65536.0f, slot.y / 65536.0f)) idle->PlaceAt(heading, 0, 1);
  // The race's slots hold the cars (not owned: emptied before the record goes).
  std::unique_ptr<Race> race(new Race);
  race->RaceLength = 0;
  for (auto& car : venue.Drive.Cars)
    if (race->SlotCount < Race::MaxSlots) race->Slots[race->SlotCount++].Car = car.get();
  Race* const saved = CurrentRace;
  CurrentRace = race.get();
  double drivers = 0.0, physics = 0.0, worst = 0.0;
  int steps = 0;
  for (auto _ : state) {
    for (int i = 0; i < 6000; ++i) {
      const Clock::time_point a = Clock::now();
      for (auto& d : venue.Drivers) {
        d->Replan[1] = 0;  // optimiser passes are timed on their own
        d->Step(0.01f);
      }
      const Clock::time_point b = Clock::now();
      venue.Drive.Step();
      const Clock::time_point c = Clock::now();
      drivers += Seconds(a, b);
      physics += Seconds(b, c);
      worst = std::max(worst, Seconds(a, b));
      ++steps;
    }
  }
  CurrentRace = saved;
  for (int i = 0; i < race->SlotCount; ++i) race->Slots[i].Car = nullptr;
  race->SlotCount = 0;
  state.counters["drivers_per_physics"] = drivers / physics;
  state.counters["driver_step_us"] = 1e6 * drivers / steps;
  state.counters["physics_step_us"] = 1e6 * physics / steps;
  state.counters["worst_driver_step_us"] = 1e6 * worst;
}
BENCHMARK(DriversBesidePhysics)->Iterations(1)->Unit(benchmark::kMillisecond);

void OptimiserPass(benchmark::State& state) {
  VenueDrivers venue("Gravenmoor", 1, 0);
  if (!venue.Venue()) {
    state.SkipWithError("Gravenmoor is not built");
    return;
  }
  TrackPath& path = venue.Path();
  PathInfo line;
  line.Allocate(path);
  BuildRacingLine(path, line, 0.9f);
  line.TakeOffsets(path);
  line.TakeDirections(path);
  line.BuildLinePoints(path, 0.9f, 0, 0);
  line.ComputeSpeeds(path, 0.0f, 4, 12.0f, 100.0f);
  for (auto _ : state) {
    OptimiseRacingLine(path, line, 0.9f, 0, 0, 4, 100.0f, 12.0f, 0.0004f);
    benchmark::DoNotOptimize(line.Nodes);
  }
  state.counters["curves"] = line.CurveCount;
  state.counters["nodes"] = line.NodeCount;
}
BENCHMARK(OptimiserPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The car's progress along the track path against the car step it is part
// of: 24 cars driven round a generated venue by the path script, the share
// of UpdateCarProgress in their steps (goal: at most 5 %); FindPosition
// over the largest generated path; and the creation of a session of 1 and
// of 24 cars up to its first step (goal: at most 250 ms a car).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "physics/car.h"
#include "race/car_progress.h"
#include "race/game_session.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "test_support/path_script.h"
#include "test_support/session_screen.h"
#include "world/venue_fixture.h"
#include "world/world.h"

namespace {

World* Venue = nullptr;

void VenueRace(Race& race) {
  CurrentWorld = Venue;
  race.RaceLength = 5;
}

std::unique_ptr<World> LoadVenue() {
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 0, 0);
  if (!world || !world->Path) {
    std::fprintf(stderr, "the generated venue Gravenmoor did not load\n");
    std::exit(1);
  }
  return world;
}

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct CarMotion {
  FixedVec Position;
  Vec3 Velocity;
  Matrix3 Orientation;
  float Speed;
};

// Each iteration: 500 steps of the racing session (24 cars, timed whole),
// recorded; then UpdateCarProgress alone replayed over the recorded motion
// of every car (its followers as they were at the first recorded step).
void ProgressShareOfTheCarStep(benchmark::State& state) {
  std::unique_ptr<World> world = LoadVenue();
  Venue = world.get();
  {
    SessionScreen screen(24, 1, -1, 0, 0, VenueRace);
    Race& race = *screen.Record;
    PathScript scripts[24];
    DriveAlongPath(race, scripts);
    screen.RunToStep(race.StartDelay * 100 + 1000, {10});  // off the grid and spread out
    enum { Steps = 500 };
    std::vector<CarMotion> motion((size_t)Steps * 24);
    std::vector<PathFollower> start(24);
    double stepMs = 0.0, progressMs = 0.0;
    for (auto _ : state) {
      for (int c = 0; c < 24; ++c) start[c] = *screen.CarAt(c)->Follower;
      const Clock::time_point t0 = Clock::now();
      for (int s = 0; s < Steps; ++s) {
        screen.Frame(10);
        state.PauseTiming();
        for (int c = 0; c < 24; ++c) {
          const Car& car = *screen.CarAt(c);
          motion[(size_t)s * 24 + c] = CarMotion{car.Position, car.Velocity, car.Orientation, car.Speed};
        }
        state.ResumeTiming();
      }
      const Clock::time_point t1 = Clock::now();
      // Replay on copies of the cars' followers: the cars themselves are
      // moved back where they were afterwards.
      std::vector<CarMotion> now(24);
      std::vector<PathFollower> after(24);
      for (int c = 0; c < 24; ++c) {
        Car& car = *screen.CarAt(c);
        now[c] = CarMotion{car.Position, car.Velocity, car.Orientation, car.Speed};
        after[c] = *car.Follower;
        *car.Follower = start[c];
      }
      const Clock::time_point t2 = Clock::now();
      for (int s = 0; s < Steps; ++s)
        for (int c = 0; c < 24; ++c) {
          Car& car = *screen.CarAt(c);
          const CarMotion& m = motion[(size_t)s * 24 + c];
          car.Position = m.Position;
          car.Velocity = m.Velocity;
          car.Orientation = m.Orientation;
          car.Speed = m.Speed;
          UpdateCarProgress(car, 0.01f);
        }
      const Clock::time_point t3 = Clock::now();
      for (int c = 0; c < 24; ++c) {
        Car& car = *screen.CarAt(c);
        car.Position = now[c].Position;
        car.Velocity = now[c].Velocity;
        car.Orientation = now[c].Orientation;
        car.Speed = now[c].Speed;
        *car.Follower = after[c];
      }
      stepMs += Ms(t1 - t0);
      progressMs += Ms(t3 - t2);
    }
    state.counters["step_ms"] = benchmark::Counter(stepMs / 500.0, benchmark::Counter::kAvgIterations);
    state.counters["progress_ms"] = benchmark::Counter(progressMs / 500.0, benchmark::Counter::kAvgIterations);
    state.counters["progress_pct"] = 100.0 * progressMs / stepMs;
  }
  CurrentWorld = nullptr;
  Venue = nullptr;
}

// The search over the whole path: a point beside the last node is found
// after every other node was tried (with the object lists applied on the
// way, and without).
void FindPositionOnTheLargestPath(benchmark::State& state) {
  const char* venues[] = {"Gravenmoor", "Varkfield"};
  std::unique_ptr<World> largest;
  for (const char* name : venues)
    for (int config = 1; config <= 3; ++config) {
      std::unique_ptr<World> world = LoadGameVenue(name, config, 0, 0);
      if (!world || !world->Path) continue;
      if (!largest || world->Path->NodeCount > largest->Path->NodeCount) largest = std::move(world);
    }
  if (!largest) {
    state.SkipWithError("no generated venue has a path");
    return;
  }
  CurrentWorld = largest.get();
  const TrackPath& path = *largest->Path;
  const int last = (path.Flags & TrackPath::Closed) ? path.NodeCount - 1 : path.NodeCount - 2;
  const PathNode& a = path.Nodes[last];
  const PathNode& b = path.Nodes[(last + 1) % path.NodeCount];
  const FixedVec point{a.Position.x + (b.Position.x - a.Position.x) / 2, a.Position.y + (b.Position.y - a.Position.y) / 2,
                       a.Position.z};
  static PathFollower follower;
  const int apply = (int)state.range(0);
  for (auto _ : state) benchmark::DoNotOptimize(follower.FindPosition(point, apply));
  if (follower.Node != last) state.SkipWithError("the point was not found at the last node");
  state.counters["nodes"] = path.NodeCount;
  CurrentWorld = nullptr;
}

// A session of `cars` computer drivers on the venue: the race record, every
// car, CreateGameSession and the first frame with its step.
void SessionToFirstStep(benchmark::State& state) {
  std::unique_ptr<World> world = LoadVenue();
  Venue = world.get();
  const int cars = (int)state.range(0);
  double ms = 0.0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    {
      SessionScreen screen(cars, cars > 12, -1, 0, 0, VenueRace);
      while (TheSession && screen.Step() < 1) screen.Frame(10);
      ms += Ms(Clock::now() - t0);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["ms_per_car"] = benchmark::Counter(ms / cars, benchmark::Counter::kAvgIterations);
  CurrentWorld = nullptr;
  Venue = nullptr;
}

BENCHMARK(ProgressShareOfTheCarStep)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(FindPositionOnTheLargestPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SessionToFirstStep)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

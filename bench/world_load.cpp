// The track world: a headless load of the larger venue (and its slowest
// loader call), vertical ray tests, configuration changes and the movable
// grid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "physics/rigid_body.h"
#include "world/placed_object.h"
#include "world/venue_fixture.h"

namespace {

// Each pass constructs and destroys a World inside the timed region, so teardown counts towards
// the reported time too.
void BM_LoadGravenmoor(benchmark::State& state) {
  const std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  // Declared outside the loop, so the counter reports the longest single LoadStep over all
  // iterations, not a mean per load.
  double slowest = 0;
  for (auto _ : state) {
    World world;
    world.StartLoad("Gravenmoor", "", 0, 0, 1, 0, 0);
    for (;;) {
      const auto t0 = std::chrono::steady_clock::now();
      const int done = world.LoadStep();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      slowest = std::max(slowest, ms);
      // A non-zero result ends the load; the step that returns it has already been included in the
      // maximum.
      if (done) break;
    }
    benchmark::DoNotOptimize(world.ObjectCount);
  }
  state.counters["slowest_step_ms"] = slowest;
  SetProgramFolder(old);
}
BENCHMARK(BM_LoadGravenmoor)->Unit(benchmark::kMillisecond);

void BM_VerticalTraceTrackRay(benchmark::State& state) {
  std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", 1, 0, 0);
  const TrackPath& path = *w->DrivingPath;
  int i = 0, hits = 0;
  for (auto _ : state) {
    const PathNode& n = path.Nodes[i];
    // Steps by 7 nodes and wraps by subtraction: with 100 nodes, 95 is followed by 2. The index
    // stays in range only while the path has at least 7 nodes.
    i = i + 7 < path.NodeCount ? i + 7 : i + 7 - path.NodeCount;
    HitBlock hit{};
    // The ray starts at z = 0, not at the node's own height; -50 * 65536 is -50 in 16.16 fixed
    // point.
    hits += TraceTrackRay(FixedVec{n.Position.x, n.Position.y, 0}, FixedVec{0, 0, -50 * 65536}, hit);
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerticalTraceTrackRay);

void BM_SetConfig(benchmark::State& state) {
  std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", 1, 0, 0);
  int reversed = 0;
  for (auto _ : state) {
    // Flipped before the call, so no two consecutive calls ask for the same direction.
    reversed = !reversed;
    w->SetConfig(1, reversed);
  }
  state.SetLabel("GP Track, forwards and reversed in turn");
}
BENCHMARK(BM_SetConfig)->Unit(benchmark::kMillisecond);

void BM_GridInsertRemove(benchmark::State& state) {
  std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", 1, 0, 0);
  PlacedObject object;
  RigidBody body;
  body.Position = w->DrivingPath->Nodes[10].Position;
  body.Radius = 0.5f;
  object.Body = &body;
  for (auto _ : state) {
    // Insert and remove are timed as a pair, so the object is out of the grid again before the
    // next iteration inserts it.
    w->GridInsert(&object);
    w->GridRemove(&object);
  }
  // Locals are destroyed in reverse order, body before object, so the pointer is cleared while
  // body still exists.
  object.Body = nullptr;
}
BENCHMARK(BM_GridInsertRemove);

}  // namespace

BENCHMARK_MAIN();

// Steps of the physics on the flat test world.
//
// Scattered: 64 boxes (1 m, 120 kg) on an 8 x 8 grid 6 m apart at 20 m
// height, tumbling with different spins, in zero gravity so that the scene
// stays the same for the whole run: every step predicts, gathers the ground
// from the collision grid, tests the body pairs and integrates 20 sub-steps.
//
// Heap: 27 boxes dropped in a 3 x 3 x 3 heap of touching bodies onto the
// ground under gravity (no target; the boxes have no owner and never rest).
#include <benchmark/benchmark.h>

#include "test_support/physics_scene.h"

static void ScatteredTumbling64(benchmark::State& state) {
  PhysicsScene scene;
  scene.Flat->Track.Gravity = 0.0f;
  for (int i = 0; i < 64; ++i) {
    RigidBody* b = scene.AddBox(6.0f * (float)(i % 8), 6.0f * (float)(i / 8), 20.0f);
    b->AngularMomentum = Vec3{10.0f + (float)i, -5.0f * (float)(i % 5), 3.0f * (float)(i % 7)};
  }
  for (auto _ : state) scene.Step();
  state.counters["steps_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["bodies"] = scene.List.Count;
}
BENCHMARK(ScatteredTumbling64)->Unit(benchmark::kMicrosecond);

static void HeapOfTouchingBodies(benchmark::State& state) {
  PhysicsScene scene;
  for (int i = 0; i < 27; ++i)
    scene.AddBox(1.0f * (float)(i % 3), 1.0f * (float)(i / 3 % 3), 0.5f + 1.0f * (float)(i / 9));
  scene.Step(200);  // let the heap settle into contact
  for (auto _ : state) scene.Step();
  state.counters["steps_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(HeapOfTouchingBodies)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// One wheel's contact evaluation (the full tyre model of one sub-step) on
// flat ground, rolling at 30 m/s with 10 % slip and 3 degrees of slip angle,
// and the same wheel in the brush mode at walking pace.
#include <benchmark/benchmark.h>

#include <cmath>

#include "test_support/tyre_rig.h"

static void Run(benchmark::State& state, float speed, float slip, float angle) {
  TyreRig rig;
  rig.Place(0.29f, Vec3{speed * std::sin(angle), speed * std::cos(angle), 0.0f}, 0.0f);
  rig.spin = rig.SpinForSlipRatio(slip);
  for (int i = 0; i < 400; ++i) rig.SubStep();
  for (auto _ : state) {
    rig.SubStep();
    benchmark::DoNotOptimize(rig.wheel.Force);
  }
  state.counters["evaluations_per_second"] =
      benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

static void SlidingContact(benchmark::State& state) { Run(state, 30.0f, 0.1f, 0.0523599f); }
BENCHMARK(SlidingContact);

static void BrushContact(benchmark::State& state) { Run(state, 1.0f, 0.05f, 0.0f); }
BENCHMARK(BrushContact);

BENCHMARK_MAIN();

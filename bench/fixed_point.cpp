// Transforming points with a 16.16 transform, and building rotation matrices
// from the angle tables.
#include <benchmark/benchmark.h>

#include "frame/fixed_point.h"

static void TransformPoint(benchmark::State& state) {
  BuildTrigTables();
  InitFixedIdentity();
  FixedMatrix m;
  FixedRotationZXY(m, 12345, 2345, 345);
  FixedTransform t;
  // Offsets are in 16.16, where 65536 is one unit: this is (100, -30, 1).
  SetFixedTransform(t, m, FixedVec{100 * 65536, -30 * 65536, 65536});
  FixedVec p{5 * 65536, 7 * 65536, -2 * 65536};
  for (auto _ : state) {
    FixedVec out;
    ApplyFixedTransform(t, p, out);
    benchmark::DoNotOptimize(out);
    // Changing the input each pass keeps the compiler from computing the result once.
    p.x += 17;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TransformPoint);

static void RotationFromAngles(benchmark::State& state) {
  BuildTrigTables();
  uint32_t a = 0;
  for (auto _ : state) {
    FixedMatrix m;
    FixedRotationZXY(m, a, a * 3, a * 7);
    benchmark::DoNotOptimize(m);
    // The angles are unsigned, so a, a * 3 and a * 7 wrap modulo 2^32 however long the run.
    a += 101;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RotationFromAngles);

BENCHMARK_MAIN();

// 24 cars of the built-in table on the flat test world, each physics step of
// 0.01 s in 20 sub-steps, driven at part throttle. Spread: a 6 x 4 grid 40 m
// apart; packed: the same grid 3 m by 6 m; and one car alone. Reports
// simulated seconds per CPU second (goal: 20 for the spread grid).
// bench/compare_car_step.sh runs the grids against an earlier commit's.
#include <benchmark/benchmark.h>

#include "physics/car_tables.h"
#include "test_support/car_drive.h"

static void Grid(benchmark::State& state, int cars, float dx, float dy) {
  CarDrive drive;
  for (int i = 0; i < cars; ++i) drive.AddCar(i % CAR_COUNT, dx * (float)(i % 6), dy * (float)(i / 6));
  drive.Step(100);
  for (auto& car : drive.Cars) CarDrive::SetInputs(*car, 0.4f, 0.0f, 0.0f, 1);
  int steps = 0;
  for (auto _ : state) {
    drive.Step();
    for (auto& car : drive.Cars) car->Inputs.Values[CarInputs::ShiftUp] = 0;
    ++steps;
  }
  state.counters["sim_s_per_cpu_s"] = benchmark::Counter(steps * 0.01, benchmark::Counter::kIsRate);
}

static void SpreadGrid24(benchmark::State& state) { Grid(state, 24, 40.0f, 40.0f); }
static void PackedGrid24(benchmark::State& state) { Grid(state, 24, 3.0f, 6.0f); }
static void OneCar(benchmark::State& state) { Grid(state, 1, 0.0f, 0.0f); }
BENCHMARK(SpreadGrid24)->Iterations(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(PackedGrid24)->Iterations(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(OneCar)->Iterations(60000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

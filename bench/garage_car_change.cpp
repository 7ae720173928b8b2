// A car change in the garage: the definition, the model, the skin, the
// wheels and the first frame drawn, for every car, through the real program
// on headless llvmpipe (run it on one core: taskset -c 0).
#include <benchmark/benchmark.h>

#include <memory>

#include "physics/car_tables.h"
#include "screens/entry_screen.h"
#include "screens/garage_screen.h"
#include "test_support/program_driver.h"
#include "frontend/front_end_steps.h"

namespace {

// One program for every car: started once, the garage opened over the menu.
ProgramDriver* Program() {
  static std::unique_ptr<ProgramDriver> program;
  static int tried = 0;
  if (!tried) {
    tried = 1;
    program = std::make_unique<ProgramDriver>(1);
    program->Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\n");
    if (!program->Start() || !RunToMenu(*program)) {
      program.reset();
      return nullptr;
    }
    Screen::SetChild(&TheEntryScreen->Head, GarageScreen::Create(&TheEntryScreen->Head, 0));
    program->Frames(2, 20);
  }
  return TheGarage ? program.get() : nullptr;
}

void BM_GarageCarChange(benchmark::State& state) {
  const int car = (int)state.range(0);
  ProgramDriver* program = Program();
  if (!program) {
    state.SkipWithError("no generated data or no display");
    return;
  }
  const int other = car == 0 ? 1 : 0;
  state.SetLabel(CarTable[car].Code);
  for (auto _ : state) {
    state.PauseTiming();
    GarageScreen::SetCar(&TheGarage->Head, CarTable[other].Name);
    program->Frames(1, 20);
    GarageScreen::SetCar(&TheGarage->Head, CarTable[car].Name);
    state.ResumeTiming();
    program->Frames(1, 20);  // loads the car and draws its first frame
  }
}

}  // namespace

BENCHMARK(BM_GarageCarChange)->DenseRange(0, CAR_COUNT - 1)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();

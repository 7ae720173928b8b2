// CPU cost of drawing a race's cars: 24 cars of every family at mixed
// distances (near, middle and far detail levels) with their drivers, drawn
// for one camera each frame, on the recording backend (the program's own
// cost) and on headless llvmpipe.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/display_modes.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "graphics/car_draw.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/helmet.h"
#include "graphics/human_system.h"
#include "graphics/object_file.h"
#include "graphics/shared_textures.h"
#include "graphics/view.h"
#include "physics/car.h"
#include "physics/car_tables.h"
#include "platform/gpu_backend.h"
#include "platform/paths.h"

namespace {

// The backend has to be chosen before PreInitialiseD3D runs, and the 640 x 480 size is set before
// the device is created. Both calls return 0 for success, so any other value makes this false.
bool MakeDevice(GpuBackendKind kind) {
  GpuBackendChoice = kind;
  if (PreInitialiseD3D(0, -1, 0, 0, 0) != 0) return false;
  DisplayWidth = 640;
  DisplayHeight = 480;
  return CreateD3DDevice(nullptr, 0, -1) == 0;
}

// 24 cars in a fan ahead of the camera, 4 m to 190 m away.
std::vector<std::unique_ptr<Car>> PlaceCars() {
  std::vector<std::unique_ptr<Car>> cars;
  for (int i = 0; i < 24; ++i) {
    auto car = std::make_unique<Car>();
    // A car whose definition does not load is left out, so the list can hold fewer than 24; the
    // "cars" counter reports the real number.
    if (!car->LoadDefinition(CarTable[i % CAR_COUNT].Name, 0, 0, 0, nullptr, 0, nullptr, 0, "KIVORA", 0, "DEFAULT",
                             0))
      continue;
    // Each car stands 18 % further along y than the last: car 0 at 4 m, car 23 at 4 x 1.18^23,
    // about 180 m. The side offset cycles through minus a quarter, none and plus a quarter of that
    // distance, so the fan widens as it recedes.
    const float distance = 4.0f * std::pow(1.18f, (float)i), side = (i % 3 - 1) * 0.25f * distance;
    car->Position = FixedVec{FloatToFixed(side), FloatToFixed(distance), 1 << 16};
    car->PlaceAt((float)i, 0, 0);
    car->InWorld = 1;
    car->LoadDriverAnimations();
    cars.push_back(std::move(car));
  }
  return cars;
}

void DrawCars(benchmark::State& state, GpuBackendKind kind) {
  const std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  // The GL probe runs only for the headless kind; the recording kind goes straight to MakeDevice.
  if ((kind == GPU_BACKEND_HEADLESS && !ProbeGlRenderer(GPU_BACKEND_HEADLESS)) || !MakeDevice(kind)) {
    state.SkipWithError("no device");
    SetProgramFolder(old);
    return;
  }
  BuildTrigTables();
  SetUpSharedTextures();
  HumanSystem::Load(nullptr);
  LoadHelmet();
  LoadVehicleObjects();
  {
    // This inner block destroys the cars before the vehicle objects, the helmet, the human data
    // and the device are released below.
    std::vector<std::unique_ptr<Car>> cars = PlaceCars();
    FovFactor = 1.0f;
    MainView.Init(FixedVec{0, -6 << 16, 2 << 16}, FixedVec{0, -62000, 21000}, 65536, 65536,
                  FixedVec{-20000, -40000, 50000});
    MainView.UpdateLightColours();
    UpdateViewMatrix();
    int drawn = 0;
    for (auto _ : state) {
      BeginFrame();
      // Cleared each frame, so the "cost" counter holds the last frame's cost and not a sum over
      // the run.
      CarDraw.Cost = 0;
      for (auto& car : cars) car->DrawCar(3);
      // Bodies are drawn in a second pass, after DrawCar has run for the whole list, and only
      // where BodyElement is not -1.
      for (auto& car : cars)
        if (car->BodyElement != -1) car->DrawCarBody(1);
      Flush3DBatch();
      EndFrame();
      if (kind == GPU_BACKEND_HEADLESS) PresentFrame();
      drawn = 0;
      for (auto& car : cars) drawn += car->DrawnFlag;
    }
    state.counters["cars"] = (double)cars.size();
    state.counters["drawn"] = drawn;
    state.counters["cost"] = CarDraw.Cost;
  }
  // Freed in the reverse order of loading, with the device last.
  FreeVehicleObjects();
  FreeHelmet();
  HumanSystem::Free();
  ReleaseD3D();
  SetProgramFolder(old);
}

void BM_CarsRecording(benchmark::State& state) { DrawCars(state, GPU_BACKEND_RECORDING); }
void BM_CarsLlvmpipe(benchmark::State& state) { DrawCars(state, GPU_BACKEND_HEADLESS); }

}  // namespace

BENCHMARK(BM_CarsRecording)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarsLlvmpipe)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

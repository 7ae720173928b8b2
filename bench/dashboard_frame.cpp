// The instruments of one frame on the recording backend: the cockpit
// dashboard texture, the on-screen dials and the tyre and bar panels of the
// four wheels together.
#include <benchmark/benchmark.h>

#include "recording_device.h"

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/shared_textures.h"
#include "platform/gpu_backend.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/race.h"
#include "screens/dashboard.h"
#include "screens/wheel_views.h"
#include "test_support/session_screen.h"

namespace {

// The device and the five dial render targets (the other shared textures
// are pictures of the program's data, which a benchmark has not).
bool MakeDevice() {
  static const bool made = [] {
    if (!MakeRecordingDevice()) return false;
    static const char* const names[ClockCount] = {"CLOCKS~B", "CLOCKS~W", "CLOCKS~F", "CLOCKS~1", "CLOCKS~3"};
    for (int i = 0; i < ClockCount; ++i) SharedMaterials.Clocks[i] = CreateRenderMaterial256(names[i]);
    return true;
  }();
  return made;
}

void Instruments(benchmark::State& state) {
  if (!MakeDevice()) {
    state.SkipWithError("no device");
    return;
  }
  {
    SessionScreen screen(2, 1, -1, 0, 0, nullptr);
    screen.RunToStep(60, {10});
    Car* car = screen.CarAt(0);
    SetupDashboard();
    int drawn = 0;
    for (auto _ : state) {
      drawn += DrawCockpitDashboard(car, car, 60.0f) != nullptr;
      BeginFrame();
      DrawScreenDashboard(car, car, 1.0f);
      for (int i = 0; i < car->WheelCount; ++i) {
        Wheel& w = car->Wheels[i];
        WheelDisplay::DrawValues(w, car->Axles[w.AxleIndex & 1], 1, 0);
        WheelDisplay::DrawBars(w, car->Axles[w.AxleIndex & 1], 1);
      }
      EndFrame();
    }
    state.counters["cockpit"] = (double)drawn / (double)state.iterations();
  }
}

}  // namespace

BENCHMARK(Instruments)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseD3D();
  return 0;
}

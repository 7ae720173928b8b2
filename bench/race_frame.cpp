// The drawing half of a race frame on the recording backend (the program's
// own CPU cost): 24 cars, the scene from the chase camera and from the
// driver's seat, and the race interface, each timed apart.
#include <benchmark/benchmark.h>

#include "recording_device.h"

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/view.h"
#include "platform/gpu_backend.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/race_interface.h"
#include "race/session_camera.h"
#include "race/session_commands.h"
#include "test_support/session_screen.h"
#include "ui/ui_elements.h"

namespace {

bool MakeDevice() { return MakeRecordingDevice(); }

// The cars 6 x 4 on a 10 m grid, so that many are near and in view.
void Grid(Race& race) {
  for (int i = 0; i < Race::MaxSlots; ++i) {
    race.StartPositions[i][0] = FloatToFixed(6.0f * (float)(i % 6));
    race.StartPositions[i][1] = FloatToFixed(10.0f * (float)(i / 6));
    race.StartPositions[i][2] = FloatToFixed(1.0f);
  }
}

void Scene(benchmark::State& state, int view) {
  if (!MakeDevice()) {
    state.SkipWithError("no device");
    return;
  }
  {
    SessionScreen screen(24, 1, -1, 0, 0, Grid);
    screen.RunToStep(60, {10});
    Config::ShowNames = 1;
    SetViewMode(view);
    GameSession* s = TheSession;
    s->ViewedCar = screen.CarAt(21);
    for (auto _ : state) {
      BeginFrame();
      UpdateCamera(s);
      UpdateViewMatrix();
      DrawGameScene(s, nullptr);
      EndFrame();
    }
  }
}

void Interface(benchmark::State& state) {
  if (!MakeDevice()) {
    state.SkipWithError("no device");
    return;
  }
  {
    SessionScreen screen(24, 1, -1, 0, 0, Grid);
    screen.RunToStep(60, {10});
    Race& race = *screen.Record;
    race.OrderCount = 24;
    for (int i = 0; i < 24; ++i) race.Order[i] = (uint8_t)i;
    Config::ScreenOptions |= 0x1000;
    GameSession* s = TheSession;
    s->ViewedCar = screen.CarAt(3);
    for (auto _ : state) {
      ResetElements();
      BeginFrame();
      DrawRaceInterface(s, nullptr);
      EndFrame();
    }
  }
}

void SceneChase(benchmark::State& state) { Scene(state, 0); }
void SceneDriver(benchmark::State& state) { Scene(state, 3); }

}  // namespace

BENCHMARK(SceneChase)->Unit(benchmark::kMicrosecond);
BENCHMARK(SceneDriver)->Unit(benchmark::kMicrosecond);
BENCHMARK(Interface)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseD3D();  // the meshes the cars registered go with the device
  return 0;
}

// World drawing on the recording backend (the layer's own CPU cost): a frame
// of the largest generated venue from its grid and from high above, the
// draw calls it makes, and the full mesh rebuild with its longest slice; the
// same frames through Mesa's llvmpipe (headless EGL) where it is present.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/card_config.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/view.h"
#include "platform/clock.h"
#include "platform/gpu_backend.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"
#include "world/env_texture.h"
#include "world/world.h"

namespace {

bool MakeDevice(GpuBackendKind kind = GPU_BACKEND_RECORDING) {
  if (kind == GPU_BACKEND_HEADLESS && !ProbeGlRenderer(GPU_BACKEND_HEADLESS)) return false;
  GpuBackendChoice = kind;
  BuildTrigTables();
  if (PreInitialiseD3D(0, -1, 0, 0, 0) != 0) return false;
  DisplayWidth = 800;
  DisplayHeight = 600;
  return CreateD3DDevice(nullptr, 0, -1) == 0;
}

std::unique_ptr<World> LoadWithMeshes(const char* venue) {
  const std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  std::unique_ptr<World> w(new World());
  int ok = w->StartLoad(venue, "", 1, 1, 1, 0, 0);
  while (ok && !w->LoadStep()) {
  }
  SetProgramFolder(old);
  if (!ok || w->LoadFailed) w.reset();
  return w;
}

// The device and the venue with its meshes; null (the state told) when
// either cannot be made.
std::unique_ptr<World> Prepare(benchmark::State& state, GpuBackendKind kind = GPU_BACKEND_RECORDING) {
  if (!MakeDevice(kind)) {
    state.SkipWithError("no device");
    return nullptr;
  }
  std::unique_ptr<World> w = LoadWithMeshes("Gravenmoor");
  if (!w) {
    state.SkipWithError("no venue");
    ReleaseD3D();
  }
  return w;
}

void DrawFrom(benchmark::State& state, double height, GpuBackendKind kind = GPU_BACKEND_RECORDING) {
  TempProgramFolder folder;
  std::unique_ptr<World> w = Prepare(state, kind);
  if (!w) return;
  FixedVec at{};
  float heading = 0;
  w->GetStartPosition(&at, &heading, 0);
  at.z += (int32_t)(height * 65536);
  MainView.Init(at, FixedVec{0, -65536, height > 10 ? 65536 : 0}, 65536, 65536, FixedVec{0, 0, 65536});
  std::vector<GpuDrawRecord> log;
  const bool recording = kind == GPU_BACKEND_RECORDING;
  if (recording) D3DDevice->drawLog = &log;
  for (auto _ : state) {
    log.clear();
    BeginFrame();
    w->ResetAlphaTree();
    w->Draw(nullptr, 0, 0, 0, 0);
    EndFrame();
    // Through llvmpipe the frame is rendered when it is presented.
    if (!recording) PresentFrame();
  }
  if (recording) state.counters["draw_calls"] = (double)log.size();
  state.counters["world_meshes"] = w->WorldMeshCount;
  D3DDevice->drawLog = nullptr;
  w.reset();
  FreeEnvTexture();
  ReleaseD3D();
}

void BM_WorldDrawFromGrid(benchmark::State& state) { DrawFrom(state, 1.5); }
BENCHMARK(BM_WorldDrawFromGrid)->Unit(benchmark::kMicrosecond);

void BM_WorldDrawFromAbove(benchmark::State& state) { DrawFrom(state, 400); }
BENCHMARK(BM_WorldDrawFromAbove)->Unit(benchmark::kMicrosecond);

void BM_WorldDrawFromGridLlvmpipe(benchmark::State& state) { DrawFrom(state, 1.5, GPU_BACKEND_HEADLESS); }
BENCHMARK(BM_WorldDrawFromGridLlvmpipe)->Unit(benchmark::kMillisecond);

void BM_WorldDrawFromAboveLlvmpipe(benchmark::State& state) { DrawFrom(state, 400, GPU_BACKEND_HEADLESS); }
BENCHMARK(BM_WorldDrawFromAboveLlvmpipe)->Unit(benchmark::kMillisecond);

// The whole rebuild (loader state 17) and its longest slice in ms.
void BM_WorldRebuild(benchmark::State& state) {
  TempProgramFolder folder;
  std::unique_ptr<World> w = Prepare(state);
  if (!w) return;
  uint32_t longest = 0;
  for (auto _ : state) {
    w->StartRebuild(1);
    while (true) {
      const uint32_t start = TimeGetTime();
      const int done = w->LoadStep();
      const uint32_t took = TimeGetTime() - start;
      longest = took > longest ? took : longest;
      if (done) break;
    }
  }
  state.counters["longest_slice_ms"] = longest;
  state.counters["budget_ms"] = LoadBudget;
  w.reset();
  FreeEnvTexture();
  ReleaseD3D();
}
BENCHMARK(BM_WorldRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// CPU cost of drawing meshes: a plain mesh and one shadowed by two casters,
// on the recording backend (the layer's own cost) and on headless llvmpipe;
// and a ".raw" texture's first load (compressed and cached) against a load
// from its cache.
#include <benchmark/benchmark.h>

#include <string>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "graphics/shadow_textures.h"
#include "graphics/texture_files.h"
#include "graphics/textures.h"
#include "graphics/vertex_shaders.h"
#include "platform/files.h"
#include "platform/gpu_backend.h"
#include "test_support/temp_folder.h"

namespace {

// The backend choice must precede both Direct3D calls, each of which returns 0 on success.
bool MakeDevice(GpuBackendKind kind) {
  GpuBackendChoice = kind;
  if (PreInitialiseD3D(0, -1, 0, 0, 0) != 0) return false;
  DisplayWidth = 256;
  DisplayHeight = 256;
  return CreateD3DDevice(nullptr, 0, -1) == 0;
}

// One part, one element: a strip of 32 triangles.
Mesh* StripMesh(Material* material) {
  Mesh* m = GetMesh("Bench");
  m->SetPartCount(1);
  m->SetPartMaterial(0, material, 14);
  m->BeginElement();
  const float n[3] = {0, 0, 1};
  for (int i = 0; i < 34; i++) {
    // The vertices zigzag between y = 0 and y = 1: i = 5 gives (2, 1). The 34 vertices make 17
    // columns, and u = x / 16 runs from 0 to 1 along the strip.
    const float p[3] = {(float)(i / 2), (float)(i & 1), 5.0f};
    m->AddVertex(&m->parts[0], p, n, p[0] / 16, p[1], 0xFFC0C0C0);
  }
  // Neighbouring triangles share two vertices, so 32 triangles need 34; the last one uses 31, 32
  // and 33.
  for (int i = 0; i < 32; i++) MeshPart::AddTriangle(&m->parts[0], i, i + 1, i + 2);
  m->EndElement();
  m->Build();
  return m;
}

void DrawMeshes(benchmark::State& state, GpuBackendKind kind, bool shadowed) {
  TempProgramFolder folder;
  if ((kind == GPU_BACKEND_HEADLESS && !ProbeGlRenderer(GPU_BACKEND_HEADLESS)) || !MakeDevice(kind)) {
    state.SkipWithError("no device");
    return;
  }
  Texture* texture = nullptr;
  CreateTexture("wall", 64, 64, FMT_R5G6B5, &texture, 0, 0, 0);
  Mesh* mesh = StripMesh(CreateMaterial(texture, 0, 0, 0, 0, nullptr));
  for (int i = 0; i < 2; i++) {
    char name[4] = {(char)('s' + i), 0};
    // The textures, named "s" and "t", go straight into the caster table. ActiveCasterCount is
    // raised only after both entries are filled.
    CreateTexture(name, 64, 64, FMT_A8R8G8B8, &ShadowCasterTable[i].texture, 0, 1, 0);
    SetIdentityMatrix(&ShadowCasterTable[i].textureMatrix);
  }
  ActiveCasterCount = 2;
  BeginFrame();
  int frames = 0;
  for (auto _ : state) {
    if (shadowed) {
      mesh->MarkShadowed(0, 3);
      mesh->DrawShadows(32, nullptr, nullptr);
    } else {
      mesh->MarkPlain(0);
      mesh->Draw(nullptr, nullptr, 0);
    }
    // The GL backend gets a frame boundary now and then, as a game would give it.
    if (kind == GPU_BACKEND_HEADLESS && ++frames % 256 == 0) {
      // One frame otherwise stays open for the whole run, so it is closed, presented and reopened
      // every 256 passes. The EndFrame after the loop matches whichever BeginFrame came last.
      EndFrame();
      PresentFrame();
      BeginFrame();
    }
  }
  EndFrame();
  // The caster table is global and its textures belong to this device, so the count goes back to 0
  // before the device is released.
  ActiveCasterCount = 0;
  ReleaseD3D();
}

void BM_PlainMeshRecording(benchmark::State& s) { DrawMeshes(s, GPU_BACKEND_RECORDING, false); }
void BM_ShadowedMeshRecording(benchmark::State& s) { DrawMeshes(s, GPU_BACKEND_RECORDING, true); }
void BM_PlainMeshLlvmpipe(benchmark::State& s) { DrawMeshes(s, GPU_BACKEND_HEADLESS, false); }
void BM_ShadowedMeshLlvmpipe(benchmark::State& s) { DrawMeshes(s, GPU_BACKEND_HEADLESS, true); }
BENCHMARK(BM_PlainMeshRecording)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadowedMeshRecording)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMeshLlvmpipe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadowedMeshLlvmpipe)->Unit(benchmark::kMicrosecond);

// A 256 x 256 ".raw" picture with an alpha file.
void WritePicture(const TempProgramFolder& folder) {
  std::string colour, alpha;
  for (int i = 0; i < 256 * 256; i++) {
    // Three bytes a pixel, each cut to its low 8 bits: i = 300 gives 52, 1 and 56. The alpha file
    // has one byte a pixel.
    colour += {(char)(i * 7), (char)(i >> 8), (char)(i * 3 >> 4)};
    // Stripes 16 pixels wide: 0 to 15 are clear, 16 to 31 opaque. As 256 is a multiple of 32, they
    // line up from row to row.
    alpha += (char)((i & 31) < 16 ? 0 : 255);
  }
  folder.Write("data/pic/fence.raw", colour);
  folder.Write("data/pic/fenceATEST.raw", alpha);
}

void LoadRaw(benchmark::State& state, bool fromCache) {
  TempProgramFolder folder;
  if (!MakeDevice(GPU_BACKEND_RECORDING)) {
    state.SkipWithError("no device");
    return;
  }
  WritePicture(folder);
  CompressTextures = 1;
  // This untimed load writes the cache file, so the cache-hit run finds it from its first pass.
  GetTexture("fenceATEST", FMT_R5G6B5);
  for (auto _ : state) {
    // Without this the texture would still be held and GetTexture would have nothing to load. The
    // release, and the delete below, are inside the timed loop and count in the results.
    ReleaseTextures(1);
    if (!fromCache) DeleteFileA("data\\dds\\fenceATEST.dds");
    benchmark::DoNotOptimize(GetTexture("fenceATEST", FMT_R5G6B5));
  }
  ReleaseD3D();
}

void BM_RawTextureFirstLoad(benchmark::State& s) { LoadRaw(s, false); }
void BM_RawTextureCacheHit(benchmark::State& s) { LoadRaw(s, true); }
BENCHMARK(BM_RawTextureFirstLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawTextureCacheHit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

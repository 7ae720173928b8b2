// One duplicator and one world object record of any class from any bytes,
// in a small world of fixed materials and two cross-section strips: the
// object is read, prepared, every detail level built and the object drawn
// on the recording device, so hostile data meets Prepare and the shape
// builder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/binary_file.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "fuzz_support.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/view.h"
#include "world/lit_object.h"
#include "world/strip_object.h"
#include "world/surface_object.h"
#include "world/world.h"

namespace {

enum { MaterialCount = 4 };

StripObject* CrossSection(int32_t y) {
  StripObject* s = new StripObject();
  s->Y = y;
  s->PointCount = 3;
  s->Points = new StripPoint[3]();
  for (int i = 0; i < 3; ++i) s->Points[i].Offset = (i - 1) * 4 * 65536, s->Points[i].Group = (uint8_t)(i + 3);
  return s;
}

World* FixedWorld() {
  static World* w = nullptr;
  if (w) return w;
  GpuBackendChoice = GPU_BACKEND_RECORDING;
  BuildTrigTables();
  if (PreInitialiseD3D(0, -1, 0, 0, 0) != 0 || CreateD3DDevice(nullptr, 0, -1) != 0) abort();
  w = new World();
  w->Materials.Count = MaterialCount;
  w->Materials.Items = new TrackMaterial[MaterialCount]();
  for (int i = 0; i < MaterialCount; ++i) {
    TrackMaterial& m = w->Materials.Items[i];
    m.BaseColour = m.PatternColour = Colour4{(uint8_t)(60 * i), 120, 200, 0};
    m.Rect[0] = m.Rect[1] = 64;
    m.UpdateLitColour();
  }
  w->Materials.Items[3].Blended = 1;
  w->Objects[0] = CrossSection(0);
  w->Objects[1] = CrossSection(10 * 65536);
  w->ObjectCount = 2;
  CurrentWorld = w;
  for (int i = 0; i < 2; ++i) w->Objects[i]->Prepare();
  w->LoadState = World::WL_DONE;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  World* w = FixedWorld();
  CurrentWorld = w;
  std::string image = std::string("ZNWORL\0\xFA", 8) + std::string((const char*)data, size);
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(image.data(), (int)image.size(), &reserved, &version);
  // The first byte: whether a duplicator record comes before the object.
  Duplicator duplicator{};
  const int haveDuplicator = (f.ReadByte() & 1) && duplicator.Read(f, 250, MaterialCount) && !f.PastEnd;
  w->Duplicators = haveDuplicator ? &duplicator : nullptr;
  w->DuplicatorCount = haveDuplicator ? 1 : 0;
  WorldObject* o = CreateWorldObject(f, 250, 0);
  if (o && o->GetType() == 9) {
    // Surfaces span the world's two strips, as the loader resolves them.
    SurfaceObject* s = static_cast<SurfaceObject*>(o);
    if (s->StartIndex < 0 || s->StartIndex > 1 || s->EndIndex < 0 || s->EndIndex > 1) {
      delete o;
      o = nullptr;
    } else {
      s->Start = static_cast<StripObject*>(w->Objects[s->StartIndex]);
      s->End = static_cast<StripObject*>(w->Objects[s->EndIndex]);
    }
  }
  if (o) {
    o->Prepare();
    MainView.Init(FixedVec{0, -20 * 65536, 3 * 65536}, FixedVec{0, -65536, 0}, 65536, 65536, FixedVec{0, 0, 65536});
    UpdateViewMatrix();
    BeginFrame();
    w->ResetAlphaTree();
    if (o->IsLit()) {
      LitObject* lit = static_cast<LitObject*>(o);
      for (int level = 0; level < lit->LevelCount && level < 4; ++level) {
        lit->BuildMesh(level, 0);
        lit->ReleaseShape();
      }
    }
    o->Draw();
    Flush3DBatch();
    w->ResetAlphaTree();
    EndFrame();
    delete o;
  }
  duplicator.Free();
  w->Duplicators = nullptr;
  w->DuplicatorCount = 0;
  return 0;
}

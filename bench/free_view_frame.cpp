// A free-view frame with a full layout on screen, on the recording backend
// (the program's own CPU cost): 512 cones and 96 circles on Gravenmoor's
// straight, the editor's panels, the scene with its markers.
#include <benchmark/benchmark.h>

#include <cmath>

#include "recording_device.h"

#include "frame/globals.h"
#include "graphics/view.h"
#include "race/game_session.h"
#include "race/session_camera.h"
#include "test_support/venue_session.h"
#include "ui/ui_elements.h"
#include "world/free_view.h"
#include "world/layout_objects.h"
#include "world/world.h"

namespace {

// A record `back` metres behind the first start place and `side` across.
LayoutObject At(const FixedVec& base, float heading, float back, float side) {
  // Forward is (-sin, cos) of the heading and sideways is (cos, sin). With heading 0, back 10 and
  // side -4 this gives dx = -4 and dy = -10.
  const double dx = back * std::sin(heading) + side * std::cos(heading);
  const double dy = -back * std::cos(heading) + side * std::sin(heading);
  LayoutObject r{};
  // The shift by 12 turns 16.16 into sixteenths of a metre, so 1 m becomes 16 and int16_t reaches
  // about 2048 m either way. Z is kept in quarters, which limits int8_t to -32 to 31.75 m.
  r.X = (int16_t)((base.x + (int32_t)std::lround(dx * 65536)) >> 12);
  r.Y = (int16_t)((base.y + (int32_t)std::lround(dy * 65536)) >> 12);
  r.Z = (int8_t)(base.z >> 14);
  r.Heading = 128;
  return r;
}

void FullLayoutFrame(benchmark::State& state) {
  if (!MakeRecordingDevice()) {
    state.SkipWithError("no device");
    return;
  }
  VenueSession venue("KM7", 0);
  if (!venue.Ready()) {
    state.SkipWithError("no generated venue");
    return;
  }
  venue.Frames(60);
  FixedVec base{};
  float heading = 0;
  CurrentWorld->GetStartPosition(&base, &heading, 0);
  // Five places are left for the records added next. Rows hold eight, 0.3 m apart: i = 9 lands
  // 10.3 m back and 3 m to the negative side.
  for (int i = 0; i < MaxLayoutObjects - 5; ++i)
    AddLayoutObject(At(base, heading, 10.0f + 0.3f * (float)(i / 8), (float)(i % 8) - 4.0f), 0, 0, nullptr, nullptr);
  const int kinds[] = {0x80, 0x80 + 12, 0x80 + 12 + 1, 0x80 + 12 + 2, 0x80 + 12 + 3};
  for (int k = 0; k < 5; ++k) {
    LayoutObject r = At(base, heading, 2.0f + 1.5f * (float)k, 0);
    r.Flags = (uint8_t)kinds[k];
    AddLayoutObject(r, 0, 0, nullptr, nullptr);
  }
  for (int i = 0; i < MaxLayoutCircles; ++i) {
    // Four abreast at -3, -1, 1 and 3 m, with 2 m between rows.
    LayoutObject r = At(base, heading, 60.0f + 2.0f * (float)(i / 4), 2.0f * (float)(i % 4) - 3.0f);
    r.Index = 255;
    r.Flags = (uint8_t)(i % 2 ? 0 : 0x81);  // radius 0: every one fits
    // Each even and odd pair shares one value: 0 and 1 give 0, 94 and 95 give 47.
    r.Heading = (uint8_t)(i / 2);
    AddLayoutObject(r, 0, 0, nullptr, nullptr);
  }
  OpenFreeView(TheSession);
  FreeView* f = TheFreeView;
  if (!f) {
    state.SkipWithError("no free view");
    return;
  }
  FreeViewOptions |= FreePlaceObjects;
  f->EditAllowed = 1;
  // Both counts are read back from the program, so they show what was really added.
  state.counters["objects"] = CurrentWorld->AddedObjectCount;
  state.counters["circles"] = LayoutCircleCount;
  for (auto _ : state) {
    ResetElements();
    BeginFrame();
    // The view matrix is rebuilt after this update and before the scene is drawn, so the scene
    // uses this frame's view.
    FreeView::Update(&f->Head);
    UpdateViewMatrix();
    DrawGameScene(TheSession, nullptr);
    DrawElements();
    EndFrame();
  }
  Screen::Close(&f->Head);
  FreeView::Update(&f->Head);
}

}  // namespace

BENCHMARK(FullLayoutFrame)->Unit(benchmark::kMicrosecond);
// The benchmark leaves its device open, so main is written out to release it once after the runs.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseD3D();
}

// The backdrop stack and the three ways a frame is begun, once a frame, on
// the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/config_keys.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "graphics/backdrop_stack.h"
#include "graphics/d3d_device.h"
#include "graphics/device_fixture.h"
#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/frame_begin.h"
#include "graphics/materials.h"
#include "graphics/render_states.h"
#include "graphics/shared_textures.h"
#include "graphics/sky.h"
#include "graphics/textures.h"
#include "graphics/vertex_buffers.h"
#include "graphics/view.h"
#include "graphics/view_fixture.h"
#include "world/world.h"

namespace {

std::vector<int> StackAboveBase() {
  std::vector<int> modes;
  for (int i = 1; i <= BackdropCount; i++) modes.push_back(BackdropModes[i]);
  return modes;
}

TEST(BackdropStack, TableOfOperations) {
  enum Op { PUSH, POP, INSERT, REMOVE };
  struct Step {
    Op op;
    int mode;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> expected;
    int top;
  } cases[] = {
      {"nothing pushed: the base mode", {}, {}, 0},
      {"a mode goes under the picture", {{PUSH, 2}, {PUSH, 1}, {INSERT, 3}}, {2, 3, 1}, 1},
      {"and comes out from under it", {{PUSH, 2}, {PUSH, 1}, {INSERT, 3}, {REMOVE, 0}}, {2, 1}, 1},
      {"insert without a picture pushes", {{PUSH, 2}, {INSERT, 3}}, {2, 3}, 3},
      {"remove without a picture pops", {{PUSH, 2}, {PUSH, 3}, {REMOVE, 0}}, {2}, 2},
      {"a lone picture stays", {{PUSH, 1}, {REMOVE, 0}}, {1}, 1},
      {"pops below the base are ignored", {{POP, 0}, {POP, 0}, {PUSH, 2}}, {2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBackdropStack();
    for (const Step& s : c.steps) {
      if (s.op == PUSH) PushBackdropMode(s.mode);
      if (s.op == POP) PopBackdropMode();
      if (s.op == INSERT) InsertBackdropMode(s.mode);
      if (s.op == REMOVE) RemoveBackdropMode();
    }
    EXPECT_EQ(StackAboveBase(), c.expected);
    EXPECT_EQ(TopBackdropMode(), c.top);
    EXPECT_EQ(BackdropModes[0], 0);
  }
  // Fifteen at most; inserting on a full stack with a picture on top loses the picture.
  ClearBackdropStack();
  for (int i = 0; i < 20; i++) PushBackdropMode(i < 14 ? 2 : 1);
  EXPECT_EQ(BackdropCount, 15);
  InsertBackdropMode(3);
  EXPECT_EQ(BackdropCount, 15);
  EXPECT_EQ(TopBackdropMode(), 3);
  ClearBackdropStack();
}

class FrameBeginTest : public CameraDeviceTest {
 protected:
  void SetUp() override {
    CameraDeviceTest::SetUp();
    ClearBackdropStack();
    FrameBegun = 0;
    NoRenderFlag = 0;
    BlockIndex = 0;
    HideBackgroundPicture = 0;
    BackgroundPictureMaterial = nullptr;
    Config::LagPrevent = 0;
    Config::PlainSky = 0;
    Config::HazeEffect = 0;
    CurrentWorld = nullptr;
    MainView.Init(FixedVec{0, 0, 2 << 16}, FixedVec{0, -65536, 0}, 65536, 10 << 16, FixedVec{0, 0, 65536});
    UpdateViewMatrix();
  }
  void TearDown() override {
    BackgroundPictureMaterial = nullptr;
    CurrentWorld = nullptr;
    EndFrame();
    CameraDeviceTest::TearDown();
  }
  // Ends the frame as the main loop does and starts the next.
  void NextFrame() {
    EndFrame();
    FrameBegun = 0;
    NoRenderFlag = 0;
  }
  const GpuCallCounts& Counts() { return D3DDevice->counts; }
};

TEST_F(FrameBeginTest, OnlyTheFirstBeginOfAFrameCounts) {
  struct Case {
    const char* name;
    int mode;
    void (*first)();
    void (*second)();
  } cases[] = {
      {"backdrop then clear", 0, BeginFrameWithBackdrop, BeginFrameWithClear},
      {"clear then backdrop", 1, BeginFrameWithClear, BeginFrameWithBackdrop},
      {"sky then clear", 2, [] { DrawSkyDisc(nullptr, 0, 100, 20, 0xFF000000); }, BeginFrameWithClear},
      {"clear then sky", 2, BeginFrameWithClear, [] { DrawSkyDisc(nullptr, 0, 100, 20, 0xFF000000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBackdropStack();
    if (c.mode) PushBackdropMode(c.mode);
    NextFrame();
    const GpuCallCounts before = Counts();
    c.first();
    EXPECT_EQ(FrameBegun, 1);
    const int clears = Counts().clears, draws = Counts().draws;
    EXPECT_EQ(clears, before.clears + 1);
    c.second();
    EXPECT_EQ(Counts().clears, clears);
    EXPECT_EQ(Counts().draws, draws);
    EXPECT_EQ(Counts().beginScenes, before.beginScenes + 1);
  }
  // A 3D session's frame is left to its screen.
  ClearBackdropStack();
  PushBackdropMode(2);
  NextFrame();
  const int clears = Counts().clears;
  BeginFrameWithBackdrop();
  EXPECT_EQ(FrameBegun, 0);
  EXPECT_EQ(Counts().clears, clears);
}

TEST_F(FrameBeginTest, LagPreventWaitsForTheFrameBefore) {
  Config::LagPrevent = 1;
  ASSERT_NE(BlockSurfaces[0], nullptr);
  ASSERT_NE(BlockSurfaces[1], nullptr);
  const int fences = Counts().fences, waits = Counts().fenceWaits, clears = Counts().clears;
  // The first frame has nothing before it to wait for.
  BeginFrameWithClear();
  EXPECT_EQ(BlockIndex, 1);
  EXPECT_EQ(Counts().fences, fences + 1);
  EXPECT_EQ(Counts().fenceWaits, waits);
  EXPECT_EQ(Counts().clears, clears + 2);  // the block surface, then the screen
  EXPECT_EQ(RenderSurface, nullptr) << "drawing goes back to the back buffer";
  EXPECT_EQ(DisplayWidth, 800);
  // Every later frame waits once, for the fence of the frame before.
  for (int frame = 2; frame <= 5; frame++) {
    NextFrame();
    if (frame % 2)
      BeginFrameWithClear();
    else
      BeginFrameWithBackdrop();
    EXPECT_EQ(BlockIndex, frame % 2);
    EXPECT_EQ(Counts().fences, fences + frame);
    EXPECT_EQ(Counts().fenceWaits, waits + frame - 1);
  }
  // Off: no block clear, no fence, no wait, and the index stays.
  Config::LagPrevent = 0;
  NextFrame();
  const int clearsOff = Counts().clears;
  BeginFrameWithClear();
  EXPECT_EQ(BlockIndex, 1);
  EXPECT_EQ(Counts().fences, fences + 5);
  EXPECT_EQ(Counts().fenceWaits, waits + 4);
  EXPECT_EQ(Counts().clears, clearsOff + 1);
  // On again: the fence left from before the pause is waited for (it is long
  // done), then the frames go on one wait each.
  Config::LagPrevent = 1;
  NextFrame();
  BeginFrameWithClear();
  EXPECT_EQ(Counts().fenceWaits, waits + 5);
  NextFrame();
  BeginFrameWithClear();
  EXPECT_EQ(Counts().fenceWaits, waits + 6);
}

TEST_F(FrameBeginTest, ALostDeviceDrawsNothing) {
  D3DDevice->SimulateDeviceLoss(1);
  NextFrame();
  const int clears = Counts().clears;
  BeginFrameWithBackdrop();
  EXPECT_EQ(NoRenderFlag, 1);
  EXPECT_EQ(FrameBegun, 1);
  BeginFrameWithClear();
  EXPECT_EQ(Counts().clears, clears);
  D3DDevice->SimulateDeviceLoss(0);
}

// The picture spans the width and is cropped evenly top and bottom.
TEST_F(FrameBeginTest, BackgroundPictureRange) {
  BackgroundPictureMaterial = DefaultMaterial;
  struct Case {
    int width, height, triple;
    float v0, v1;
  } cases[] = {
      {800, 600, 0, 0.125f, 0.875f},
      {600, 800, 0, 0.00048828125f, 0.99951171875f},
      {3072, 768, 1, 0.125f, 0.875f},
      {1024, 1024, 0, 0.00048828125f, 0.99951171875f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    NextFrame();
    DisplayWidth = c.width;
    DisplayHeight = c.height;
    TripleScreenFlag = c.triple;
    const int draws = Counts().draws, primitives = Counts().primitives;
    BeginFrameWithBackdrop();
    ASSERT_EQ(Counts().draws, draws + 1);
    EXPECT_EQ(Counts().primitives, primitives + 2);
    struct Vertex {
      float x, y, z, rhw;
      uint32_t colour;
      float u, v;
    } v[4];
    memcpy(v, ScreenBatch.vertices->buffer->data.data(), sizeof v);
    EXPECT_FLOAT_EQ(v[0].v, c.v0);
    EXPECT_FLOAT_EQ(v[1].v, c.v1);
    EXPECT_FLOAT_EQ(v[0].u, 0.00048828125f);
    EXPECT_FLOAT_EQ(v[2].u, 0.99951171875f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[3].x, c.triple ? c.width * 2 / 3.0f : c.width);  // the middle screen
    EXPECT_EQ(GetRenderStateCached(RS_ZWRITEENABLE), 1u);
  }
  TripleScreenFlag = 0;
  // Hidden: cleared, no quad.
  HideBackgroundPicture = 1;
  NextFrame();
  const int draws = Counts().draws, clears = Counts().clears;
  BeginFrameWithBackdrop();
  EXPECT_EQ(Counts().draws, draws);
  EXPECT_EQ(Counts().clears, clears + 1);
}

TEST_F(FrameBeginTest, SkyDomeShapeAndStates) {
  SkyWorld sky(500, 100);
  sky.scheme.SunHeading = 1.0f;
  // Without a world nothing happens.
  DrawSky();
  EXPECT_EQ(FrameBegun, 0);
  CurrentWorld = &sky.world;
  Config::HazeEffect = 1;
  EnableFog(1);
  const int draws = Counts().draws, primitives = Counts().primitives;
  DrawSky();
  EXPECT_EQ(FrameBegun, 1);
  EXPECT_EQ(Counts().draws, draws + 1);
  EXPECT_EQ(Counts().primitives, primitives + 32 + 7 * 64);
  EXPECT_EQ(GetRenderStateCached(RS_ZFUNC), (uint32_t)CMP_LESSEQUAL);
  EXPECT_EQ(GetRenderStateCached(RS_ZWRITEENABLE), 1u);
  EXPECT_EQ(FogOn, 1);
  // The vertices: the apex over the eye, the last ring at the eye's height,
  // every ring point on the ellipsoid of the two radii.
  struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
  };
  const Vertex* v = (const Vertex*)Batch3D.vertices->buffer->data.data();
  EXPECT_NEAR(v[0].z, 102.0f, 1e-3);
  EXPECT_FLOAT_EQ(v[0].u, 0.5f);
  for (int i = 1; i < 257; i++) {
    const float x = v[i].x / 500, y = v[i].y / 500, z = (v[i].z - 2) / 100;
    EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-3) << i;
    const float du = v[i].u - 0.5f, dv = v[i].v - 0.5f;
    EXPECT_NEAR(std::sqrt(du * du + dv * dv), ((i - 1) / 32 + 1) / 16.0f, 1e-5);
  }
  for (int i = 225; i < 257; i++) EXPECT_FLOAT_EQ(v[i].z, 2.0f);
  EXPECT_EQ(v[1].colour, PackArgb(MainView.SkyHighColour));
  Config::HazeEffect = 0;
  EnableFog(0);

  // Plain sky: a clear in the sky colour and no dome.
  Config::PlainSky = 1;
  NextFrame();
  const int clears = Counts().clears, drawn = Counts().draws;
  DrawSky();
  EXPECT_EQ(Counts().clears, clears + 1);
  EXPECT_EQ(Counts().draws, drawn);
}

}  // namespace

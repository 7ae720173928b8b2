// The sky dome drawn through the OpenGL path (headless EGL on Mesa), read
// back from the back buffer and kept as PNG files in the build tree.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "back_buffer.h"
#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/frame_begin.h"
#include "graphics/materials.h"
#include "graphics/sky.h"
#include "graphics/textures.h"
#include "graphics/view.h"
#include "graphics/view_fixture.h"
#include "platform/gpu_backend.h"
#include "test_support/temp_folder.h"
#include "world/world.h"

namespace {

const int Width = 256, Height = 128;
const uint32_t SkyRgb = 0x3C78C8, GroundRgb = 0x285A1E, FogRgb = 0x808080;
const uint32_t Red = 0xFF0000, Blue = 0x0000FF, Yellow = 0xFFFF00;

// One picture of the table. prepare alters the world and the light scheme before the view matrix
// is updated, after draws on top of the dome in both frames, and the colours are compared with the
// pixels read back.
struct SkyCase {
  const char* name;
  const char* png;
  std::function<void(World&, LightScheme&)> prepare;
  std::function<void()> after;  // drawn after the dome
  uint32_t above, below;        // colours just above and below the horizon
  int aboveColumn;              // where "above" is looked for (-1: every column)
};

Texture* HalvesTexture() {
  Texture* t = nullptr;
  EXPECT_EQ(CreateTexture("halves", 64, 64, FMT_A8R8G8B8, &t, 0, 1, 0), 0);
  GpuLockedRect r;
  t->texture->LockRect(0, &r, nullptr, 0);
  // Rows 0 to 31 are opaque red and rows 32 to 63 opaque blue, so a pixel's colour tells which
  // half of the picture it came from.
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) ((uint32_t*)((uint8_t*)r.pBits + y * r.Pitch))[x] = y < 32 ? 0xFFFF0000 : 0xFF0000FF;
  t->texture->UnlockRect(0);
  return t;
}

std::vector<SkyCase> Cases() {
  return {
      {"untextured dome in the sky colour over the ground colour", "sky_disc_plain.png",
       [](World&, LightScheme&) {}, nullptr, SkyRgb, GroundRgb, -1},
      {"haze with scheme flag 2 clears below the horizon to the fog colour", "sky_disc_haze.png",
       [](World&, LightScheme& s) {
         Config::HazeEffect = 1;
         s.Flags = 2;
         SetColour4(&s.FogColour, 0x80, 0x80, 0x80);
       },
       nullptr, SkyRgb, FogRgb, -1},
      {"textured dome: ahead near the horizon is the picture's lower half", "sky_disc_texture.png",
       [](World& w, LightScheme&) { w.SkyMaterial = CreateMaterial(HalvesTexture(), 0, 0, 0, 0, nullptr); }, nullptr,
       Blue, GroundRgb, Width / 2},
      {"turned to the sun half a turn, the upper half", "sky_disc_sun.png",
       [](World& w, LightScheme& s) {
         w.SkyMaterial = CreateMaterial(HalvesTexture(), 0, 0, 0, 0, nullptr);
         s.SunHeading = 3.1415927f;
       },
       nullptr, Red, GroundRgb, Width / 2},
      {"what is drawn later covers the dome, even beyond it", "sky_disc_cover.png", [](World&, LightScheme&) {},
       [] {
         // 1500 m ahead, past the dome's 1000 m, from 50 m to 150 m above the eye.
         Set3DMaterial(nullptr);
         // With culling off, the order of the corners in the two triangles does not matter.
         SetRenderStateCached(RS_CULLMODE, CULL_NONE);
         // The eye is 2 m up, so 50 to 150 m above it means z from 52 to 152. The square spans x
         // -100 to 100 and so covers the middle column, where its colour is looked for.
         int a = Add3DVertex(-100, 1500, 52, 0, 0, 0xFFFFFF00), b = Add3DVertex(100, 1500, 52, 0, 0, 0xFFFFFF00),
             c = Add3DVertex(-100, 1500, 152, 0, 0, 0xFFFFFF00), d = Add3DVertex(100, 1500, 152, 0, 0, 0xFFFFFF00);
         AddBatchTriangle(a, b, c);
         AddBatchTriangle(b, d, c);
         Flush3DBatch();
       },
       Yellow, GroundRgb, Width / 2},
  };
}

uint32_t At(const std::vector<uint8_t>& rgb, int x, int y) {
  // Three bytes a pixel with no padding between rows. The result is packed as 0xRRGGBB to match
  // the colour constants.
  const uint8_t* p = &rgb[(y * Width + x) * 3];
  return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

}  // namespace

TEST(OpenGlSky, DomeAndHorizonBand) {
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_HEADLESS;
  // Asked before a device is made, so a machine without such a context skips the test instead of
  // failing it.
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS)) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  BuildTrigTables();
  for (const SkyCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Config::HazeEffect = 0;
    Config::PlainSky = 0;
    Config::LagPrevent = 1;  // real fences between the frames
    ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
    // The size is set after PreInitialiseD3D and before CreateD3DDevice, so the device is created
    // with these values in place.
    DisplayWidth = Width;
    DisplayHeight = Height;
    ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
    FovFactor = 2.0f;
    SkyWorld sky(1000, 250);
    // Reaches past both the dome at 1000 m and the square drawn at 1500 m.
    sky.world.DrawDistance = 3000;
    CurrentWorld = &sky.world;
    // Eye 2 m up, looking level along +y.
    MainView.Init(FixedVec{0, 0, 2 << 16}, FixedVec{0, -65536, 0}, 65536, 10 << 16, FixedVec{0, 0, 65536});
    // The shifts take the channels apart: 0x3C78C8 gives 0x3C, 0x78 and 0xC8.
    SetColour4(&MainView.SkyHighColour, SkyRgb >> 16, (SkyRgb >> 8) & 255, SkyRgb & 255);
    SetColour4(&MainView.GroundColour, GroundRgb >> 16, (GroundRgb >> 8) & 255, GroundRgb & 255);
    // Runs after the device exists, because some cases create a texture and a material.
    c.prepare(sky.world, sky.scheme);
    UpdateViewMatrix();
    // Two frames: the second waits on the first one's fence.
    std::vector<uint8_t> rgb((size_t)Width * Height * 3);
    for (int frame = 0; frame < 2; frame++) {
      FrameBegun = 0;
      NoRenderFlag = 0;
      DrawSky();
      // A flag still at 0 shows that DrawSky did not switch rendering off for this frame.
      ASSERT_EQ(NoRenderFlag, 0);
      if (c.after) c.after();
      EndFrame();
    }
    // The first frame has no earlier fence to wait for, so two frames make exactly one wait. The
    // device is made anew for each case, which starts the count from zero.
    EXPECT_EQ(D3DDevice->counts.fenceWaits, 1);
    rgb = ReadBackBufferRgb(Width, Height);
    const std::string png = std::string(KIVORA_BINARY_DIR) + "/" + c.png;
    EXPECT_NE(stbi_write_png(png.c_str(), Width, Height, 3, rgb.data(), Width * 3), 0);

    // The last ring lies at the eye's height: the horizon is the middle row.
    // Rows 0..62 show the dome, rows 65.. the clear colour, in every column.
    for (int x = 0; x < Width; x++) {
      // The bottom row and row 65 are the two ends of the cleared band. Rows 63 and 64, on either
      // side of the horizon, are not compared.
      EXPECT_EQ(At(rgb, x, Height - 1), c.below) << "column " << x;
      EXPECT_EQ(At(rgb, x, 65), c.below) << "column " << x;
      if (c.aboveColumn < 0) {
        EXPECT_EQ(At(rgb, x, 62), c.above) << "column " << x;
        EXPECT_EQ(At(rgb, x, 0), c.above) << "column " << x;
      }
    }
    if (c.aboveColumn >= 0) {
      EXPECT_EQ(At(rgb, c.aboveColumn, 56), c.above);
    }
    // Depth writes must be on again after the frame, or whatever is drawn next would leave no
    // depth behind.
    EXPECT_EQ(GetRenderStateCached(RS_ZWRITEENABLE), 1u);
    // sky is local to this pass of the loop, so the global pointer is cleared before the world it
    // names is destroyed.
    CurrentWorld = nullptr;
    Config::HazeEffect = 0;
    EnableFog(0);
    ReleaseD3D();
  }
  Config::LagPrevent = 0;
  GpuBackendChoice = GPU_BACKEND_RECORDING;
}

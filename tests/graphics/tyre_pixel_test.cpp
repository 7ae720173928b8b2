// A tyre drawn through the OpenGL path (headless EGL on Mesa), read back from
// the back buffer and kept as a PNG file in the build tree.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/tyre_fixture.h"
#include "platform/gpu_backend.h"
#include "test_support/temp_folder.h"

namespace {

const int Width = 256, Height = 128;
const uint32_t Background = 0x3C78C8;

struct Rgb {
  int r, g, b;
};

Rgb At(const std::vector<uint8_t>& bgra, int x, int y) {
  const uint8_t* p = &bgra[(y * Width + x) * 4];
  return Rgb{p[2], p[1], p[0]};
}

bool IsBackground(const Rgb& c) {
  return c.r == (int)(Background >> 16) && c.g == (int)((Background >> 8) & 255) && c.b == (int)(Background & 255);
}

}  // namespace

TEST(OpenGlTyre, ATyreSeenFromOutsideCoversItsRingAndLeavesTheHubOpen) {
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_HEADLESS;
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS)) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  BuildTrigTables();
  ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
  DisplayWidth = Width;
  DisplayHeight = Height;
  ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
  FovFactor = 2.0f;  // 128 pixels per unit of offset at unit depth
  const uint32_t savedColour = TyreProfileColour;
  TyreProfileColour = 0xFFC83214;  // red rubber, to tell it from the rim
  {
    TyreRig rig;
    rig.SetGround(1.5f, -1.0f);
    rig.rotation = Matrix3{{0, 1, 0, 0, 0, 1, -1, 0, 0}};  // the axle points at the camera
    BeginFrame();
    ClearScreen(0xFF000000 | Background, 1, 1);
    rig.wheel.DrawTyre(rig.car, rig.rotation, Vec3{0, 0, 1.5f}, 0.0f, rig.axle, 1, 1, 0, 0);
    EndFrame();
  }
  TyreProfileColour = savedColour;
  GpuSurface* back = nullptr;
  ASSERT_EQ(D3DDevice->GetBackBuffer(0, 0, &back), GPU_OK);
  std::vector<uint8_t> bgra((size_t)Width * Height * 4);
  D3DDevice->ReadSurface(back, bgra.data(), Width * 4);
  back->Release();
  std::vector<uint8_t> rgb((size_t)Width * Height * 3);
  for (int i = 0; i < Width * Height; i++) {
    rgb[i * 3] = bgra[i * 4 + 2];
    rgb[i * 3 + 1] = bgra[i * 4 + 1];
    rgb[i * 3 + 2] = bgra[i * 4];
  }
  const std::string png = std::string(KIVORA_BINARY_DIR) + "/tyre_side.png";
  EXPECT_NE(stbi_write_png(png.c_str(), Width, Height, 3, rgb.data(), Width * 3), 0);

  // The outer sidewall lies 1.4 m away: the rubber spans radii 0.215..0.3 m,
  // 20 to 27 pixels from the centre; the rim face lies just inside it.
  const int cx = Width / 2, cy = Height / 2;
  EXPECT_TRUE(IsBackground(At(bgra, cx, cy))) << "the hub is open";
  EXPECT_TRUE(IsBackground(At(bgra, cx + 40, cy)));
  EXPECT_TRUE(IsBackground(At(bgra, cx, cy - 40)));
  int rubber = 0;
  for (const auto& p : {std::pair{cx + 24, cy}, {cx - 24, cy}, {cx, cy + 24}, {cx, cy - 24}}) {
    const Rgb c = At(bgra, p.first, p.second);
    EXPECT_FALSE(IsBackground(c)) << p.first << "," << p.second;
    if (c.r > c.g && c.r > c.b) rubber++;
  }
  EXPECT_EQ(rubber, 4) << "the sidewall is the rubber's colour all round";
  // Covered pixels: about the area of the ring between the rim face and the tread.
  int covered = 0;
  for (int y = 0; y < Height; y++)
    for (int x = 0; x < Width; x++) covered += !IsBackground(At(bgra, x, y));
  EXPECT_GT(covered, 900);
  EXPECT_LT(covered, 2600);
  ReleaseD3D();
  GpuBackendChoice = GPU_BACKEND_RECORDING;
}

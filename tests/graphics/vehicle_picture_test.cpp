// Each generated vehicle object drawn lit through the OpenGL path (headless
// EGL) from a fixed camera ahead, to the right and above it; the pictures are
// kept as PNG files in the build tree.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/model_build.h"
#include "graphics/model_mesh.h"
#include "graphics/object_file.h"
#include "graphics/render_states.h"
#include "graphics/shared_textures.h"
#include "graphics/view.h"
#include "platform/gpu_backend.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"

namespace {

// The device is made at this size and the pixel helpers below index with it directly, so the two
// have to agree.
const int Width = 320, Height = 240;
// Red, green and blue packed the way At returns them, without alpha; the clear adds 0xFF000000 on
// top.
const uint32_t Background = 0x203040;
// Each name gives both the object path, such as data\veh\PD.vob, and the picture name,
// vehicle_PD.png.
const char* const Families[12] = {"PD", "VN", "KM", "TQ", "JW", "BY", "NE", "HO", "GU", "CA", "F8", "F1"};

// Rows follow each other without padding, so pixel (2, 1) starts at byte (1 * 320 + 2) * 3 = 966.
// There is no range check; callers must stay inside the picture.
uint32_t At(const std::vector<uint8_t>& rgb, int x, int y) {
  const uint8_t* p = &rgb[((size_t)y * Width + x) * 3];
  return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

// Pixels of a rectangle that are not the background.
int Covered(const std::vector<uint8_t>& rgb, int x0, int y0, int x1, int y1) {
  // The right and bottom edges are left out, so a rectangle from 0 to 16 is 16 pixels wide.
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += At(rgb, x, y) != Background;
  return n;
}

// Without a back buffer the picture comes back all zero. Black is not the background colour, so
// the corner checks then fail as well.
std::vector<uint8_t> ReadBackBuffer() {
  std::vector<uint8_t> rgb((size_t)Width * Height * 3);
  GpuSurface* back = nullptr;
  EXPECT_EQ(D3DDevice->GetBackBuffer(0, 0, &back), GPU_OK);
  if (!back) return rgb;
  std::vector<uint8_t> bgra((size_t)Width * Height * 4);
  D3DDevice->ReadSurface(back, bgra.data(), Width * 4);
  back->Release();
  for (int i = 0; i < Width * Height; ++i) {
    // The surface holds blue first and the PNG writer wants red first, so bytes 0 and 2 change
    // places.
    rgb[(size_t)i * 3] = bgra[(size_t)i * 4 + 2];
    rgb[(size_t)i * 3 + 1] = bgra[(size_t)i * 4 + 1];
    rgb[(size_t)i * 3 + 2] = bgra[(size_t)i * 4];
  }
  return rgb;
}

}  // namespace

TEST(VehiclePicture, EachVehicleObjectDrawnLit) {
  const std::string game = KIVORA_GAME_DIR;
  TempProgramFolder folder;  // brings the old folder back afterwards
  SetProgramFolder(game);
  GpuBackendChoice = GPU_BACKEND_HEADLESS;
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS)) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  BuildTrigTables();
  // The sun settings are globals that outlive this test, so they are put back after the loop.
  const Colour4 oldSun = Config::SunColour;
  const float oldIntensity = Config::SunIntensity;
  SetColour4(&Config::SunColour, 255, 250, 235);
  Config::SunIntensity = 0.8f;
  strcpy(CurrentCarCode, "PDA");
  for (const char* family : Families) {
    SCOPED_TRACE(family);
    ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
    DisplayWidth = Width;
    DisplayHeight = Height;
    ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
    SetUpSharedTextures();
    char path[64];
    snprintf(path, sizeof path, "data\\veh\\%s.vob", family);
    EObject o;
    EObject::Clear(&o);
    ASSERT_EQ(LoadModelFile(&o, nullptr, path, 1), 1) << path;
    ModelMesh node;
    node.Reset();
    ResolveModelMaterials(&o, 0, 1, 0, 0xffffffffu);
    BuildModelMesh(&o, &node, nullptr, nullptr, 0, 1, 0, nullptr, nullptr, 0x10000, 0x10000, 0xffffffffu, 0);
    // An almost empty mesh stops here, before it can show up as a puzzling picture failure.
    ASSERT_GT(node.TriangleCount, 100);
    FixedVec centre;
    int32_t radius;
    ComputeModelBounds(&o, &centre, &radius);

    // The eye ahead, to the right and above the car, looking at its centre
    // from 3.2 radii; the sun high behind the eye on the left.
    const double ax = 0.55, ay = 0.7, az = 0.35, len = std::sqrt(ax * ax + ay * ay + az * az);
    // The radius is 16.16, so the division gives plain units: a radius of 2.5 puts the eye 8 units
    // away. The eye position below multiplies by 65536 again to return to fixed point.
    const double d = 3.2 * radius / 65536.0;
    // A unit vector from the car to the eye, not the line of sight: Init expects the direction
    // that points back at the eye.
    const FixedVec towardsEye{RoundToInt(ax / len * 65536), RoundToInt(ay / len * 65536),
                              RoundToInt(az / len * 65536)};
    const FixedVec eye{centre.x + RoundToInt(ax / len * d * 65536), centre.y + RoundToInt(ay / len * d * 65536),
                       centre.z + RoundToInt(az / len * d * 65536)};
    FovFactor = 1.0f;
    MainView.Init(eye, towardsEye, 65536, 10 << 16, FixedVec{-20000, 40000, 50000});
    // Init clears the ground colour, so the colours are set after it, and before
    // UpdateLightColours works out the ambient light from them.
    SetColour4(&MainView.SkyHighColour, 150, 170, 200);
    SetColour4(&MainView.GroundColour, 60, 60, 55);
    MainView.UpdateLightColours();
    UpdateViewMatrix();

    BeginFrame();
    ClearScreen(0xFF000000u | Background, 1, 1);
    SetRenderStateCached(RS_ZENABLE, 1);
    SetRenderStateCached(RS_ZWRITEENABLE, 1);
    node.Draw(1, &CameraMatrix, nullptr);
    EndFrame();
    const std::vector<uint8_t> rgb = ReadBackBuffer();
    const std::string png = std::string(KIVORA_BINARY_DIR) + "/vehicle_" + family + ".png";
    EXPECT_NE(stbi_write_png(png.c_str(), Width, Height, 3, rgb.data(), Width * 3), 0) << png;

    // The car covers the middle of the picture; the corners stay background.
    EXPECT_NE(At(rgb, Width / 2, Height / 2), Background);
    // Half sizes of a box round the centre: 16 by 12 gives 32 x 24 = 768 pixels, of which at least
    // 537 must be car.
    const int bw = Width / 20, bh = Height / 20;
    EXPECT_GE(Covered(rgb, Width / 2 - bw, Height / 2 - bh, Width / 2 + bw, Height / 2 + bh), 4 * bw * bh * 7 / 10);
    EXPECT_GT(Covered(rgb, 0, 0, Width, Height), Width * Height / 20);  // single-seaters are slim
    for (int corner = 0; corner < 4; ++corner) {
      // Bit 0 of the corner picks the right side and bit 1 the bottom, so corner 3 starts at (304,
      // 224).
      const int x0 = corner & 1 ? Width - 16 : 0, y0 = corner & 2 ? Height - 16 : 0;
      EXPECT_EQ(Covered(rgb, x0, y0, x0 + 16, y0 + 16), 0) << "corner " << corner;
    }
    // Lit, not flat: the faces turned to the light are brighter than the others.
    std::set<uint32_t> shades;
    // Both start at the opposite end of the 0 to 765 range of the sums, so the first car pixel
    // replaces them.
    int brightest = 0, darkest = 255 * 3;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const uint32_t c = At(rgb, x, y);
        if (c == Background) continue;
        shades.insert(c);
        const int sum = (int)(c >> 16) + (int)((c >> 8) & 255) + (int)(c & 255);
        if (sum > brightest) brightest = sum;
        if (sum < darkest) darkest = sum;
      }
    EXPECT_GT(shades.size(), 50u);
    EXPECT_GT(brightest - darkest, 150);
    EXPECT_GT(brightest, 250);

    ObjectNode::FreeTree(&node);
    EObject::Free(&o);
    ReleaseD3D();
  }
  Config::SunColour = oldSun;
  Config::SunIntensity = oldIntensity;
  GpuBackendChoice = GPU_BACKEND_RECORDING;
}

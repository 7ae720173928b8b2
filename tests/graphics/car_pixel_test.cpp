// A car of every family drawn through the OpenGL path (headless EGL) at
// three distances, one per detail level, with its driver; each picture is
// kept as a PNG file in the build tree, and its body and its four wheels must
// show where the camera puts them.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "back_buffer.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/car_draw_fixture.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/helmet.h"
#include "graphics/human_pose.h"
#include "graphics/human_system.h"
#include "graphics/render_states.h"
#include "graphics/shared_textures.h"
#include "platform/gpu_backend.h"
#include "platform/gpu_types.h"
#include "test_support/temp_folder.h"

namespace {

const int Width = 480, Height = 360;
const uint32_t Background = 0x3C78C8;

uint32_t At(const std::vector<uint8_t>& rgb, int x, int y) {
  const uint8_t* p = &rgb[((size_t)y * Width + x) * 3];
  return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

int Covered(const std::vector<uint8_t>& rgb, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(Height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(Width, x1); ++x) n += At(rgb, x, y) != Background;
  return n;
}

// The pixel the camera puts a world point (metres) at; false when off screen.
bool Project(const Vec3& p, int* x, int* y) {
  float sx, sy;
  if (!ProjectToScreen(FixedVec{FloatToFixed(p.x), FloatToFixed(p.y), FloatToFixed(p.z)}, &sx, &sy)) return false;
  *x = (int)std::lround((sx + 1) * 0.5f * Width);
  *y = (int)std::lround((sy + 1) * 0.5f * Height);
  return *x >= 0 && *x < Width && *y >= 0 && *y < Height;
}

// The first car of the family in the table.
int CarOfFamily(const char* family) {
  for (int i = 0; i < CAR_COUNT; ++i)
    if (strcmp(CarTable[i].Family, family) == 0) return i;
  return -1;
}

}  // namespace

TEST(OpenGlCar, EachFamilyAtThreeDistancesShowsItsBodyAndWheelsWhereTheCameraPutsThem) {
  TempProgramFolder folder;
  const int opened = OpenHeadlessDevice(Width, Height);
  if (opened < 0) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  ASSERT_EQ(opened, 1);
  {
    GameVehicleObjects objects;
    SetUpSharedTextures();
    ASSERT_EQ(HumanSystem::Load(nullptr), 1);
    LoadHelmet();
    LodFactor = 3.0f;
    for (const char* family : FamilyTable) {
      const int index = CarOfFamily(family);
      ASSERT_GE(index, 0) << family;
      SCOPED_TRACE(CarTable[index].Name);
      std::unique_ptr<Car> car = PlacedCar(index);
      ASSERT_TRUE(car);
      ASSERT_NE(car->DriverPose, nullptr);
      EXPECT_GT(car->DriverPose->KeyCount, 0);
      const EObject& model = *car->Model;
      const int levels = std::min<int>(model.LevelCount, 3);
      for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE(level);
        // Well inside the level's band of detail distances. The user detail
        // factor of 3 and the field of view of 1 (which halves the detail
        // distance) keep the far levels' wheels a few pixels wide.
        const float nearEnd = level ? FixedToFloatValue(model.LevelDistance[level - 1]) : 0.0f;
        const float farEnd = FixedToFloatValue(model.LevelDistance[level]);
        const float detail = level ? nearEnd + 0.4f * (farEnd - nearEnd) : 0.8f * farEnd;
        const float fov = 1.0f, metres = detail / (0.5f * fov * LodFactor);
        const Vec3 target{0.0f, 0.0f, FixedToFloatValue(car->Position.z)};
        const Vec3 eye{target.x + 0.75f * metres, target.y + 0.55f * metres, target.z + 0.37f * metres};
        LookAt(eye, target, fov);
        BeginFrame();
        ClearScreen(0xFF000000u | Background, 1, 1);
        SetRenderStateCached(RS_ZENABLE, 1);
        SetRenderStateCached(RS_ZWRITEENABLE, 1);
        CarDraw.Cost = 0;
        car->DrawCar(3);
        Flush3DBatch();
        if (car->BodyElement != -1) car->DrawCarBody(1);
        EndFrame();
        // The cost is weighed by the distance without the user's factor.
        EXPECT_EQ(CarDraw.Cost, CarLevelCost(ChooseCarLevel(&model, FloatToFixed(metres * 0.5f * fov))));
        const std::vector<uint8_t> rgb = ReadBackBufferRgb(Width, Height);
        const std::string png = std::string(KIVORA_BINARY_DIR) + "/car_" + family + "_level" +
                                std::to_string(level) + ".png";
        EXPECT_NE(stbi_write_png(png.c_str(), Width, Height, 3, rgb.data(), Width * 3), 0) << png;

        // The corners stay the background; every wheel shows round its centre
        // (the wheels are left out at the last level, where the body stands for them).
        for (int corner = 0; corner < 4; ++corner) {
          const int x0 = corner & 1 ? Width - 12 : 0, y0 = corner & 2 ? Height - 12 : 0;
          EXPECT_EQ(Covered(rgb, x0, y0, x0 + 12, y0 + 12), 0) << "corner " << corner;
        }
        // The body shows round its centre of mass at every level (single-seaters are slim).
        int cx, cy;
        const Vec3 c = car->CentreOfMass;
        ASSERT_TRUE(Project(Vec3{c.x, c.y, FixedToFloatValue(car->Position.z) + c.z}, &cx, &cy));
        EXPECT_GE(Covered(rgb, cx - 2, cy - 2, cx + 3, cy + 3), 5) << "the body at " << cx << "," << cy;
        if (level == model.LevelCount - 1) continue;
        for (int i = 0; i < car->WheelCount; ++i) {
          const float* m = car->Wheels[i].DrawMatrix;
          int x, y;
          ASSERT_TRUE(Project(Vec3{m[12], m[13], m[14]}, &x, &y)) << "wheel " << i;
          // The tyre's top, to size the box that its ring must show in.
          int tx, ty;
          const float radius = TyreRadiusOf(car->Axles[car->Wheels[i].AxleIndex != 0]);
          ASSERT_TRUE(Project(Vec3{m[12], m[13], m[14] + radius}, &tx, &ty));
          const int r = std::max(2, (int)std::lround(std::hypot(tx - x, ty - y)));
          const int box = (2 * r + 1) * (2 * r + 1);
          EXPECT_GE(Covered(rgb, x - r, y - r, x + r + 1, y + r + 1), std::max(4, box / 8))
              << "wheel " << i << " at " << x << "," << y << " radius " << r;
        }
      }
    }
    LodFactor = 1.0f;
    FreeHelmet();
    HumanSystem::Free();
  }
  ReleaseD3D();
  GpuBackendChoice = GPU_BACKEND_RECORDING;
}

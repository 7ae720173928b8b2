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
#include "frame/card_config.h"
#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/car_draw_fixture.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/path_light_fixture.h"
#include "graphics/helmet.h"
#include "graphics/human_pose.h"
#include "graphics/human_system.h"
#include "graphics/render_states.h"
#include "graphics/shared_textures.h"
#include "graphics/vertex_lighting.h"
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

// The car in the external view, on the model path (drawn on the processor)
// or on the run-time meshes, as the picture it leaves.
std::vector<uint8_t> DrawOnPath(Car& car, int meshes) {
  CardConfig::SceneDrawFlag = meshes ? 0 : 2;
  BeginFrame();
  ClearScreen(0xFF000000u | Background, 1, 1);
  SetRenderStateCached(RS_ZENABLE, 1);
  SetRenderStateCached(RS_ZWRITEENABLE, 1);
  car.DrawCar(3);
  Flush3DBatch();
  if (car.BodyElement != -1) car.DrawCarBody(1);
  EndFrame();
  CardConfig::SceneDrawFlag = 0;
  return ReadBackBufferRgb(Width, Height);
}

// The colour balance of a picture: the mean red, green and blue shares of
// r + g + b over the pixels that it and the other picture cover and that are
// lit enough in both to carry a hue. Returns how many pixels that is.
int ColourBalance(const std::vector<uint8_t>& picture, const std::vector<uint8_t>& other, float balance[3]) {
  double sum[3] = {};
  int n = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      if (At(picture, x, y) == Background || At(other, x, y) == Background) continue;
      const uint8_t* p = &picture[((size_t)y * Width + x) * 3];
      const uint8_t* q = &other[((size_t)y * Width + x) * 3];
      const int total = p[0] + p[1] + p[2];
      if (total < 60 || q[0] + q[1] + q[2] < 60) continue;
      for (int k = 0; k < 3; ++k) sum[k] += (double)p[k] / total;
      ++n;
    }
  for (int k = 0; k < 3; ++k) balance[k] = n ? (float)(sum[k] / n) : 0.0f;
  return n;
}

}  // namespace

// A headless OpenGL device of the picture size in a temporary program folder.
class OpenGlCar : public testing::Test {
 protected:
  void SetUp() override {
    const int opened = OpenHeadlessDevice(Width, Height);
    if (opened < 0) GTEST_SKIP() << "no headless OpenGL 3.3 context";
    ASSERT_EQ(opened, 1);
  }
  void TearDown() override {
    ReleaseD3D();
    GpuBackendChoice = GPU_BACKEND_RECORDING;
  }
  TempProgramFolder folder_;
};

TEST_F(OpenGlCar, EachFamilyAtThreeDistancesShowsItsBodyAndWheelsWhereTheCameraPutsThem) {
  {
    GameVehicleObjects objects;
    SetUpSharedTextures();
    ASSERT_EQ(HumanSystem::Load(nullptr), 1);
    LoadHelmet();
    LodDistanceScale = 3.0f;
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
        const float fov = 1.0f, metres = detail / (0.5f * fov * LodDistanceScale);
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
    LodDistanceScale = 1.0f;
    FreeHelmet();
    HumanSystem::Free();
  }
}

// The blue saloon lit by the car's projected light on the run-time meshes
// keeps the colour balance of the model drawn on the processor, on the first
// device and on one made after the first was released (whose shaders are
// gone with it).
TEST_F(OpenGlCar, TheMeshesLightTheBodyInTheModelsColoursOnEveryDevice) {
  GameVehicleObjects objects;
  const float shine = Config::CarShine;
  Config::CarShine = 1.0f;
  for (int device = 0; device < 2; ++device) {
    SCOPED_TRACE(device);
    if (device) {
      ReleaseD3D();
      ASSERT_EQ(OpenHeadlessDevice(Width, Height), 1);
    }
    {
      SetUpSharedTextures();
      std::unique_ptr<Car> car = PlacedCar(CarOfFamily("VN"));
      ASSERT_TRUE(car);
      const float z = FixedToFloatValue(car->Position.z);
      LookAt(Vec3{4.0f, 3.0f, z + 2.0f}, Vec3{0.0f, 0.0f, z});
      const std::vector<uint8_t> model = DrawOnPath(*car, 0), mesh = DrawOnPath(*car, 1);
      if (device == 1) {
        const std::string png = std::string(KIVORA_BINARY_DIR) + "/car_VN_meshes.png";
        EXPECT_NE(stbi_write_png(png.c_str(), Width, Height, 3, mesh.data(), Width * 3), 0) << png;
      }
      float a[3], b[3];
      EXPECT_GT(ColourBalance(model, mesh, a), 5000);
      ColourBalance(mesh, model, b);
      EXPECT_LT(a[0], 0.2f) << "the model path shows a blue car";
      EXPECT_NEAR(b[0], a[0], 0.03f) << "red share";
      EXPECT_NEAR(b[1], a[1], 0.03f) << "green share";
    }
  }
  Config::CarShine = shine;
}

// A white coupe drawn on the processor under the light image at its place on
// the path: the image's sun colour lights the faces towards the light, its sky
// colour is the ambient of the body, and the view's light is back after the car.
TEST_F(OpenGlCar, TheLightImageAtTheCarGivesTheModelItsSunAndAmbientColours) {
  {
    GameVehicleObjects objects;
    SetUpSharedTextures();
    std::unique_ptr<Car> car = PlacedCar(CarOfFamily("GU"));
    ASSERT_TRUE(car);
    PathLightRig rig;
    rig.Follow(*car);
    car->Follower->Node = 0;
    const float z = FixedToFloatValue(car->Position.z);
    LookAt(Vec3{4.0f, 3.0f, z + 2.0f}, Vec3{0.0f, 0.0f, z});
    const ViewLightSet viewLights = CurrentLights;
    struct Case {
      const char* what;
      uint8_t sun[3], sky[3];
      int channel;  // the one that must carry the colour
    };
    const Case cases[] = {
        {"a red sun under a black sky", {200, 0, 0}, {0, 0, 0}, 0},
        {"a green sky without sun", {0, 0, 0}, {0, 110, 0}, 1},
        {"a blue sky without sun", {0, 0, 0}, {0, 0, 110}, 2},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      rig.SetAll(c.sun, c.sky, 128);
      const std::vector<uint8_t> picture = DrawOnPath(*car, 0);
      float balance[3];
      EXPECT_GT(ColourBalance(picture, picture, balance), 2000);
      EXPECT_GT(balance[c.channel], 0.8f);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(CurrentLights.LightColour[k], viewLights.LightColour[k]);
        EXPECT_EQ(CurrentView->LightColour[k], viewLights.LightColour[k]);
        EXPECT_EQ(CurrentLights.AmbientBase[k], viewLights.AmbientBase[k]);
        EXPECT_EQ(CurrentLights.AmbientRange[k], viewLights.AmbientRange[k]);
      }
    }
  }
}

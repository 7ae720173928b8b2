// The camera: its matrix, projections to the screen, the Direct3D view and
// projection that go with it, and the side planes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "graphics/draw_batches.h"
#include "graphics/transforms.h"
#include "graphics/vertex_lighting.h"
#include "graphics/view.h"
#include "graphics/view_fixture.h"
#include "screens/garage_view.h"
#include "ui/soft_fill.h"
#include "world/world.h"

namespace {

const int32_t M = 65536;

FixedVec Unit(double x, double y, double z) {
  FixedVec v = Metres(x, y, z);
  GetNormalisedFixedVec(v, v);
  return v;
}

class ViewTest : public CameraDeviceTest {
 protected:
  void SetUp() override {
    CameraDeviceTest::SetUp();
    FovFactor = 2.0f;  // 90 degrees across
    GarageViewLift = 0;
    CurrentWorld = nullptr;
    // Eye 2 m up looking level along +y (Direction points back at the eye).
    MainView.Init(Metres(0, 0, 2), FixedVec{0, -M, 0}, M, 10 * M, Metres(0.5, -1, 2));
  }
  void TearDown() override {
    CurrentWorld = nullptr;
    GarageViewLift = 0;
    RecordingDeviceTest::TearDown();
  }
};

// Screen units of a world point through the Direct3D view and projection.
void ThroughDeviceMatrices(const FixedVec& p, float* x, float* y) {
  float in[4] = {FixedToFloatValue(p.x), FixedToFloatValue(p.y), FixedToFloatValue(p.z), 1.0f}, v[4], c[4];
  for (int j = 0; j < 4; j++) {
    v[j] = 0;
    for (int i = 0; i < 4; i++) v[j] += in[i] * ViewMatrix.m[i][j];
  }
  for (int j = 0; j < 4; j++) {
    c[j] = 0;
    for (int i = 0; i < 4; i++) c[j] += v[i] * ProjectionMatrix.m[i][j];
  }
  *x = c[0] / c[3];
  *y = -c[1] / c[3];
}

TEST_F(ViewTest, InitSetsTheStartValuesAndMakesTheViewCurrent) {
  View other{};
  other.GroundColour = Colour4{1, 2, 3, 0};
  other.Init(Metres(10, 10, 3), Unit(10, 10, 5), M, 10 * M, FixedVec{32768, -M, 2 * M});
  EXPECT_EQ(CurrentView, &other);
  EXPECT_EQ(other.GroundColour.R, 0);  // cleared
  FixedVec light;
  GetNormalisedFixedVec(FixedVec{32768, -M, 2 * M}, light);
  EXPECT_EQ(other.WorldLightDirection.x, light.x);
  EXPECT_EQ(other.WorldLightDirection.z, light.z);
  EXPECT_EQ(other.Heading, 0xE800);
  EXPECT_EQ(other.Pitch, 0x0C00);
  EXPECT_EQ(other.SunColour.R + other.SunColour.G + other.SunColour.B, 3 * 255);
  EXPECT_EQ(other.LightColour[2], 255);
  EXPECT_EQ(other.Floats[2], 1.0f);
  EXPECT_EQ(other.SchemeDistance, 400 * M);
  EXPECT_EQ(other.DistanceFactor, 10 * M);
  CurrentView = &MainView;
}

TEST_F(ViewTest, KnownPointsProjectToKnownPlaces) {
  UpdateViewMatrix();
  struct Case {
    const char* name;
    FixedVec point;
    int result;
    float x, y;
  } cases[] = {
      {"straight ahead", Metres(0, 10, 2), 1, 0.0f, 0.0f},
      {"half way to the right edge", Metres(5, 10, 2), 1, 0.5f, 0.0f},
      {"above the axis is up the screen", Metres(0, 10, 4.5), 1, 0.0f, -0.25f * 800 / 600},
      {"the right edge itself is off", Metres(10, 10, 2), 0, 1.0f, 0.0f},
      {"the left edge is on", Metres(-10, 10, 2), 1, -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float x = 9, y = 9;
    EXPECT_EQ(ProjectToScreen(c.point, &x, &y), c.result);
    EXPECT_NEAR(x, c.x, 1e-4);
    EXPECT_NEAR(y, c.y, 1e-4);
  }
  float x = 9, y = 9;
  EXPECT_EQ(ProjectToScreen(Metres(0, 0.2, 2), &x, &y), 0) << "0.2 m ahead is too near";
  EXPECT_EQ(ProjectToScreen(Metres(0, -10, 2), &x, &y), 0) << "behind the eye";
  EXPECT_EQ(x, 9.0f);
}

// The device's matrices must put every point where ProjectToScreen does,
// whatever the eye, its direction and its roll.
TEST_F(ViewTest, DeviceTransformsAgreeWithTheCameraMatrix) {
  struct Case {
    FixedVec eye, direction;
    int32_t roll;
  } cases[] = {
      {Metres(0, 0, 2), FixedVec{0, -M, 0}, 0},
      {Metres(120.5, -40, 7), Unit(-3, 2, 1), 0},
      {Metres(-300, 800, 30), Unit(1, 1, 0.8), 0x1800},
      {Metres(5, 5, 1), Unit(0.2, -1, -0.3), -0x0900},
  };
  for (const Case& c : cases) {
    MainView.Position = c.eye;
    MainView.Direction = c.direction;
    MainView.Roll = c.roll;
    UpdateViewMatrix();
    Vec3 r, f, u;
    GetViewAxes(&r, &f, &u);
    for (float a : {0.0f, 0.3f, -0.4f})
      for (float b : {0.0f, 0.2f, -0.25f}) {
        const float d = 25.0f;
        FixedVec p{c.eye.x + RoundToInt((f.x * d + r.x * a * d + u.x * b * d) * M),
                   c.eye.y + RoundToInt((f.y * d + r.y * a * d + u.y * b * d) * M),
                   c.eye.z + RoundToInt((f.z * d + r.z * a * d + u.z * b * d) * M)};
        float x, y, dx, dy;
        ASSERT_EQ(ProjectToScreen(p, &x, &y), 1);
        ThroughDeviceMatrices(p, &dx, &dy);
        EXPECT_NEAR(x, dx, 2e-3);
        EXPECT_NEAR(y, dy, 2e-3);
        if (c.roll == 0) {
          EXPECT_NEAR(x, a, 2e-3);  // without roll the screen axes are the view axes
          EXPECT_NEAR(y, -b * 800 / 600, 2e-3);
        }
      }
  }
}

TEST_F(ViewTest, HorizonRowAndVerticalViewsKeepThePreviousCamera) {
  // 45 degrees down: the horizon is one focal length above the centre.
  MainView.Direction = Unit(0, -1, 1);
  UpdateViewMatrix();
  EXPECT_EQ(MainView.FocalPixels, 400);
  EXPECT_NEAR(MainView.HorizonY, 300 - 400, 1);
  const FixedTransform before = CameraMatrix;
  const int32_t horizon = MainView.HorizonY;
  for (FixedVec vertical : {FixedVec{0, 0, M}, FixedVec{0, 0, -M}, FixedVec{0, 0, 0}}) {
    MainView.Direction = vertical;
    MainView.Position = Metres(1, 2, 3);
    UpdateViewMatrix();
    for (int i = 0; i < 9; i++) EXPECT_EQ(CameraMatrix.Matrix.m[i], before.Matrix.m[i]);
    EXPECT_EQ(MainView.HorizonY, horizon);
    float x, y;
    EXPECT_EQ(ProjectToScreen(Metres(1, 12, -7), &x, &y), 1) << "still looking the old way from the new place";
    EXPECT_NEAR(x, 0.0f, 1e-3);
  }
  // A direction a hair off vertical divides by its tiny horizontal length but
  // must not divide by zero in the horizon.
  MainView.Direction = FixedVec{1, 0, M};
  UpdateViewMatrix();
  EXPECT_EQ(MainView.HorizonY, horizon);
}

TEST_F(ViewTest, SetupViewFactorsPlanesAndProjection) {
  UpdateViewMatrix();
  SetupView(100, 50, 500, 350, 300, 200);
  EXPECT_EQ(MainView.WidthFactor, 2 * M);
  EXPECT_EQ(MainView.HeightFactor, 2 * M * 300 / 400);
  EXPECT_EQ(MainView.FocalPixels, 200);
  EXPECT_FLOAT_EQ(MainView.HalfWidthFactor, 1.0f);
  EXPECT_EQ(CurrentViewport.X, 100u);
  EXPECT_EQ(CurrentViewport.Y, 50u);
  EXPECT_EQ(CurrentViewport.Width, 400u);
  EXPECT_EQ(SoftClipTop, 50);
  EXPECT_EQ(SoftClipBottom, 350);
  EXPECT_EQ(SoftFillClip.Right, 500 * 4 - 4);
  EXPECT_EQ(SoftFillClip.Focal, 800);
  // Side planes at 45 degrees across, atan(0.75) up and down.
  EXPECT_NEAR(ClipPlanes[0].x, 46341, 2);
  EXPECT_NEAR(ClipPlanes[0].z, 46341, 2);
  EXPECT_NEAR(ClipPlanes[1].x, -46341, 2);
  EXPECT_NEAR(ClipPlanes[2].y, RoundToInt(M / std::sqrt(1 + 0.5625)), 2);
  EXPECT_NEAR(ClipPlanes[3].z, RoundToInt(0.75 * M / std::sqrt(1 + 0.5625)), 2);
  EXPECT_FLOAT_EQ(ProjectionNear, 0.125f);
  EXPECT_FLOAT_EQ(ProjectionFar, 8192.0f);
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[0][0], 1.0f);
  World world;
  world.DrawDistance = 1500;
  CurrentWorld = &world;
  SetFullScreenView();
  EXPECT_FLOAT_EQ(ProjectionFar, 1564.0f);
  // Light and world up in camera axes (x right, y up, z ahead).
  EXPECT_EQ(MainView.AmbientDirection.y, M);
  EXPECT_FLOAT_EQ(AmbientDirectionFloat.y, 1.0f);
  EXPECT_EQ(MainView.LightDirection.z, MainView.WorldLightDirection.y);
  // The vertex lighting gets the same directions.
  EXPECT_EQ(CurrentLights.LightDirection.z, MainView.LightDirection.z);
  EXPECT_EQ(CurrentLights.LightDirection.x, MainView.LightDirection.x);
  EXPECT_EQ(CurrentLights.AmbientDirection.y, M);
}

TEST_F(ViewTest, GarageLiftMakesAnOrthographicView) {
  GarageViewLift = 6 * M;
  SetFullScreenView();
  const float w = 0.7853975f * 6, h = w * 600 / 800;
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[0][0], 2 / w);
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[1][1], 2 / h);
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[2][2], 1 / 1024.0f);
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[3][2], 0.0f);
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[3][3], 1.0f);
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[2][3], 0.0f);
  // The eye sits 128 m back along the view: a point at the eye is 128 m deep.
  float in[3] = {0, 0, 2}, depth = ViewMatrix.m[3][2];
  for (int i = 0; i < 3; i++) depth += in[i] * ViewMatrix.m[i][2];
  EXPECT_FLOAT_EQ(depth, 128.0f);
}

TEST_F(ViewTest, LightColoursFromTheSun) {
  SetColour4(&Config::SunColour, 200, 100, 0);
  Config::SunIntensity = 1.5f;
  SetColour4(&MainView.GroundColour, 100, 220, 10);
  SetColour4(&MainView.SkyHighColour, 150, 40, 250);
  MainView.UpdateLightColours();
  EXPECT_EQ(MainView.LightColour[0], 300);
  EXPECT_EQ(MainView.LightColour[1], 150);
  EXPECT_EQ(MainView.LightColour[2], 0);
  EXPECT_EQ(MainView.SkyColour[2], 250);
  EXPECT_EQ(AmbientBase[0], 127);
  EXPECT_EQ(AmbientBase[1], 255);  // 280 is held at 255
  EXPECT_EQ(AmbientBase[2], 12);
  EXPECT_EQ(AmbientRange[0], 63);
  EXPECT_EQ(AmbientRange[1], -229);
  EXPECT_EQ(AmbientRange[2], 306);
  // ... and the vertex lighting lights with them.
  EXPECT_EQ(CurrentLights.LightColour[0], 300);
  EXPECT_EQ(CurrentLights.AmbientBase[2], 12);
  EXPECT_EQ(CurrentLights.AmbientRange[1], -229);
}

}  // namespace

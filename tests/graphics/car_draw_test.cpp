// Car drawing on the recording backend: the level of detail and its cost,
// the wheel detail switch, the cockpit view, culling, shadows and the
// preview camera.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/car_draw_fixture.h"
#include "graphics/draw_batches.h"
#include "graphics/lights.h"
#include "graphics/shared_textures.h"
#include "graphics/view_fixture.h"
#include "net/online_session.h"
#include "platform/gpu_device.h"
#include "world/world.h"

namespace {

class CarDrawTest : public CarSceneTest {
 protected:
  // The camera d metres behind the car's origin at its height; fov 2 keeps d unscaled.
  void CameraBehind(float d) {
    const float z = FixedToFloatValue(car_->Position.z);
    LookAt(Vec3{0, -d, z}, Vec3{0, 0, z}, 2.0f);
  }
  float LevelMetres(int i) const { return FixedToFloatValue(car_->Model->LevelDistance[i]); }
};

TEST_F(CarDrawTest, LevelAndCostComeFromTheDistanceAndTheUserDetailFactor) {
  ASSERT_GE(car_->Model->LevelCount, 3);
  const int last = car_->Model->LevelCount - 1;
  struct Case {
    float metres;  // camera distance
    float lodFactor;
    int cost;
    bool drawn;
  };
  const Case cases[] = {
      {LevelMetres(0) * 0.5f, 1.0f, 4, true},    // level 0
      {LevelMetres(0) * 0.5f, 1000.0f, 4, false},  // detail distance beyond every level: not drawn, still weighed
      {(LevelMetres(0) + LevelMetres(1)) * 0.5f, 1.0f, 2, true},
      {(LevelMetres(0) + LevelMetres(1)) * 0.5f, 1000.0f, 2, false},
      {LevelMetres(last) + 5.0f, 1.0f, 1, false},  // d too beyond every level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.metres << " m, factor " << c.lodFactor);
    CameraBehind(c.metres);
    LodDistanceScale = c.lodFactor;
    CarDraw.Cost = 0;
    int32_t distance = 0;
    log_.clear();
    car_->DrawCar(3, &distance);
    Flush3DBatch();
    EXPECT_NEAR(FixedToFloatValue(distance), c.metres, 0.01f);
    EXPECT_EQ(CarDraw.Cost, c.cost);
    EXPECT_EQ(!log_.empty(), c.drawn);
    EXPECT_EQ(car_->DrawnFlag, 1) << "in view, whether or not its level exists";
  }
}

TEST_F(CarDrawTest, TheCockpitViewDrawsAtLevelZeroWhateverTheDistanceFactor) {
  CameraBehind(1.0f);
  LodDistanceScale = 5000.0f;  // 5 km: beyond every level
  CarDraw.Cost = 0;
  EXPECT_EQ(Draw(3), 0);
  EXPECT_EQ(CarDraw.Cost, 4);
  CarDraw.Cost = 0;
  EXPECT_GT(Draw(2), 0) << "the wheels at least";
  EXPECT_EQ(CarDraw.Cost, 0) << "the cockpit view weighs nothing";
}

TEST_F(CarDrawTest, ACarBehindTheCameraIsNotDrawnNorWeighed) {
  const float z = FixedToFloatValue(car_->Position.z);
  LookAt(Vec3{0, -10, z}, Vec3{0, -20, z}, 2.0f);
  CarDraw.Cost = 0;
  EXPECT_EQ(Draw(3), 0);
  EXPECT_EQ(car_->DrawnFlag, 0);
  EXPECT_EQ(CarDraw.Cost, 0);
}

TEST_F(CarDrawTest, WheelDetailSwitchesAtThirtyTwoMetresAndRebuildsTheProfilesOnce) {
  CameraBehind(5.0f);
  car_->UpdateViewTransform(&car_->ViewTransform);
  struct Step {
    int32_t d;
    int mode;
    bool rebuilt;
  };
  const Step steps[] = {
      {0x200000, 1, false},  // already near after loading
      {0x200001, 2, true},
      {0x300000, 2, false},
      {0x1fffff, 1, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.d);
    // A rebuild brings the cleared point count back.
    car_->Axles[0].ProfilePointCount = 0;
    car_->DrawCarWheels(car_->ViewTransform, s.d);
    EXPECT_EQ(car_->Axles[0].ProfileMode, s.mode);
    EXPECT_EQ(car_->Axles[1].ProfileMode, s.mode);
    EXPECT_EQ(car_->Axles[0].ProfilePointCount > 0, s.rebuilt);
  }
  EXPECT_EQ(WheelDetailFor(0x200000), 1);
  Config::LowResWheels = 2;
  EXPECT_EQ(WheelDetailFor(0x10000), 2);
  Config::LowResWheels = 1;
}

TEST_F(CarDrawTest, TheDrawnTyreBulgesWithTheTreadsSidewaysDisplacement) {
  CameraBehind(5.0f);
  for (int i = 0; i < car_->WheelCount; ++i) car_->Wheels[i].LatDisplacement = 0.01f;
  Draw(3);
  for (int i = 0; i < car_->WheelCount; ++i) {
    const Wheel& w = car_->Wheels[i];
    EXPECT_FLOAT_EQ(w.DeformScale, w.Side * 0.01f) << "wheel " << i;
    // The stored world matrix puts the wheel where its hub is.
    EXPECT_NEAR(w.DrawMatrix[12], w.HubPoint.x, 1e-3f);
    EXPECT_NEAR(w.DrawMatrix[13], w.HubPoint.y, 1e-3f);
  }
}

TEST_F(CarDrawTest, ShadowsAreCastOnlyWhereTheWorldAndTheSettingsAllowThem) {
  World world;
  const int oldMode = Config::ShadowMode;
  struct Case {
    World* world;
    int casts, shadowMode, mode;
    bool on;
  };
  const Case cases[] = {
      {&world, 1, 2, 3, true}, {nullptr, 1, 2, 3, false}, {&world, 0, 2, 3, false},
      {&world, 1, 0, 3, false}, {&world, 1, 2, 2, false},
  };
  CameraBehind(5.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.world != nullptr) << c.casts << c.shadowMode << c.mode);
    CurrentWorld = c.world;
    world.CastsCarShadows = c.casts;
    Config::ShadowMode = c.shadowMode;
    Draw(c.mode);
    EXPECT_EQ(car_->ShadowOn, c.on ? 1 : 0);
    EXPECT_EQ(car_->SkyShadowOn, 0) << "no light image: full sun";
    if (!c.on) continue;
    EXPECT_EQ(car_->ShadowDetail, 1 | 0x100);
    // 100 m towards the sun.
    const FixedVec& l = MainView.WorldLightDirection;
    EXPECT_NEAR(FixedToFloatValue(car_->ShadowLightPoint.z - car_->Position.z), 100 * FixedToFloatValue(l.z), 0.01f);
  }
  Config::ShadowMode = oldMode;
}

TEST_F(CarDrawTest, ThePreviewHasItsOwnCameraAndPutsTheSceneBack) {
  CameraBehind(5.0f);
  World world;
  CurrentWorld = &world;
  const float fov = FovFactor;
  const FixedTransform camera = CameraMatrix;
  log_.clear();
  DrawCarPreview(*car_, 0x4000, 0x2000, 0, 0, 0.5f, 6.0f, 1.5f);
  Flush3DBatch();
  EXPECT_FALSE(log_.empty());
  EXPECT_EQ(CurrentView, &MainView);
  EXPECT_EQ(CurrentWorld, &world);
  EXPECT_EQ(FovFactor, fov);
  EXPECT_EQ(memcmp(&CameraMatrix, &camera, sizeof camera), 0);
  // The environment map turned with the light's heading, a quarter turn and an eighth.
  EXPECT_NEAR(EnvMapScale, -0.7071f, 1e-3f);
  EXPECT_NEAR(EnvMapRotation, 0.7071f, 1e-3f);
}

TEST_F(CarDrawTest, TheSpareWheelAndTheForceDisplayAddTheirDraws) {
  CameraBehind(5.0f);
  car_->DefFlags &= ~DefSpareWheelDrawn;
  const int plain = Draw(3);
  car_->DefFlags |= DefSpareWheelDrawn;
  car_->SparePosition = Vec3{0, -1.5f, 0.5f};
  EXPECT_GT(Draw(3), plain) << "the spare tyre in the boot";
  car_->DefFlags &= ~DefSpareWheelDrawn;
  // The force display draws the car as without its body, and the markers.
  const int bare = Draw(1);
  CarDraw.ForceDisplay = 1;
  EXPECT_GT(Draw(3), bare);
  EXPECT_EQ(car_->BodyElement, -1) << "no body, so nothing waits for the later pass";
}

TEST_F(CarDrawTest, AnOnlineCarIsSeenWhenNearOrWhenTheSpeedUpIsOff) {
  struct Case {
    int online, speedUp, outside, mode;
    float metres, speedDifference;
    bool seen;
  };
  const Case cases[] = {
      {ONLINE_NONE, 1, 0, 3, 50, 0, false},  // offline nothing is marked
      {ONLINE_HOST, 1, 0, 2, 50, 0, true},   // the cockpit view sees its car
      {ONLINE_HOST, 0, 0, 3, 300, 0, true},  // without the speed-up every drawn car
      {ONLINE_GUEST, 1, 1, 3, 300, 0, true},  // outside every other view: seen here
      {ONLINE_HOST, 1, 0, 3, 150, 0, true},  // within "MP Draw Dist " (160 m)
      {ONLINE_HOST, 1, 0, 3, 200, 0, false},
      {ONLINE_HOST, 1, 0, 3, 200, 50, true},  // closing fast: 200 m less 50 m/s
  };
  const int oldSpeedUp = Config::MPSpeedupOpt;
  const float oldDistance = Config::MPDrawDist;
  Config::MPDrawDist = 160.0f;
  static int outside;
  CarDraw.OutsideView = [](const Car&) { return outside; };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.online << c.speedUp << c.outside << " mode " << c.mode << " " << c.metres);
    OnlineMode = c.online;
    Config::MPSpeedupOpt = c.speedUp;
    outside = c.outside;
    CarDraw.ViewedCarSpeed = c.speedDifference;
    car_->Speed = 0;
    car_->SeenFlag = 0;
    CameraBehind(c.metres);
    Draw(c.mode);
    EXPECT_EQ(car_->SeenFlag, c.seen ? 1 : 0);
  }
  OnlineMode = ONLINE_NONE;
  Config::MPSpeedupOpt = oldSpeedUp;
  Config::MPDrawDist = oldDistance;
}

}  // namespace

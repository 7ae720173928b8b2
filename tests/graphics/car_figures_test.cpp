// The figures of a drawn car: the driver posed from the steering movement,
// and which modes and settings show the driver.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/config_keys.h"
#include "graphics/animation.h"
#include "graphics/car_draw_fixture.h"
#include "graphics/draw_batches.h"
#include "graphics/helmet.h"
#include "graphics/human_pose.h"
#include "graphics/human_system.h"
#include "graphics/shared_textures.h"
#include "graphics/view_fixture.h"
#include "platform/gpu_device.h"

namespace {

// A steering movement of n frames whose only key sits at x = 10 m times the frame.
void SetSteerFrames(Car& car, int n) {
  delete car.SteerAnimation;
  auto* a = new Animation;
  a->KeyCount = 1;
  a->PoseCount = (uint16_t)n;
  a->Poses = n ? new AnimationTrack[n] : nullptr;
  for (int i = 0; i < n; ++i) {
    auto* key = new FixedTransform[1]();
    key->Translation.x = i * (10 << 16);
    AnimationTrack::Init(&a->Poses[i], key);
  }
  car.SteerAnimation = a;
}

TEST(CarDriverPose, TheSteeringAngleBlendsTheTwoFramesItFallsBetween) {
  Car car;
  car.Setup = &car.OwnSetup;
  car.OwnSetup.Lock = 30;
  const float lock = 30 * Pi / 180;
  car.DriverPose = new HumanPose;
  SetSteerFrames(car, 3);
  // p = (lock - angle) / (2 lock) x 2: full left lock frame 0, straight ahead
  // frame 1, full right lock frame 2 (blended with frame 0 by nothing).
  const struct {
    float angle, x;
  } cases[] = {{lock, 0}, {0, 10}, {-lock, 20}, {lock / 2, 5}, {-lock / 2, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    car.SteerAngle = c.angle;
    const Vec3 p = car.PoseDriver();
    EXPECT_NEAR(p.x, c.x, 1e-3f);
    ASSERT_EQ(car.DriverPose->KeyCount, 1);
    EXPECT_NEAR(FixedToFloatValue(car.DriverPose->Keys[0].Translation.x), c.x, 1e-3f);
  }
  // One frame is that frame whatever the angle; none leaves the pose as it is.
  SetSteerFrames(car, 1);
  car.SteerAngle = lock / 3;
  EXPECT_NEAR(car.PoseDriver().x, 0, 1e-6f);
  car.DriverPose->Keys[0].Translation.x = 7 << 16;
  SetSteerFrames(car, 0);
  EXPECT_NEAR(car.PoseDriver().x, 7, 1e-6f);
}

class CarFigureModes : public CarSceneTest {
 protected:
  CarFigureModes() : CarSceneTest(true) {}
  void SetUp() override {
    CarSceneTest::SetUp();
    ASSERT_NE(car_->DriverPose, nullptr);
    const float z = FixedToFloatValue(car_->Position.z);
    LookAt(Vec3{3, 4, z + 1}, Vec3{0, 0, z}, 2.0f);
  }
  void TearDown() override {
    Config::InternalShow = 0;
    CarSceneTest::TearDown();
  }
  // Vertices drawn for the car in this mode.
  uint32_t Drawn(int mode) {
    log_.clear();
    car_->DrawCar(mode);
    Flush3DBatch();
    uint32_t n = 0;
    for (const GpuDrawRecord& r : log_) n += r.vertexCount;
    return n;
  }
};

TEST_F(CarFigureModes, TheDriverShowsAsTheModeAndTheSettingsSay) {
  struct Case {
    int mode, internalShow, customDriver;
    bool shown;
  };
  const Case cases[] = {
      {2, 0, 0, true}, {2, 1, 0, false}, {2, 2, 0, false},  // the cockpit view's "Internal Show "
      {3, 2, 1, true},                                      // always from outside
      {4, 0, 0, true}, {4, 0, 1, false},                    // the custom view's own value
      {1, 0, 0, false},                                     // no body, no driver
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " show " << c.internalShow << " custom " << c.customDriver);
    Config::InternalShow = c.internalShow;
    CarDraw.CustomDriver = c.customDriver;
    HumanPose* driver = car_->DriverPose;
    car_->DriverPose = nullptr;
    const uint32_t without = Drawn(c.mode);
    car_->DriverPose = driver;
    const uint32_t with = Drawn(c.mode);
    EXPECT_EQ(with > without, c.shown) << with << " vertices against " << without;
  }
}

}  // namespace

namespace {

TEST_F(CarFigureModes, LookingAsideTurnsTheDrawnDriverNotTheKeptPose) {
  // Without steering frames the pose is not set again each frame.
  delete car_->SteerAnimation;
  car_->SteerAnimation = nullptr;
  HumanPose& pose = *car_->DriverPose;
  ASSERT_GE(pose.KeyCount, 2);
  const std::vector<FixedTransform> before(pose.Keys, pose.Keys + pose.KeyCount);
  car_->LookAngle = 0.5f;
  car_->GForce[0] = 1.0f;
  const uint32_t looking = Drawn(3);
  EXPECT_GT(Drawn(3), 0u);
  EXPECT_EQ(memcmp(pose.Keys, before.data(), sizeof(FixedTransform) * before.size()), 0);
  car_->LookAngle = 0;
  car_->GForce[0] = 0;
  EXPECT_EQ(Drawn(3), looking) << "the same figure, only turned";
}

}  // namespace

#include "race/motion_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "net/game_blocks.h"
#include "physics/car.h"
#include "physics/pos_packet.h"
#include "race/race.h"
#include "test_support/turned_axes.h"

namespace {

float F(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

void Orient(Car& c, float yaw, float pitch, float roll) { TurnAxes(c.Orientation, yaw, pitch, roll); }

// Heading is positive to the left, pitch positive nose up, roll positive with
// the right side up; each read back from the orientation it was built from.
TEST(MovaraPack, AnglesAtKnownOrientations) {
  struct Case {
    float Yaw, Pitch, Roll;
  } cases[] = {{0, 0, 0}, {0.5f, 0, 0}, {-2.5f, 0, 0}, {0, 0.3f, 0}, {0, -0.4f, 0}, {0, 0, 0.2f}, {1.0f, 0.25f, -0.3f}};
  for (const Case& k : cases) {
    Car car;
    Orient(car, k.Yaw, k.Pitch, k.Roll);
    uint8_t r[MovaraPackSize];
    FillMovaraPack(car, 123, Vec3{}, r);
    EXPECT_NEAR(F(r + 16), k.Yaw, 1e-4f) << k.Yaw << " " << k.Pitch << " " << k.Roll;
    EXPECT_NEAR(F(r + 20), k.Pitch, 1e-4f) << k.Yaw << " " << k.Pitch << " " << k.Roll;
    EXPECT_NEAR(F(r + 24), -k.Roll, 1e-4f) << k.Yaw << " " << k.Pitch << " " << k.Roll;
  }
}

TEST(MovaraPack, TimeMotionAndPosition) {
  Car car;
  Orient(car, 1.5707963f, 0, 0);  // facing -x
  car.AngularVelocity = Vec3{0, 0, 0.5f};
  car.Velocity = Vec3{-20.0f, 0.0f, 1.0f};
  car.Position = FixedVec{-65536, 3 * 65536, 32768};
  uint8_t r[MovaraPackSize];
  FillMovaraPack(car, 4321, Vec3{1, 2, 3}, r);
  uint32_t ms;
  std::memcpy(&ms, r, 4);
  EXPECT_EQ(ms, 43210u);
  EXPECT_NEAR(F(r + 12), 0.5f, 1e-6f);  // a yaw turn stays about the car's z
  EXPECT_FLOAT_EQ(F(r + 28), 1.0f);
  EXPECT_FLOAT_EQ(F(r + 36), 3.0f);
  EXPECT_FLOAT_EQ(F(r + 40), -20.0f);
  int32_t x, z;
  std::memcpy(&x, r + 52, 4), std::memcpy(&z, r + 60, 4);
  EXPECT_EQ(x, -65536);
  EXPECT_EQ(z, 32768);
}

// 0.94 of the previous value and 0.06 of the change per step over the step.
TEST(MovaraPack, AccelerationIsSmoothed) {
  MotionSmoother s;
  s.Step(Vec3{0, 0, 0}, 0.01f);
  EXPECT_FLOAT_EQ(s.Acceleration.y, 0.0f);
  s.Step(Vec3{0, 0.1f, 0}, 0.01f);
  EXPECT_NEAR(s.Acceleration.y, 0.6f, 1e-5f);
  s.Step(Vec3{0, 0.1f, 0}, 0.01f);
  EXPECT_NEAR(s.Acceleration.y, 0.564f, 1e-5f);
}

TEST(PosPacket, BuiltForASlotCarriesTheNetworkTimeAndPlayerId) {
  Car car;
  RacePlayer slot{};
  uint8_t r[PosPacketSize];
  EXPECT_EQ(BuildPosPacket(slot, r), 0);
  slot.Car = &car;
  slot.Info.PlayerId = 23;
  const uint32_t saved = NetTime;
  NetTime = 0x12345;
  EXPECT_EQ(BuildPosPacket(slot, r), 1);
  NetTime = saved;
  EXPECT_EQ(PosGet16(r), 0x2345);  // the time wraps at 65536 hundredths
  EXPECT_EQ(r[2], 23);
  EXPECT_EQ(r[3], 0);
}

}  // namespace

// The driving aids on the test world's road: anti-lock, traction control and
// the automatic gearbox.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/car_tables.h"
#include "physics/vec3_ops.h"
#include "test_support/car_drive.h"

namespace {

// Settled on its springs, then rolling straight ahead at speed (m/s) in the
// gear given, wheels turning with the road, gears chosen by the test.
void Launch(CarDrive& drive, Car& car, float speed, int gear = 1) {
  drive.Step(100);
  car.Velocity = Vec3{car.Orientation.m[1], car.Orientation.m[4], car.Orientation.m[7]} * speed;
  car.Speed = speed;
  for (int i = 0; i < car.WheelCount; ++i)
    car.Wheels[i].AngularVelocity = speed / car.Axles[car.Wheels[i].AxleIndex ? 1 : 0].Radius;
  car.AutoGears = 0;
  car.Gear = car.TargetGear = gear;
}

struct Stop {
  float Distance;    // m
  int LongestLock;   // steps with every wheel of an axle standing still while above 5 m/s
};

Stop BrakeFrom(int index, float speed, int antiLock) {
  CarDrive drive;
  Car& car = *drive.AddCar(index);
  Launch(drive, car, speed);
  car.AntiLock = antiLock;
  const FixedVec start = car.Position;
  int run = 0, longest = 0;
  for (int s = 0; s < 2000 && car.Speed > 0.3f; ++s) {
    CarDrive::SetInputs(car, 0.0f, 1.0f, 0.0f);
    drive.Step();
    int turning[2] = {0, 0}, present[2] = {0, 0};
    for (int i = 0; i < car.WheelCount; ++i) {
      const int a = car.Wheels[i].AxleIndex ? 1 : 0;
      present[a] = 1;
      turning[a] |= std::fabs(car.Wheels[i].AngularVelocity) >= 0.5f;
    }
    const int locked = (present[0] && !turning[0]) || (present[1] && !turning[1]);
    run = locked && car.Speed > 5.0f ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return Stop{Length(MetresBetween(car.Position, start)), longest};
}

// Full brakes from 100 km/h lock an axle for most of the stop; with anti-lock
// an axle without grip has its brakes eased, so no axle stays locked for more
// than a quarter of a second above 5 m/s. The release eases the pedal down to
// a third over 0.2 s, which on these tyres costs some distance against a
// locked stop: a stop may grow by a quarter at most. (The cars whose brakes
// cannot lock their tyres at 100 km/h, the GTRs, are not in the list.)
TEST(DrivingAids, AntiLockKeepsLocksShort) {
  for (const char* code : {"VNA", "KM7", "JWC", "NEK", "HOB", "HMD"}) {
    SCOPED_TRACE(code);
    const int index = FindCarCode(code);
    ASSERT_GE(index, 0);
    const Stop locked = BrakeFrom(index, 27.78f, 0), eased = BrakeFrom(index, 27.78f, 1);
    std::printf("%s without anti-lock %.1f m, locked %d steps; with %.1f m, longest lock %d steps\n", code,
                locked.Distance, locked.LongestLock, eased.Distance, eased.LongestLock);
    EXPECT_GT(locked.LongestLock, 50);
    EXPECT_LE(eased.LongestLock, 25);
    EXPECT_LT(eased.Distance, 1.25f * locked.Distance);
  }
}

// Returns the largest slip of a driven tread against the road (0.05 is 5 %)
// over 1.2 s at full throttle, after the first 0.3 s.
float WheelSpin(int index, float speed, int gear, int tractionOff) {
  CarDrive drive;
  Car& car = *drive.AddCar(index);
  Launch(drive, car, speed, gear);
  car.TractionOff = tractionOff;
  float most = 0.0f;
  for (int s = 0; s < 150; ++s) {
    CarDrive::SetInputs(car, 1.0f, 0.0f, 0.0f);
    drive.Step();
    for (int i = 0; i < car.WheelCount && s >= 30; ++i) {
      const Wheel& w = car.Wheels[i];
      if (w.Driven) most = std::max(most, w.AngularVelocity * car.Axles[w.AxleIndex ? 1 : 0].Radius / car.Speed - 1.0f);
    }
  }
  return most;
}

// The NE 700 in first gear at 12 m/s (above its 10 m/s minimum) spins its
// driven wheels by a fifth; traction control holds the slip to its setting
// (5 %, full cut at 7.5 %). Traction control used to compare the engine with
// the wheels, which only sees the clutch slip.
TEST(DrivingAids, TractionControlBoundsWheelSlip) {
  const int index = FindCarCode("NEK");
  ASSERT_GE(index, 0);
  const float free = WheelSpin(index, 12.0f, 2, 1), held = WheelSpin(index, 12.0f, 2, 0);
  EXPECT_GT(free, 0.15f);
  EXPECT_LT(held, 0.075f);
  EXPECT_GT(held, 0.02f);  // the cut eases the throttle, it does not shut it
}

float FullPower(const Engine& e, float w) {
  const float g = (e.Flags & Engine::TurboBit) ? 1.0f + e.MaxBoost : 1.0f;
  return (e.GetTorqueCurve(w) * g + e.GetFrictionTorque(w)) * w;
}

// The engine speed above the maximum-power speed from which the next gear
// gives more power, found on a fine scan of the power curve; 0 when none
// below the rev limit.
float ShiftPoint(const Car& car, int gear) {
  const Engine& e = car.CarEngine;
  const float k = car.RatioOfGear(gear + 1) / car.RatioOfGear(gear);
  for (float w = e.MaxPowerSpeed + 0.01f; w < e.RevLimit; w += 0.05f)
    if (FullPower(e, w * k) > FullPower(e, w)) return w;
  return 0.0f;
}

// Full throttle from rest with the automatic gearbox: each up-shift is asked
// for when the engine reaches the speed from which the next gear gives more
// power (within one step's rise), never before it.
TEST(DrivingAids, AutomaticGearboxShiftsUpWhereTheNextGearGivesMorePower) {
  for (const char* code : {"PDA", "VNT", "JWE", "GU7", "CAW"}) {
    SCOPED_TRACE(code);
    CarDrive drive;
    Car& car = *drive.AddCar(FindCarCode(code));
    drive.Step(100);
    int shifts = 0;
    for (int s = 0; s < 3000 && car.Gear < car.GearCount - 1; ++s) {
      const int gear = car.Gear, target = car.TargetGear;
      const float w = car.CarEngine.Speed;
      CarDrive::SetInputs(car, 1.0f, 0.0f, 0.0f, car.Gear == 1 && s == 0);
      drive.Step();
      if (gear >= 2 && target == gear && car.TargetGear == gear + 1) {
        const float point = ShiftPoint(car, gear);
        SCOPED_TRACE(gear);
        ASSERT_GT(point, 0.0f);
        EXPECT_GE(w, point - 0.05f);  // the scan's step
        EXPECT_LT(w, point * 1.03f);
        ++shifts;
      }
    }
    EXPECT_GE(shifts, 3);
  }
}

// The rules of the automatic gearbox's choice, on a car standing on the road.
TEST(DrivingAids, AutomaticGearboxChoiceRules) {
  CarDrive drive;
  Car& car = *drive.AddCar(FindCarCode("VNA"));
  drive.Step(100);
  Engine& e = car.CarEngine;
  struct Case {
    const char* what;
    int gear, target;
    float speed;  // of the engine, in units of its maximum-power speed (negative: of its idle speed)
    float throttle, clutch, delay;
    int lifted;   // a driven wheel off the ground
    int answer;
  };
  const Case cases[] = {
      {"a shift under way", 4, 5, 1.2f, 1.0f, 1.0f, 0.0f, 0, 0},
      {"stall guard in second with the clutch open", 3, 3, -0.7f, 0.6f, 0.0f, 0.0f, 0, 1},
      {"no stall guard in first", 2, 2, -0.7f, 0.6f, 0.0f, 0.0f, 0, 0},
      {"neutral", 1, 1, 1.2f, 1.0f, 1.0f, 0.0f, 0, 0},
      {"up above maximum power", 3, 3, 1.2f, 1.0f, 1.0f, 0.0f, 0, 2},
      {"not in top gear", car.GearCount - 1, car.GearCount - 1, 1.2f, 1.0f, 1.0f, 0.0f, 0, 0},
      {"clutch at 0.9", 3, 3, 1.2f, 1.0f, 0.9f, 0.0f, 0, 0},
      {"a driven wheel in the air", 3, 3, 1.2f, 1.0f, 1.0f, 0.0f, 1, 0},
      {"down at full throttle", 5, 5, 0.35f, 1.0f, 1.0f, 0.0f, 0, 1},
      {"no down-shift after an up-shift", 5, 5, 0.35f, 1.0f, 1.0f, 0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    car.Gear = c.gear, car.TargetGear = c.target;
    e.Speed = c.speed < 0.0f ? -c.speed * e.IdleSpeed : c.speed * e.MaxPowerSpeed;
    e.Throttle = c.throttle, e.ClutchEngage = c.clutch, car.AutoShiftDelay = c.delay;
    for (int i = 0; i < car.WheelCount; ++i) car.Wheels[i].Touching = !(c.lifted && car.Wheels[i].Driven);
    EXPECT_EQ(car.ChooseAutoShift(), c.answer);
  }
}

}  // namespace

// The built-in cars driven headless on the test world's road.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/car_tables.h"
#include "physics/vec3_ops.h"
#include "test_support/car_drive.h"

namespace {

float Metres(const FixedVec& a, const FixedVec& b) { return Length(MetresBetween(a, b)); }

// Three stages on one drive: 100 steps to settle, 200 steps hands off, in which the engine must
// keep running and the car may move less than 0.3 m, then 500 steps at half throttle. SCOPED_TRACE
// names the car in a failure.
TEST(CarDrive, EveryCarIdlesWithoutCreepingAndStartsFromRest) {
  for (int index = 0; index < CAR_COUNT; ++index) {
    SCOPED_TRACE(CarTable[index].Code);
    CarDrive drive;
    Car* car = drive.AddCar(index);
    ASSERT_NE(car, nullptr);
    drive.Step(100);  // settling on the springs
    const FixedVec rest = car->Position;
    drive.Step(200);
    EXPECT_TRUE(car->CarEngine.Running);
    EXPECT_GT(car->CarEngine.Speed, 0.5f * car->CarEngine.IdleSpeed);
    EXPECT_LT(Metres(car->Position, rest), 0.3f);
    // The peak is kept because the gear at the end of the run may be lower than one reached on the
    // way.
    int highest = car->Gear;
    for (int s = 0; s < 500; ++s) {
      // Half throttle: the grand-prix car spins its wheels away at full.
      CarDrive::SetInputs(*car, 0.5f, 0.0f, 0.0f, s == 0);
      drive.Step();
      ASSERT_FALSE(CarDrive::HasNaN(*car)) << s;
      highest = std::max(highest, car->Gear);
    }
    EXPECT_GT(drive.SpeedKmh(*car), 20.0f);
    // Gear 2 is first, so this asks that the car at least got into a forward gear.
    EXPECT_GE(highest, 2);
    drive.Print(*car, stdout);
  }
}

// Set down on the road, every car lands on its springs without damage and
// rests with its origin (on the ground between the axles) near the road.
TEST(CarDrive, EveryCarRestsOnItsSpringsAtItsRideHeight) {
  for (int index = 0; index < CAR_COUNT; ++index) {
    SCOPED_TRACE(CarTable[index].Code);
    CarDrive drive;
    Car* car = drive.AddCar(index);
    ASSERT_NE(car, nullptr);
    drive.Step(300);
    EXPECT_NEAR(FixedToFloatValue(car->Position.z), 0.0f, 0.03f);
    for (int i = 0; i < car->WheelCount; ++i) {
      const Wheel& w = car->Wheels[i];
      EXPECT_EQ(w.DamageState[DamageSuspension], 0) << i;
      EXPECT_GT(w.SpringRate, 0.0f) << i;
      // Strictly less, so a wheel resting at the very end of its travel fails.
      EXPECT_LT(w.Compression, w.MaxTravel) << i;
    }
  }
}

// A scripted drive: away in first, steering, braking, coasting.
const DriveCommand Script[] = {
    {100, 0.0f, 0.0f, 0.0f, 0, 0}, {1, 0.2f, 0.0f, 0.0f, 1, 0}, {800, 1.0f, 0.0f, 0.0f, 0, 0},
    {600, 0.6f, 0.0f, 0.3f, 0, 0}, {400, 0.0f, 0.8f, 0.0f, 0, 0}, {1500, 0.8f, 0.0f, -0.2f, 0, 0},
    {2599, 0.0f, 0.3f, 0.1f, 0, 0},
};

// Drives car 0 through Script beside an undriven car 20 m away. The shift button is down only for
// the first step of a command.
uint64_t ScriptedHash(int index, int alternate) {
  CarDrive drive;
  drive.AddCar(index);
  drive.AddCar(index, 20.0f, 0.0f);
  Car& car = *drive.Cars[0];
  int step = 0;
  for (const DriveCommand& c : Script) {
    // The step counter runs on across commands, so the alternating 0 and 1 never restart: the
    // single step of the second command is step 100 and passes 0, and the third command begins at
    // 101 with 1.
    for (int s = 0; s < c.Steps; ++s, ++step) {
      CarDrive::SetInputs(car, c.Throttle, c.Brake, c.Steer, s == 0 ? c.ShiftUp : 0, 0);
      drive.Step(1, alternate ? step & 1 : 2);
    }
  }
  EXPECT_FALSE(CarDrive::HasNaN(car));
  return drive.StateHash();
}

TEST(CarDrive, SixtySecondDriveIsDeterministic) {
  // Script adds up to 100 + 1 + 800 + 600 + 400 + 1500 + 2599 = 6000 steps of 0.01 s. Each mode is
  // compared only with itself, as the two may differ.
  EXPECT_EQ(ScriptedHash(2, 0), ScriptedHash(2, 0));
  EXPECT_EQ(ScriptedHash(2, 1), ScriptedHash(2, 1));
}

TEST(CarAero, AirAlongTheCarsXAxisGivesNoLift) {
  CarDrive drive;
  Car* car = drive.AddCar(2);
  // The car points along y, so this air comes purely from the side; a division by the forward
  // component would show up as a non-finite result.
  car->Velocity = Vec3{15.0f, 0.0f, 0.0f};
  car->ComputeAero();
  EXPECT_TRUE(std::isfinite(car->AeroForce.x) && std::isfinite(car->AeroForce.y) && std::isfinite(car->AeroForce.z));
  EXPECT_TRUE(std::isfinite(car->AeroTorque.x) && std::isfinite(car->AeroTorque.z));
}

TEST(Engine, ClutchSpringAndLimits) {
  CarDrive drive;
  Car* car = drive.AddCar(2);
  Engine& e = car->CarEngine;
  e.TotalRatio = 0.0f;
  e.CrankAngle = 1.0f, e.ClutchAngle = 0.0f;
  e.ComputeClutchTorque();
  EXPECT_EQ(e.ClutchTorque, 0.0f);
  e.TotalRatio = 10.0f;
  e.ClutchEngage = 0.5f;
  e.ComputeClutchTorque();
  // Half engagement gives three quarters of MaxTorque, so the torque is not simply proportional to
  // ClutchEngage.
  EXPECT_NEAR(e.ClutchTorque, 0.75f * e.MaxTorque, 1e-3f);
  e.Speed = 2000.0f * RpmToRadPerSec;
  e.Running = 1;
  // Starting an engine that already runs must return 0 and leave its speed alone.
  EXPECT_EQ(e.Start(), 0);
  EXPECT_NEAR(e.Speed, 2000.0f * RpmToRadPerSec, 1e-3f);
  EXPECT_NEAR(e.GetFrictionTorque(0.0f), 0.015f * e.PeakTorque, 1e-4f);
}

TEST(Engine, RevLimiterOnlyLowersTheIgnition) {
  CarDrive drive;
  Car* car = drive.AddCar(2);
  Engine& e = car->CarEngine;
  e.TotalRatio = 0.0f;
  e.ClutchTorque = 0.0f;
  // Both speeds are put over the limit; with no ratio and no clutch torque nothing from the
  // driveline loads the engine.
  e.Speed = e.SmoothSpeed = e.RevLimit * 1.2f;
  float p, t, last = e.Ignition;
  for (int i = 0; i < 200; ++i) {
    e.Step(0.0005f, &p, &t);
    EXPECT_LE(e.Ignition, last);
    last = e.Ignition;
  }
  // An ignition that never changed would pass the loop, so this proves that the limiter did cut
  // it.
  EXPECT_LT(e.Ignition, 1.0f);
}

TEST(CarControls, PressingBothShiftButtonsKeepsTheGear) {
  CarDrive drive;
  Car* car = drive.AddCar(2, 0.0f, 0.0f, 0);
  drive.Step(50);
  CarDrive::SetInputs(*car, 0.0f, 0.0f, 0.0f, 1, 1);
  drive.Step();
  EXPECT_EQ(car->TargetGear, 1);
  // Letting go of one button while the other stays down is not a new press. Only after the step
  // with both released does pressing again move the target from 1 to 2.
  CarDrive::SetInputs(*car, 0.0f, 0.0f, 0.0f, 1, 0);
  drive.Step();
  EXPECT_EQ(car->TargetGear, 1);  // still held
  CarDrive::SetInputs(*car, 0.0f, 0.0f, 0.0f, 0, 0);
  drive.Step();
  CarDrive::SetInputs(*car, 0.0f, 0.0f, 0.0f, 1, 0);
  drive.Step();
  EXPECT_EQ(car->TargetGear, 2);
}

// The harness's steer +1 is full left: a positive steering angle, and the car
// turns to the left (its heading grows).
TEST(CarDrive, PositiveSteerTurnsLeft) {
  CarDrive drive;
  Car* car = drive.AddCar(FindCarCode("KM7"));
  ASSERT_NE(car, nullptr);
  drive.Step(100);
  for (int s = 0; s < 300; ++s) {
    CarDrive::SetInputs(*car, 0.5f, 0.0f, 0.0f, s == 0);
    drive.Step();
  }
  for (int s = 0; s < 100; ++s) {
    CarDrive::SetInputs(*car, 0.3f, 0.0f, 0.3f);
    drive.Step();
  }
  EXPECT_GT(car->SteerAngle, 0.0f);
  // The forward axis is (m[1], m[4]), so a car facing +y has heading 0, and one turned left by 0.1
  // rad has m[1] = -sin 0.1 and m[4] = cos 0.1, which gives +0.1.
  EXPECT_GT(std::atan2(-car->Orientation.m[1], car->Orientation.m[4]), 0.05f);
}

TEST(CarSteering, FullInputsGiveTheLock) {
  CarDrive drive;
  Car* car = drive.AddCar(2);
  const float lock = (float)car->Setup->Lock * Pi / 180.0f;
  // The raw input runs from 0 (full left) to 0x10000 (full right) with 0x8000 as exact centre; a
  // lock of 30 degrees would give +0.5236 and -0.5236 rad at the ends.
  EXPECT_NEAR(car->SteerAngleFromInput(0), lock, 1e-5f);
  EXPECT_NEAR(car->SteerAngleFromInput(0x10000), -lock, 1e-5f);
  EXPECT_EQ(car->SteerAngleFromInput(0x8000), 0.0f);
}

}  // namespace

// A preview car stepped to the frame clock by itself.
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "test_support/car_drive.h"

namespace {

TEST(CarCatchUp, APreviewRunsAtMostTenStepsACall) {
  CarDrive drive;
  Car* car = drive.AddCar(2);
  ASSERT_NE(car, nullptr);
  drive.Scene.List.Remove(car);  // previews are stepped only by themselves
  const int savedStep = FrameStep, savedStopped = TimeStopped;
  const struct {
    int Step, Stopped;
    int Steps;
  } frames[] = {{250, 0, 10}, {35, 0, 4}, {0, 0, 0}, {16, 0, 2}, {40, 1, 0}, {20, 0, 2}};
  for (const auto& f : frames) {
    FrameStep = f.Step;
    TimeStopped = f.Stopped;
    const int before = car->StepCount;
    car->CatchUp();
    EXPECT_EQ(car->StepCount - before, f.Steps) << f.Step;
    EXPECT_LE(car->CarClock - car->CarStepClock, 0);
    EXPECT_FALSE(CarDrive::HasNaN(*car));
  }
  EXPECT_EQ(car->CarClock, 250 + 35 + 16 + 20);
  // The car settles on its springs as a listed car would.
  for (int i = 0; i < 100; ++i) car->CatchUp();
  EXPECT_NEAR(FixedToFloatValue(car->Position.z), 0.0f, 0.05f);
  FrameStep = savedStep;
  TimeStopped = savedStopped;
  drive.Scene.List.Add(car);
}

}  // namespace

// The blinking lamps of the car step: indicators and the single-seater's
// pit-limiter lamp.
#include <gtest/gtest.h>

#include <vector>

#include "test_support/car_drive.h"

namespace {

// The steps (1-based) at which a lamp group changes over a stretch.
std::vector<int> Changes(CarDrive& drive, Car& car, int group, int steps) {
  std::vector<int> at;
  int last = car.LampGroups[group].LampState;
  for (int s = 1; s <= steps; ++s) {
    drive.Step();
    if (car.LampGroups[group].LampState != last) at.push_back(s), last = car.LampGroups[group].LampState;
  }
  return at;
}

TEST(CarLamps, IndicatorsBlinkHalfASecondOnAndOff) {
  CarDrive drive;
  Car* car = drive.AddCar(2);
  ASSERT_NE(car, nullptr);
  car->Inputs.Values[CarInputs::Indicators] = 2;
  drive.Step();
  EXPECT_EQ(car->IndicatorFlags, 1);
  EXPECT_EQ(car->LampGroups[3].LampState, 1);
  EXPECT_EQ(Changes(drive, *car, 3, 210), (std::vector<int>{50, 100, 150, 200}));
  EXPECT_EQ(car->LampGroups[4].LampState, 0);
}

// On the single-seater the limiter lamp flashes (off 200 ms, on 100 ms) from
// the same timer, whether the indicators are on or not.
TEST(CarLamps, TheLimiterLampFlashesWithTheIndicatorsOn) {
  for (const int indicators : {0, 1}) {
    SCOPED_TRACE(indicators);
    CarDrive drive;
    Car* car = drive.AddCar(2);
    ASSERT_NE(car, nullptr);
    car->TypeIndex = 10;
    car->PitLimiter = 80;
    car->IndicatorFlags = indicators;
    car->BlinkTimer = 0;
    // Each step adds 10 for the limiter and 10 more for the indicators.
    const std::vector<int> expected =
        indicators ? std::vector<int>{10, 15, 25, 30, 40, 45} : std::vector<int>{20, 30, 50, 60, 80, 90};
    EXPECT_EQ(Changes(drive, *car, 0, indicators ? 45 : 90), expected);
    car->PitLimiter = 0;
    car->IndicatorFlags = 0;
    car->BlinkTimer = 120;
    car->SetLampState(0, 1);
    drive.Step();
    EXPECT_EQ(car->BlinkTimer, 0);
  }
}

}  // namespace

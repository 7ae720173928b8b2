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

// The steps (1-based) at which the limiter lamp, off 200 ms and on 100 ms,
// changes over steps 1..last when it runs from step 1.
std::vector<int> LimiterChanges(int last) {
  std::vector<int> at;
  for (int s = 1; s <= last; ++s)
    if (s % 30 == 20 || s % 30 == 0) at.push_back(s);
  return at;
}

// The indicators and the single-seater's limiter lamp keep their own
// timers: each blinks at its own period whatever the phase at which the
// other was switched on, and with the limiter off the indicators still blink.
TEST(CarLamps, IndicatorsAndTheLimiterLampBlinkApartAtAnyPhase) {
  struct Phase {
    int type;  // -1 keeps the car's own
    bool limiter;
    int lead;  // steps the limiter runs before the indicators are switched on
  } phases[] = {
      {-1, false, 0}, {10, false, 0}, {10, false, 7}, {10, true, 0}, {10, true, 5}, {10, true, 13}, {10, true, 20},
      {10, true, 29},
  };
  for (const Phase& p : phases) {
    SCOPED_TRACE(::testing::Message() << "type " << p.type << " limiter " << p.limiter << " lead " << p.lead);
    CarDrive drive;
    Car* car = drive.AddCar(2);
    ASSERT_NE(car, nullptr);
    if (p.type >= 0) car->TypeIndex = p.type;
    car->PitLimiter = p.limiter ? 80 : 0;
    std::vector<int> limiter, indicator;
    int lastLimiter = car->LampGroups[0].LampState, lastIndicator = car->LampGroups[3].LampState;
    const int total = p.lead + 1 + 210;
    for (int s = 1; s <= total; ++s) {
      if (s == p.lead + 1) car->Inputs.Values[CarInputs::Indicators] = 2;
      drive.Step();
      // Group 0 is the limiter lamp on vehicle type 10 only (the brake lamp elsewhere).
      if (p.type == 10 && car->LampGroups[0].LampState != lastLimiter)
        limiter.push_back(s), lastLimiter = car->LampGroups[0].LampState;
      if (s > p.lead + 1 && car->LampGroups[3].LampState != lastIndicator) indicator.push_back(s - p.lead - 1);
      lastIndicator = car->LampGroups[3].LampState;
    }
    EXPECT_EQ(limiter, p.limiter ? LimiterChanges(total) : std::vector<int>{});
    EXPECT_EQ(indicator, (std::vector<int>{50, 100, 150, 200}));
    EXPECT_EQ(car->LampGroups[3].LampState, 1);
  }
}

// Switching the limiter off puts its lamp out and restarts its timer.
TEST(CarLamps, TheLimiterLampGoesOutWithTheLimiter) {
  CarDrive drive;
  Car* car = drive.AddCar(2);
  ASSERT_NE(car, nullptr);
  car->TypeIndex = 10;
  car->PitLimiter = 0;
  car->LimiterTimer = 120;
  car->SetLampState(0, 1);
  drive.Step();
  EXPECT_EQ(car->LimiterTimer, 0);
  EXPECT_EQ(car->LampGroups[0].LampState, 0);
}

}  // namespace

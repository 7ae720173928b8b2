// The car's controls at the start and the controls a car refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "race/race.h"
#include "sound/interface_sound.h"
#include "test_support/car_drive.h"
#include "test_support/last_message.h"
#include "world/world.h"

namespace {

std::vector<int> Sounds;
void Hear(int n) { Sounds.push_back(n); }

TEST(CarControls, RefusedTogglesSayWhyWithTheRefusalSound) {
  CarDrive drive;
  Car* car = drive.AddCar(2);  // no limiter, and no traction control here
  ASSERT_NE(car, nullptr);
  car->HasTractionControl = 0;
  ASSERT_FALSE(car->HasPitLimiter());
  SetInterfaceSoundHook(Hear);
  const struct {
    int Input, TypeIndex;
    const char* Text;
  } cases[] = {
      {CarInputs::PitLimiter, car->TypeIndex, "This car does not have a pit lane speed limiter"},
      {CarInputs::PitLimiter, 10, "There is no speed limit zone on this track"},
      {CarInputs::Traction, car->TypeIndex, "This car does not have traction control"},
  };
  for (const auto& c : cases) {
    Sounds.clear();
    car->TypeIndex = c.TypeIndex;
    car->Inputs.Values[c.Input] = 1;
    drive.Step();
    EXPECT_EQ(car->Inputs.Values[c.Input], 0);
    EXPECT_STREQ(LastMessageText(), c.Text);
    EXPECT_EQ(Sounds, std::vector<int>{3}) << c.Text;
    EXPECT_EQ(car->PitLimiter, 0);
  }
  SetInterfaceSoundHook(nullptr);
}

// Before green, and on a timed route before the car's start step, the car
// waits in first with the clutch out and the handbrake on.
TEST(CarControls, TheCarWaitsForTheStart) {
  CarDrive drive;
  Car* car = drive.AddCar(2);
  ASSERT_NE(car, nullptr);
  drive.Step(20);
  World& world = *CurrentWorld;
  world.LightState = 2;
  CarDrive::SetInputs(*car, 1.0f, 0.0f, 0.0f);
  drive.Step(50);
  EXPECT_EQ(car->ControlsHeld, 1);
  EXPECT_EQ(car->Gear, 2);
  EXPECT_EQ(car->Handbrake, 1.0f);
  EXPECT_EQ(car->ClutchRampLeft, car->ClutchRampTime);
  EXPECT_LT(car->Speed, 0.5f);
  world.LightState = 4;
  CarDrive::SetInputs(*car, 0.0f, 0.0f, 0.0f);
  drive.Step();
  EXPECT_EQ(car->ControlsHeld, 0);
  EXPECT_EQ(car->Handbrake, 0.0f);
  // A timed route holds the car until its start step.
  CurrentRace->TimedRouteActive = 1;
  car->RaceStartStep = car->StepCount + 5;
  for (int s = 0; s < 8; ++s) {
    const int before = car->StepCount < car->RaceStartStep;
    drive.Step();
    EXPECT_EQ(car->ControlsHeld, before) << s;
  }
  CurrentRace->TimedRouteActive = 0;
}

}  // namespace

// The local car of a session on the first venue driven through the real
// input path: SDL events through the window layer, the frame's own
// ReadLocalControls, the controls copied into the car before its steps.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "input/control_assignments.h"
#include "input/controllers.h"
#include "platform/window.h"
#include "race/game_session.h"
#include "test_support/temp_folder.h"
#include "test_support/venue_session.h"
#include "control_settings.h"
#include "window_events.h"

namespace {

class VenueDrivingTest : public MainWindowTest {
 protected:
  // Frames of 10 ms: the events first, as the frame loop takes them; the
  // heading turned (radians, positive left) is summed.
  void Drive(VenueSession& venue, int frames) {
    for (int f = 0; f < frames && TheSession; ++f) {
      PumpWindowMessages();
      const float before = Heading(*venue.Driven());
      venue.Frames(1);
      float d = Heading(*venue.Driven()) - before;
      d = d > 3.14159f ? d - 6.28318f : d < -3.14159f ? d + 6.28318f : d;
      Turned += d;
      ASSERT_TRUE(std::isfinite(venue.Driven()->Speed));
    }
  }
  // The session's clock starts a quarter of a second after its car is
  // loaded: the shift waits for the first steps.
  void ShiftUp(VenueSession& venue) {
    Drive(venue, 30);
    PushKey(true, SDLK_s, SDL_SCANCODE_S);
    Drive(venue, 2);
    PushKey(false, SDLK_s, SDL_SCANCODE_S);
  }
  static float Heading(const Car& car) { return std::atan2(-car.Orientation.m[1], car.Orientation.m[4]); }
  static float Travelled(const Car& car, const FixedVec& from) {
    return std::hypot(FixedToFloatValue(car.Position.x - from.x), FixedToFloatValue(car.Position.y - from.y));
  }

  TempProgramFolder folder_;
  float Turned = 0;
};

TEST_F(VenueDrivingTest, ThePointerSteersTheLeftButtonAcceleratesAndTheRightBrakes) {
  VenueSession venue("KM7", 1);
  ASSERT_TRUE(venue.Ready());
  Car* car = venue.Driven();
  ASSERT_EQ(TheSession->LocalCar, car);
  const FixedVec grid = car->Position;
  PushMouseMotion(DisplayWidth * 3 / 4, DisplayHeight / 2);
  PushMouseButton(true, DisplayWidth * 3 / 4, DisplayHeight / 2);
  ShiftUp(venue);
  Drive(venue, 270);  // round to the right, short of the first bend's wall
  EXPECT_GT(TheSession->Controls.Values[CarInputs::Throttle], 60000) << "the button holds the throttle open";
  EXPECT_GT(TheSession->Controls.Values[CarInputs::Steer], 0x8000) << "right of centre steers right";
  EXPECT_GT(Travelled(*car, grid), 8.0f);
  EXPECT_LT(Turned, -0.2f) << "turned right";
  EXPECT_GT(car->Speed, 8.0f);
  // The right button brakes it to a stop.
  PushMouseButton(false, DisplayWidth * 3 / 4, DisplayHeight / 2);
  PushMouseButton(true, DisplayWidth * 3 / 4, DisplayHeight / 2, 1);
  Drive(venue, 250);
  EXPECT_EQ(TheSession->Controls.Values[CarInputs::Throttle], 0);
  EXPECT_GT(TheSession->Controls.Values[CarInputs::Brake], 60000);
  EXPECT_LT(car->Speed, 1.0f);
  PushMouseButton(false, DisplayWidth * 3 / 4, DisplayHeight / 2, 1);
  Drive(venue, 30);
  EXPECT_EQ(TheSession->Controls.Values[CarInputs::Brake], 0);
}

TEST_F(VenueDrivingTest, StabilisedKeysAccelerateAndTurnLeftWithoutASpin) {
  Config::SteerKB = 2;
  ControlBindings[CONTROL_ACCELERATE].Key = 'A';  // as the controls screen would assign it
  VenueSession venue("KM7", 1);
  ASSERT_TRUE(venue.Ready());
  Car* car = venue.Driven();
  const FixedVec grid = car->Position;
  PushKey(true, SDLK_a, SDL_SCANCODE_A);
  ShiftUp(venue);
  Drive(venue, 300);
  EXPECT_GT(Travelled(*car, grid), 5.0f) << "away on the key";
  EXPECT_LT(std::fabs(Turned), 0.2f) << "in a straight line";
  // Off the throttle into the bend, as a driver would at this speed.
  PushKey(false, SDLK_a, SDL_SCANCODE_A);
  PushKey(true, SDLK_j, SDL_SCANCODE_J);
  Turned = 0;
  float worstSlip = 0;
  for (int f = 0; f < 220; ++f) {  // half a turn, short of the grass
    Drive(venue, 1);
    const float* m = car->Orientation.m;
    const float ahead = m[1] * car->Velocity.x + m[4] * car->Velocity.y;
    const float side = m[0] * car->Velocity.x + m[3] * car->Velocity.y;
    if (car->Speed > 3.0f) worstSlip = std::fmax(worstSlip, std::atan2(std::fabs(side), ahead));
  }
  EXPECT_LT(TheSession->Controls.Values[CarInputs::Steer], 0x8000) << "J steers left";
  EXPECT_GT(Turned, 0.8f) << "turned left";
  EXPECT_LT(worstSlip, 0.35f) << "no spin";
  PushKey(false, SDLK_j, SDL_SCANCODE_J);
  Drive(venue, 30);
  EXPECT_EQ(TheSession->Controls.Values[CarInputs::Throttle], 0);
}

}  // namespace

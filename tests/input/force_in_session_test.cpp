// Force feedback in a session: a local car on the first venue driven with a
// virtual wheel and pedals ("Control Type " 1), the force-feedback device on
// the recording backend. The game frame's force reaches the device while the
// car is driven, follows the car's aligning torque and lets go when paused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "input/controllers.h"
#include "input/force_feedback.h"
#include "platform/haptics_recording.h"
#include "platform/virtual_joysticks.h"
#include "platform/window.h"
#include "race/game_session.h"
#include "test_support/temp_folder.h"
#include "test_support/venue_session.h"
#include "control_settings.h"
#include "window_events.h"

namespace {

std::vector<HapticCall> Updates() {
  std::vector<HapticCall> out;
  for (const HapticCall& c : RecordedHapticCalls())
    if (std::string(c.Name) == "Update") out.push_back(c);
  return out;
}

class ForceInSessionTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Config::ControlType = 1;
    Config::FFStrength = 50;
    Config::FFStepNum = 256;
    FFSwitch = 1;
    FFSteerDevice = FFShiftDevice = 0;
    ResetFrameSteerForce();
    wheel_ = PlatformAttachVirtualJoystick("Test Racing Wheel", 2, 6, 32, 1);
    ASSERT_GE(wheel_, 0);
    PlatformUseRecordingHaptics(1);
    ForgetControllerStarts();
    StartControllers();  // the first start: the controls file (wheel defaults)
    StartControllers();  // any later one sets up the force feedback
    ASSERT_EQ(ControllerCount, 1);
    ASSERT_GE(FFSteer.Device, 0);
  }
  void TearDown() override {
    GamePaused = 0;
    ReleaseControllers();
    ClearForceFeedbackState();
    PlatformUseSdlHaptics();
    if (wheel_ >= 0) PlatformDetachVirtualJoystick(wheel_);
    MainWindowTest::TearDown();
  }
  void Drive(VenueSession& venue, int frames) {
    for (int f = 0; f < frames && TheSession; ++f) {
      PumpWindowMessages();
      venue.Frames(1);
    }
  }
  // Radians, positive to the left of the grid's heading.
  static float Heading(const Car& car) { return std::atan2(-car.Orientation.m[1], car.Orientation.m[4]); }
  static float Sent() {
    const auto u = Updates();
    return u.empty() ? 0.0f : (float)u.back().Magnitude / 10000.0f;
  }
  TempProgramFolder folder_;
  int wheel_ = -1;
};

TEST_F(ForceInSessionTest, TheWheelPushesBackWhileDrivenAndLetsGoWhenPaused) {
  VenueSession venue("KM7", 1);
  ASSERT_TRUE(venue.Ready());
  Car* car = venue.Driven();
  Drive(venue, 30);  // the clock starts a quarter of a second after the car is loaded
  // Every axis through its travel once, so that the ranges are learnt.
  for (int v : {-32768, 32767}) {
    for (int a = 0; a < 6; ++a) PlatformSetVirtualAxis(wheel_, a, v);
    Drive(venue, 1);
  }
  // Pedals: throttle part open, brake released; the wheel a little left.
  PlatformSetVirtualAxis(wheel_, 0, -6000);
  PlatformSetVirtualAxis(wheel_, 2, 32767);
  PlatformSetVirtualAxis(wheel_, 1, -8000);
  const int firstGear = car->Gear;
  PlatformSetVirtualButton(wheel_, 4, 1);
  Drive(venue, 5);
  PlatformSetVirtualButton(wheel_, 4, 0);
  ClearRecordedHapticCalls();
  const float heading = Heading(*car);
  Drive(venue, 400);
  ASSERT_GT(car->Speed, 3.0f) << "driven away with the pedals";
  EXPECT_GT(car->Gear, firstGear) << "button 4 shifts up";
  float turned = Heading(*car) - heading;
  turned = turned > 3.14159f ? turned - 6.28318f : turned < -3.14159f ? turned + 6.28318f : turned;
  EXPECT_GT(turned, 0.05f) << "the wheel a little left turns it left";
  ASSERT_FALSE(Updates().empty()) << "forces reach the device while driving";
  const float torque = car->AligningTorqueSum;
  ASSERT_GT(std::fabs(torque), 1.0f);
  EXPECT_NE(Sent(), 0.0f);
  EXPECT_EQ(Sent() > 0, torque > 0) << "the force follows the aligning torque";
  // The other way round the sign turns with it.
  PlatformSetVirtualAxis(wheel_, 0, 6000);
  Drive(venue, 300);
  ASSERT_NE(car->AligningTorqueSum > 0, torque > 0);
  EXPECT_EQ(Sent() > 0, car->AligningTorqueSum > 0);
  // Paused: not driven, the force is 0 within a second of frames.
  GamePaused = 1;
  Drive(venue, 100);
  EXPECT_EQ(Sent(), 0.0f);
}

}  // namespace

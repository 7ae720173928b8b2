// A car on the test road driven through the real input path: SDL events
// through the window layer (and a virtual SDL wheel through the controller
// layer) into ReadLocalControls once a frame, its controls copied into the
// car before each physics step, as a new user would drive it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "input/control_assignments.h"
#include "input/controllers.h"
#include "input/controls_file.h"
#include "input/local_controls.h"
#include "platform/virtual_joysticks.h"
#include "platform/window.h"
#include "test_support/car_drive.h"
#include "test_support/sdl_input.h"
#include "test_support/temp_folder.h"
#include "control_settings.h"

namespace {

class LocalDrivingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(KeyDown, 0, sizeof KeyDown);
    TheMouseEvent = MouseEvent{};
    CurrentScreen = nullptr;
    RegisterMessageHandlers();
    ASSERT_EQ(CreateMainWindow(nullptr, 0, 0), 1);
    DisplayWidth = 1024;
    DisplayHeight = 768;
    Pump();
    DefaultControlSettings();
  }
  void TearDown() override {
    ReleaseControllers();
    if (wheel_ >= 0) PlatformDetachVirtualJoystick(wheel_);
    DestroyMainWindow();
    memset(KeyDown, 0, sizeof KeyDown);
  }
  static void Pump() {
    WindowMessage m;
    while (PlatformPeekMessage(&m)) DispatchWindowMessage(m);
  }
  static void MouseTo(int x, int y) { PushMouseMotion(x, y); }
  static void LeftButton(bool down, int x, int y) { PushMouseButton(down, x, y); }
  static void Key(bool down, SDL_Keycode sym, SDL_Scancode scancode) { PushKey(down, sym, scancode); }
  // S pressed for one frame: out of neutral into first.
  void ShiftUp() {
    Key(true, SDLK_s, SDL_SCANCODE_S);
    Drive(1);
    Key(false, SDLK_s, SDL_SCANCODE_S);
  }
  // Frames of 10 ms: events, the local controls, the controls into the car, one step.
  void Drive(int frames) {
    for (int f = 0; f < frames; ++f) {
      Pump();
      ReadLocalControls(&controls_);
      car_->Inputs = controls_.Controls;
      drive_.Step();
      ASSERT_FALSE(CarDrive::HasNaN(*car_));
    }
  }
  void AddCar(int autoGears) {
    car_ = drive_.AddCar(0, 0.0f, 0.0f, autoGears);
    ASSERT_NE(car_, nullptr);
    drive_.Step(100);  // settled on its springs
    ResetLocalControls(&controls_);
    controls_.LocalCar = controls_.ViewedCar = car_;
    controls_.ControlsActive = 1;
    controls_.MayDrive = 1;
  }
  // Heading in radians, positive to the left of the start's +y.
  float Heading() const { return std::atan2(-car_->Orientation.m[1], car_->Orientation.m[4]); }
  float X() const { return FixedToFloatValue(car_->Position.x); }
  // The angle between where the car points and where it goes.
  float Slip() const {
    const float* m = car_->Orientation.m;
    const float ahead = m[1] * car_->Velocity.x + m[4] * car_->Velocity.y;
    const float side = m[0] * car_->Velocity.x + m[3] * car_->Velocity.y;
    return std::atan2(std::fabs(side), ahead);
  }

  TempProgramFolder folder_;
  CarDrive drive_;
  Car* car_ = nullptr;
  LocalControls controls_{};
  int wheel_ = -1;
};

TEST_F(LocalDrivingTest, ThePointerSteersAndTheLeftButtonAccelerates) {
  AddCar(1);
  MouseTo(768, 384);
  LeftButton(true, 768, 384);
  ShiftUp();
  Drive(1000);
  EXPECT_GT(car_->Speed, 5.0f);
  EXPECT_LT(Heading(), -0.5f);  // turned right
  EXPECT_GT(X(), 5.0f);
  LeftButton(false, 768, 384);
  Drive(30);  // the key-driven throttle falls at "Thr Brk Rate " per second
  EXPECT_EQ(controls_.Controls.Values[CarInputs::Throttle], 0);
}

TEST_F(LocalDrivingTest, StabilisedKeysTurnLeftWithoutASpin) {
  Config::SteerKB = 2;
  AddCar(1);
  LeftButton(true, 512, 384);
  ShiftUp();
  Drive(300);  // away in a straight line first
  Key(true, SDLK_j, SDL_SCANCODE_J);
  float worstSlip = 0, turned = 0, last = Heading();
  for (int f = 0; f < 700; ++f) {
    Drive(1);
    if (car_->Speed > 3.0f) worstSlip = std::max(worstSlip, Slip());
    float d = Heading() - last;
    d = d > 3.14159f ? d - 6.28318f : d < -3.14159f ? d + 6.28318f : d;
    turned += d;
    last = Heading();
  }
  EXPECT_GT(car_->Speed, 5.0f);
  EXPECT_GT(turned, 1.0f);  // turned left
  EXPECT_LT(worstSlip, 0.35f);  // held at the front tyres' grip: no spin
  Key(false, SDLK_j, SDL_SCANCODE_J);
  LeftButton(false, 512, 384);
  Drive(1);
}

TEST_F(LocalDrivingTest, AWheelAndPedalsDriveAndButtonFourShiftsUp) {
  Config::ControlType = 1;
  wheel_ = PlatformAttachVirtualJoystick("Test Racing Wheel", 2, 6, 32, 1);
  ASSERT_GE(wheel_, 0);
  ForgetControllerStarts();
  StartControllers();
  ASSERT_EQ(ControllerCount, 1);
  ASSERT_EQ(ThrottleBrakeMode, PEDALS_SEPARATE);  // the wheel defaults
  AddCar(0);
  // Every axis through its travel once, so that the ranges are learnt.
  for (int v : {-32768, 32767}) {
    for (int a = 0; a < 6; ++a) PlatformSetVirtualAxis(wheel_, a, v);
    Drive(1);
  }
  // Pedals at rest (inverted: released reads the top), wheel a little left.
  PlatformSetVirtualAxis(wheel_, 0, -8000);
  PlatformSetVirtualAxis(wheel_, 2, 32767);
  PlatformSetVirtualAxis(wheel_, 1, -32768);  // throttle floored
  const int firstGear = car_->Gear;
  PlatformSetVirtualButton(wheel_, 4, 1);
  Drive(5);
  PlatformSetVirtualButton(wheel_, 4, 0);
  Drive(995);
  EXPECT_GT(car_->Gear, firstGear);
  EXPECT_GT(car_->Speed, 5.0f);
  EXPECT_GT(Heading(), 0.3f);  // turned left
  // The brake pedal stops it.
  PlatformSetVirtualAxis(wheel_, 1, 32767);
  PlatformSetVirtualAxis(wheel_, 2, -32768);
  Drive(500);
  EXPECT_LT(car_->Speed, 1.0f);
}

}  // namespace

// Controllers over virtual SDL devices: registration, hats, calibration,
// the controls they start with, function-key buttons and a lost controller.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/config_keys.h"
#include "frame/main_window.h"
#include "input/control_assignments.h"
#include "input/controllers.h"
#include "input/controls_file.h"
#include "input/local_controls.h"
#include "input/steering.h"
#include "frame/constants.h"
#include "platform/virtual_joysticks.h"
#include "test_support/temp_folder.h"

namespace {

// SDL's axis value for a reading of the -1000..1000 range.
int Raw(int reading) { return reading * 32767 / 1000; }

class ControllersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultControls();
    ResetAxisCalibration();
    CalibrationLock = 0;
    ThrottleBrakeMode = PEDALS_COMBINED;
    Config::CombinedNonLinear = 0;
  }
  void TearDown() override {
    ReleaseControllers();
    for (int h : made_) PlatformDetachVirtualJoystick(h);
  }
  int Attach(const char* name, int type, int axes, int buttons, int hats) {
    const int h = PlatformAttachVirtualJoystick(name, type, axes, buttons, hats);
    EXPECT_GE(h, 0);
    made_.push_back(h);
    return h;
  }
  TempProgramFolder folder_;
  std::vector<int> made_;
};

TEST_F(ControllersTest, AWheelRegistersItsAxesButtonsAndHat) {
  Attach("Test Wheel", 2, 6, 32, 1);
  ASSERT_EQ(InitDirectInput(), 0u);
  ASSERT_EQ(ControllerCount, 1);
  EXPECT_STREQ(Controllers[0].Name, "Test Wheel");
  EXPECT_EQ(Controllers[0].Type, 2);
  EXPECT_EQ(Controllers[0].Pedals, 1);
  EXPECT_EQ(AxisRecordCount, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(AxisRecords[i].Slot, i);
  EXPECT_EQ(Controllers[0].Hats, 1);
  EXPECT_EQ(ButtonByteCount, 36);
  // Hat bytes follow the 32 buttons: one per exact direction, none for a diagonal.
  struct Case {
    int Direction;
    int Byte;  // -1 none
  } cases[] = {{0, 0}, {9000, 1}, {18000, 2}, {27000, 3}, {4500, -1}, {-1, -1}};
  for (const Case& c : cases) {
    PlatformSetVirtualHat(made_[0], 0, c.Direction);
    ReadControllers();
    for (int b = 0; b < 4; ++b) EXPECT_EQ(ButtonBytes[32 + b], b == c.Byte ? 0xFF : 0) << c.Direction << " " << b;
  }
  PlatformSetVirtualButton(made_[0], 31, 1);
  ReadControllers();
  EXPECT_EQ(ButtonBytes[31], 0x80);
}

TEST_F(ControllersTest, ControllersAreOrderedByNameAndTyped) {
  Attach("Zeta Pad", 4, 2, 10, 0);
  Attach("alpha steering WHEEL", 0, 7, 4, 0);  // a wheel by its name; 7 axes
  Attach("Beta Stick", 3, 3, 4, 2);
  ASSERT_EQ(InitDirectInput(), 0u);
  ASSERT_EQ(ControllerCount, 3);
  EXPECT_STREQ(Controllers[0].Name, "Beta Stick");
  EXPECT_EQ(Controllers[0].Type, 3);
  EXPECT_STREQ(Controllers[1].Name, "Zeta Pad");
  EXPECT_EQ(Controllers[1].Type, 4);
  EXPECT_STREQ(Controllers[2].Name, "alpha steering WHEEL");
  EXPECT_EQ(Controllers[2].Type, 2);
  // Offsets run on: 3 axes, 2 axes, then 7 axes and the second slider slot.
  EXPECT_EQ(Controllers[1].FirstAxis, 3);
  EXPECT_EQ(Controllers[2].FirstAxis, 5);
  EXPECT_EQ(AxisRecordCount, 5 + 8);
  EXPECT_EQ(AxisRecords[12].Slot, 7);
  EXPECT_EQ(Controllers[1].ButtonOffset, 32 + 8);
  EXPECT_EQ(Controllers[2].ButtonOffset, 32 + 8 + 32);
  PlatformSetVirtualAxis(made_[1], 6, Raw(500));
  ReadControllers();
  EXPECT_EQ(AxisRecords[11].Value, 500);
  EXPECT_EQ(AxisRecords[12].Value, 0);  // the second slider of a lone-slider device
}

TEST_F(ControllersTest, RangesAreLearntThenLockedAndCentred) {
  const int wheel = Attach("Test Wheel", 2, 6, 32, 1);
  ASSERT_EQ(InitDirectInput(), 0u);
  // Untouched after the reset: span 0, reads 0.
  EXPECT_EQ(AxisCentred(0), 0.0f);
  for (int r : {-600, 700, 100}) {
    PlatformSetVirtualAxis(wheel, 0, Raw(r));
    ReadControllers();
  }
  EXPECT_EQ(AxisRecords[0].Min, -600);
  EXPECT_EQ(AxisRecords[0].Max, 700);
  EXPECT_NEAR(AxisUnit(0), 700.0f / 1300.0f, 1e-6f);
  CalibrationLock = 1;
  PlatformSetVirtualAxis(wheel, 0, Raw(-1000));
  ReadControllers();
  EXPECT_EQ(AxisRecords[0].Value, -600);
  EXPECT_EQ(AxisUnit(0), 0.0f);
  EXPECT_EQ(AxisCentred(0), -1.0f);
  // An axis never learnt keeps learning under the lock instead of clamping
  // into the reversed range 1000..-1000 (full travel from an untouched axis).
  AxisRecords[1].Min = 1000;
  AxisRecords[1].Max = -1000;
  PlatformSetVirtualAxis(wheel, 1, Raw(-300));
  ReadControllers();
  EXPECT_EQ(AxisCentred(1), 0.0f);
  ReadControllers();
  PlatformSetVirtualAxis(wheel, 1, Raw(300));
  ReadControllers();
  EXPECT_EQ(AxisRecords[1].Min, -300);
  EXPECT_EQ(AxisRecords[1].Max, 300);

  AxisRecords[2] = {2, 200, -800, 900};
  CentreAxisRange(2);
  EXPECT_EQ(AxisRecords[2].Min, -500);
  EXPECT_EQ(AxisRecords[2].Max, 900);
}

TEST_F(ControllersTest, ALoneWheelWithoutAFileGetsTheWheelDefaults) {
  Attach("Racing Wheel (USB): Pro", 2, 6, 32, 1);
  ForgetControllerStarts();
  StartControllers();
  EXPECT_STREQ(ControlsPath(), "data\\misc\\Racing_Wheel_USB__Pro.con");
  EXPECT_EQ(ThrottleBrakeMode, PEDALS_SEPARATE);
  EXPECT_FLOAT_EQ(WheelTurn, 270);
  EXPECT_EQ(ControlBindings[CONTROL_SHIFT_UP].Button, 4);
  EXPECT_EQ(ControlBindings[CONTROL_REVERSE].Button, 14);
  EXPECT_EQ(ControlBindings[CONTROL_FIRST + 6].Button, -1);
  EXPECT_EQ(ControlBindings[CONTROL_SHIFT_UP].Key, 'S');
}

TEST_F(ControllersTest, AWheelsRawAxisToTheCarsSteer) {
  const int wheel = Attach("Test Wheel", 2, 6, 32, 1);
  ASSERT_EQ(InitDirectInput(), 0u);
  for (int v : {-32768, 32767}) {
    PlatformSetVirtualAxis(wheel, 0, v);
    ReadControllers();
  }
  Config::ControlType = 1;
  Config::SteerSmooth = Config::SpeedSteerReductionWM = 0;
  Car car;
  LocalControls c{};
  c.LocalCar = &car;
  struct Case {
    int Raw;          // SDL's axis value
    float Turn;       // the user's wheel, degrees
    float CarLock;    // the car's steering wheel, degrees lock to lock
    float Compensation;
    int Expected;
  } cases[] = {
      {-16384, 270, 720, 0, 16384},   // half left
      {0, 270, 720, 1, 0x8000},       // centre
      {16384, 900, 450, 1, 65535},    // a quarter turn right of 900 on a 450 car: full lock
      {8192, 900, 450, 1, 49152},     // an eighth turn: half lock
      {32767, 900, 450, 1, 65535},
      {-32768, 270, 450, 1, 1},       // full left stays full left under the cubic
  };
  for (const Case& k : cases) {
    PlatformSetVirtualAxis(wheel, 0, k.Raw);
    PollControls();
    WheelTurn = k.Turn;
    car.SteeringTurn = k.CarLock * Pi / 360.0f;
    Config::TurnCompensation = k.Compensation;
    c.SmoothedSteer = 0;
    EXPECT_EQ(ComputeSteer(&c), k.Expected) << k.Raw << " " << k.Turn;
  }
}

int FunctionPresses = 0, LastPressKey = 0, LastPressCtrl = 0;
void CountPress(int ctrl, int, int, int key) {
  ++FunctionPresses;
  LastPressKey = key;
  LastPressCtrl = ctrl;
}

TEST_F(ControllersTest, AFunctionKeyButtonPressesOncePerPress) {
  const int pad = Attach("Pad", 4, 2, 12, 0);
  ASSERT_EQ(InitDirectInput(), 0u);
  AssignButton(CONTROL_CTRL_F1 + 2, 7);
  FunctionKeyPress = CountPress;
  FunctionPresses = 0;
  for (int down : {1, 1, 1, 0, 0, 1, 1, 0}) {
    PlatformSetVirtualButton(pad, 7, down);
    PollControls();
  }
  FunctionKeyPress = SimulateKeyPress;
  EXPECT_EQ(FunctionPresses, 2);
  EXPECT_EQ(LastPressKey, 114);  // F3
  EXPECT_EQ(LastPressCtrl, 1);
}

TEST_F(ControllersTest, ALostControllerRestsWhileTheOthersKeepReading) {
  const int pedals = Attach("A Pedals", 0, 3, 4, 0);
  const int pad = Attach("B Pad", 4, 2, 8, 0);
  ASSERT_EQ(InitDirectInput(), 0u);
  ThrottleBrakeMode = PEDALS_SEPARATE;
  AssignAxis(AXIS_THROTTLE, 1);  // inverted (a pedal at rest reads its top)
  AssignAxis(AXIS_STEER, 3);     // the pad's X axis
  AssignButton(CONTROL_HORN, 0);
  for (int r : {1000, -1000}) {
    PlatformSetVirtualAxis(pedals, 1, Raw(r));
    PlatformSetVirtualAxis(pad, 0, Raw(-r));
    PollControls();
  }
  PlatformSetVirtualButton(pedals, 0, 1);
  PollControls();
  EXPECT_FLOAT_EQ(ControlValues.Throttle, 1.0f);  // floored
  EXPECT_TRUE(IsControlDown(CONTROL_HORN, 0));
  PlatformDetachVirtualJoystick(pedals);
  made_.erase(made_.begin());
  PollControls();
  EXPECT_EQ(ControlValues.Throttle, 0.0f);
  EXPECT_FALSE(IsControlDown(CONTROL_HORN, 0));
  PlatformSetVirtualAxis(pad, 0, Raw(-1000));
  PollControls();
  EXPECT_FLOAT_EQ(ControlValues.Steer, -1.0f);
  // An axis not registered in this run rests too, inverted or not.
  AssignAxis(AXIS_BRAKE, 40);
  AxisBindings[AXIS_BRAKE].Invert = 1;
  PollControls();
  EXPECT_EQ(ControlValues.Brake, 0.0f);
}

}  // namespace

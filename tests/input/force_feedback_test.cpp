// Force feedback over the recording backend: what the device is sent for a
// force, how the devices are chosen and set up, the time-out, and the game
// frame's force on a car driven on the test road.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "input/controllers.h"
#include "input/force_feedback.h"
#include "platform/haptics.h"
#include "platform/haptics_recording.h"
#include "test_support/car_drive.h"
#include "ui/message_lines.h"

namespace {

std::vector<std::string> ShownTexts() {
  std::vector<std::string> out;
  for (const MessageLine& line : ShownMessages)
    if (line.Text[0]) out.push_back(line.Text);
  return out;
}

std::vector<HapticCall> CallsNamed(const char* name) {
  std::vector<HapticCall> out;
  for (const HapticCall& c : RecordedHapticCalls())
    if (std::string(c.Name) == name) out.push_back(c);
  return out;
}

class ForceFeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearMessages();
    FFSwitch = 1;
    FFSteerDevice = FFShiftDevice = 0;
    FFShifterAsked = 0;
    FrameElapsed = 10;
    Config::FFStrength = 50;
    Config::FFStepNum = 256;
    ResetFrameSteerForce();
  }
  void TearDown() override {
    ClearForceFeedbackState();
    ControllerCount = 0;
    PlatformUseSdlHaptics();
  }
  // `devices` force-feedback controllers in the table; the steer device set up.
  void Attach(int devices) {
    PlatformUseRecordingHaptics(devices);
    ControllerCount = devices;
  }
  HapticCall LastUpdate() {
    const auto u = CallsNamed("Update");
    EXPECT_FALSE(u.empty());
    return u.empty() ? HapticCall{} : u.back();
  }
};

TEST(HapticTranslation, LevelsAndDirectionsForOneAndTwoAxes) {
  struct Case {
    int Axes, Dx, Dy, Magnitude;
    int Kind, Sx, Sy, Level;
  } cases[] = {
      {1, 0, 0, 10000, HAPTIC_DIRECTION_STEERING, 0, 0, 32767},
      {1, 0, 0, -10000, HAPTIC_DIRECTION_STEERING, 0, 0, -32767},
      {1, 0, 0, -2500, HAPTIC_DIRECTION_STEERING, 0, 0, -8192},
      {1, 0, 0, 1, HAPTIC_DIRECTION_STEERING, 0, 0, 3},
      {1, 0, 0, 0, HAPTIC_DIRECTION_STEERING, 0, 0, 0},
      {2, -2500, 0, 2500, HAPTIC_DIRECTION_CARTESIAN, -2500, 0, 8192},
      {2, 3000, -4000, 5000, HAPTIC_DIRECTION_CARTESIAN, 3000, -4000, 16384},
      // Two axes push along the direction: the level is never negative.
      {2, -10000, 0, -10000, HAPTIC_DIRECTION_CARTESIAN, -10000, 0, 32767},
  };
  for (const Case& c : cases) {
    const int d[2] = {c.Dx, c.Dy};
    const HapticConstantForce f = TranslateConstantForce(c.Axes, d, c.Magnitude);
    SCOPED_TRACE(c.Magnitude);
    EXPECT_EQ(f.DirectionKind, c.Kind);
    EXPECT_EQ(f.Direction[0], c.Sx);
    EXPECT_EQ(f.Direction[1], c.Sy);
    EXPECT_EQ(f.Direction[2], 0);
    EXPECT_EQ(f.Level, c.Level);
  }
}

TEST_F(ForceFeedbackTest, SteerForceIsScaledClampedAndRoundedForEitherDevice) {
  struct Case {
    int Axes;
    float Force;
    int Dx, Magnitude, Level;
  } cases[] = {
      {1, 1.5f, 0, 10000, 32767},       {1, -0.00004f, 0, 0, 0},       {1, -0.25f, 0, -2500, -8192},
      {2, -0.25f, -2500, 2500, 8192},   {2, 1.5f, 10000, 10000, 32767}, {1, NAN, 0, 0, 0},
      {2, -INFINITY, 0, 0, 0},          {1, -3.0f, 0, -10000, -32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Force);
    Attach(1);
    PlatformSetRecordedHapticAxes(0, c.Axes);
    ASSERT_EQ(EnumerateControllers(), 0u);
    ASSERT_EQ(FFSteer.Axes, c.Axes);
    EXPECT_EQ(SetSteerForce(c.Force), 0u);
    const HapticCall u = LastUpdate();
    EXPECT_EQ(u.Direction[0], c.Dx);
    EXPECT_EQ(u.Direction[1], 0);
    EXPECT_EQ(u.Magnitude, c.Magnitude);
    EXPECT_EQ(u.Sent.Level, c.Level);
    EXPECT_EQ(u.Sent.DirectionKind, c.Axes == 2 ? HAPTIC_DIRECTION_CARTESIAN : HAPTIC_DIRECTION_STEERING);
    ClearForceFeedbackState();
  }
}

TEST_F(ForceFeedbackTest, SetUpOpensTheChosenDeviceAndStartsItsEffectOnce) {
  Attach(3);
  PlatformSetRecordedHapticAxes(1, 4);  // more than two actuators count as two
  FFSteerDevice = 1;
  ASSERT_EQ(EnumerateControllers(), 0u);
  EXPECT_EQ(FFDevicesFound, 3);
  std::vector<std::string> names;
  for (const HapticCall& c : RecordedHapticCalls()) names.push_back(c.Name);
  const std::vector<std::string> expected = {"Devices", "Open", "Autocentre", "Axes", "NewEffect", "Acquire", "Run"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(CallsNamed("Open")[0].Device, 1);
  EXPECT_EQ(FFSteer.Axes, 2);
  EXPECT_EQ(CallsNamed("NewEffect")[0].Sent.Level, 0);
  EXPECT_EQ(RecordedOpenHaptics(), 1);
  // Without a steer device nothing is sent.
  ClearForceFeedbackState();
  ClearRecordedHapticCalls();
  EXPECT_EQ(SetSteerForce(0.5f), 0u);
  SetShiftForce(0.5f, 0.5f);
  EXPECT_TRUE(RecordedHapticCalls().empty());
}

TEST_F(ForceFeedbackTest, StaleIndicesFallBackWithoutLosingAValidChoiceOrLeavingDevicesOpen) {
  // A steer index beyond the devices found: the first device, index stored as 0.
  Attach(2);
  FFSteerDevice = 5;
  ASSERT_EQ(EnumerateControllers(), 0u);
  EXPECT_EQ(FFSteerDevice, 0);
  ASSERT_GE(FFSteer.Device, 0);
  EXPECT_EQ(CallsNamed("Open").back().Device, 0);
  EXPECT_EQ(RecordedOpenHaptics(), 1);
  ClearForceFeedbackState();

  // A stale shift index nothing uses leaves a valid steer choice alone.
  Attach(2);
  FFSteerDevice = 1;
  FFShiftDevice = 7;
  ASSERT_EQ(EnumerateControllers(), 0u);
  EXPECT_EQ(FFSteerDevice, 1);
  EXPECT_EQ(FFShiftDevice, 7);
  ASSERT_EQ(CallsNamed("Open").size(), 1u);
  EXPECT_EQ(CallsNamed("Open")[0].Device, 1);
  ReleaseControllers();
  EXPECT_EQ(RecordedOpenHaptics(), 0);

  // With a shifter asked for, the stale shift index alone goes to 0 and the
  // first pass's device is closed before the second pass opens it again.
  Attach(2);
  ControllerCount = 2;
  FFShifterAsked = 1;
  FFSteerDevice = 1;
  FFShiftDevice = 7;
  ASSERT_EQ(EnumerateControllers(), 0u);
  EXPECT_EQ(FFSteerDevice, 1);
  EXPECT_EQ(FFShiftDevice, 0);
  EXPECT_EQ(RecordedOpenHaptics(), 2);
  EXPECT_GE(FFShift.Device, 0);
  EXPECT_EQ(CallsNamed("Close").size(), 1u);
}

TEST_F(ForceFeedbackTest, FailuresAreReportedAndLeaveNoDevice) {
  struct Case {
    const char* Call;
    std::vector<std::string> Messages;
  } cases[] = {
      {"NewEffect", {"CreateEffect failed (1 axes)", "Could not set up FF steer device"}},
      {"Axes", {"DI : EnumObjects - DIERR_GENERIC", "Could not set up FF steer device"}},
      // Only logged: the device is simply not used.
      {"Open", {"DI : CreateDevice - DIERR_GENERIC"}},
      {"Autocentre", {"DI : SetProperty - DIERR_UNSUPPORTED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Call);
    ClearMessages();
    Attach(1);
    PlatformFailHapticCall(c.Call, std::string(c.Call) == "Autocentre" ? HAPTIC_UNSUPPORTED : HAPTIC_GENERIC);
    EXPECT_EQ(EnumerateControllers(), 0u);
    EXPECT_EQ(ShownTexts(), c.Messages);
    EXPECT_LT(FFSteer.Device, 0);
    EXPECT_EQ(RecordedOpenHaptics(), 0);
    EXPECT_EQ(SetSteerForce(0.5f), 0u);
    EXPECT_TRUE(CallsNamed("Update").empty());
    EXPECT_TRUE(CallsNamed("Run").empty());
    ClearForceFeedbackState();
  }
  // A failed enumeration gives its result.
  Attach(1);
  PlatformFailHapticCall("Devices", HAPTIC_GENERIC);
  EXPECT_EQ(EnumerateControllers(), HAPTIC_GENERIC);
  // The switch off: nothing is asked of the layer.
  Attach(1);
  FFSwitch = 0;
  EXPECT_EQ(EnumerateControllers(), 0u);
  EXPECT_TRUE(RecordedHapticCalls().empty());
}

TEST_F(ForceFeedbackTest, WithoutTheKeyboardTheEffectStaysStopped) {
  Attach(1);
  PlatformSetHapticFocus(0);
  ClearMessages();
  ASSERT_EQ(EnumerateControllers(), 0u);
  EXPECT_EQ(CallsNamed("Acquire").size(), 1u);
  EXPECT_TRUE(CallsNamed("Run").empty());
  EXPECT_TRUE(ShownTexts().empty());
  // Another acquire failure is logged.
  ClearForceFeedbackState();
  Attach(1);
  PlatformFailHapticCall("Acquire", HAPTIC_GENERIC);
  ASSERT_EQ(EnumerateControllers(), 0u);
  EXPECT_TRUE(CallsNamed("Run").empty());
  EXPECT_EQ(ShownTexts().back(), "DI : FFDevice - DIERR_GENERIC");
}

TEST_F(ForceFeedbackTest, AForceNotRenewedFallsToZeroAfterASecondOfFrames) {
  Attach(1);
  ASSERT_EQ(EnumerateControllers(), 0u);
  SetSteerForce(0.4f);
  ClearRecordedHapticCalls();
  for (int frame = 0; frame < 99; ++frame) UpdateFFTimeout();
  EXPECT_TRUE(CallsNamed("Update").empty());  // 990 ms: still on
  UpdateFFTimeout();
  ASSERT_EQ(CallsNamed("Update").size(), 1u);
  EXPECT_EQ(LastUpdate().Magnitude, 0);
  // Frames of another length count their own milliseconds.
  SetSteerForce(0.4f);
  ClearRecordedHapticCalls();
  FrameElapsed = 400;
  UpdateFFTimeout();
  UpdateFFTimeout();
  EXPECT_TRUE(CallsNamed("Update").empty());
  UpdateFFTimeout();
  EXPECT_EQ(CallsNamed("Update").size(), 1u);
}

TEST_F(ForceFeedbackTest, SmallStepChangesWaitMoreFrames) {
  Config::FFStepNum = 64;
  Attach(1);
  ASSERT_EQ(EnumerateControllers(), 0u);
  // force = FFStrength x value x scale x 0.0002 = 0.01 x value at full fade.
  struct Case {
    int Steps, Frames;
  } cases[] = {{2, 16}, {5, 8}, {11, 4}, {23, 2}, {24, 1}, {64, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Steps);
    ResetFrameSteerForce();
    ClearRecordedHapticCalls();
    const float value = (float)c.Steps / 64.0f * 100.0f;
    for (int frame = 1; frame < c.Frames; ++frame) FrameSteerForceOf(value, 1.0f, 10.0f, 5.0f);
    EXPECT_TRUE(CallsNamed("Update").empty());
    FrameSteerForceOf(value, 1.0f, 10.0f, 5.0f);
    ASSERT_EQ(CallsNamed("Update").size(), 1u);
    EXPECT_EQ(LastUpdate().Magnitude, (int)std::lround(c.Steps / 64.0 * 10000));
    // The same step again sends nothing more.
    for (int frame = 0; frame < 20; ++frame) FrameSteerForceOf(value, 1.0f, 10.0f, 5.0f);
    EXPECT_EQ(CallsNamed("Update").size(), 1u);
  }
}

TEST_F(ForceFeedbackTest, SlowCarsSmoothTheForceAndTheFadeTakesTwoSeconds) {
  Config::FFStepNum = 256;
  Config::FFStrength = 100;
  Attach(1);
  ASSERT_EQ(EnumerateControllers(), 0u);
  struct Case {
    float Speed, DrivingTime, Expected;  // the smoothed force after one frame from 0
  } cases[] = {{10, 5, 0.5f}, {0.5f, 5, 0.1f}, {3, 5, 0.3f}, {10, 1, 0.25f}, {10, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Speed);
    ResetFrameSteerForce();
    ClearRecordedHapticCalls();
    // 0.5 before fade and smoothing; a large change goes out at once.
    FrameSteerForceOf(25.0f, 1.0f, c.Speed, c.DrivingTime);
    const auto u = CallsNamed("Update");
    const int expected = (int)std::lround(std::lround(c.Expected * 256) / 256.0 * 10000);
    if (expected == 0) {
      EXPECT_TRUE(u.empty());
    } else {
      ASSERT_EQ(u.size(), 1u);
      EXPECT_EQ(u.back().Magnitude, expected);
    }
  }
}

// The frame's force on a car stepped on the test road: the force follows the
// aligning torque, fades in, and falls to 0 once the car stops being driven.
TEST_F(ForceFeedbackTest, ACarsForceFollowsItsAligningTorqueAndFadesIn) {
  Config::FFStrength = 50;
  Config::FFStepNum = 256;
  Attach(1);
  ASSERT_EQ(EnumerateControllers(), 0u);
  CarDrive drive;
  Car* car = drive.AddCar(0);
  ASSERT_NE(car, nullptr);
  // Up to speed in a straight line, then a steady circle.
  for (int i = 0; i < 300; ++i) {
    CarDrive::SetInputs(*car, 0.5f, 0, 0);
    drive.Step();
  }
  auto sentForce = [&]() {
    const auto u = CallsNamed("Update");
    return u.empty() ? 0.0f : (float)u.back().Magnitude / 10000.0f;
  };
  float drivingTime = 0;
  float at1 = 0, at3 = 0;
  for (int frame = 1; frame <= 400; ++frame) {
    CarDrive::SetInputs(*car, 0.3f, 0, 0.3f);
    drive.Step();
    drivingTime += 0.01f;
    FrameSteerForce(*car, 1, drivingTime);
    if (frame == 100) at1 = sentForce();
    if (frame == 300) at3 = sentForce();
  }
  const float torque = car->AligningTorqueSum;
  ASSERT_GT(std::fabs(torque), 1.0f);
  EXPECT_NE(at3, 0.0f);
  EXPECT_EQ(at3 > 0, torque > 0);
  EXPECT_NEAR(at1 / at3, 0.5f, 0.08f);
  // Through the other way the sign turns with the torque.
  for (int frame = 0; frame < 300; ++frame) {
    CarDrive::SetInputs(*car, 0.3f, 0, -0.3f);
    drive.Step();
    FrameSteerForce(*car, 1, 5.0f);
  }
  ASSERT_NE(car->AligningTorqueSum > 0, torque > 0);
  EXPECT_EQ(sentForce() > 0, car->AligningTorqueSum > 0);
  EXPECT_NE(sentForce(), 0.0f);
  // Parked or paused: not driven, the force is 0 within 1000 ms of frames.
  ClearRecordedHapticCalls();
  for (int frame = 0; frame < 100; ++frame) FrameSteerForce(*car, 0, 0);
  EXPECT_EQ(sentForce(), 0.0f);
  EXPECT_EQ(CallsNamed("Update").size(), 1u);
}

}  // namespace

// The steer and pedal conversions and the rest of one frame's local
// controls: wheel, mouse and both keyboard modes, pedals from axes and keys,
// shift debounce, edges, horn packets, field of view and head-look codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "input/control_assignments.h"
#include "input/controllers.h"
#include "input/local_controls.h"
#include "input/steering.h"
#include "net/online_session.h"
#include "physics/car_setup.h"
#include "control_settings.h"

namespace {

class SteeringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseControllers();
    DefaultControlSettings();
    InputInitialised = 1;  // started, no controller found
    memset(KeyDown, 0, sizeof KeyDown);
    ResetLocalControls(&c);
    setup_.Lock = 30;
    car_.Setup = &setup_;
    car_.SteeringTurn = 450.0f * Pi / 360.0f;  // 450 degrees lock to lock
    car_.Inputs.Clear();
    c.LocalCar = c.ViewedCar = &car_;
    c.ControlsActive = 1;
    c.MayDrive = 1;
    // Settings that keep the sums of these tests plain.
    Config::ControlType = 1;
    Config::SpeedSteerReductionKB = 0;
    Config::TurnCompensation = 0;
    Config::MouseNonLinear = 0;
    Config::SteerLook = 1;
    ThrottleBrakeMode = PEDALS_SEPARATE;
  }
  void TearDown() override {
    InputInitialised = 0;
    memset(KeyDown, 0, sizeof KeyDown);
    car_.Setup = nullptr;
  }
  static int Out(double v) { return (int)std::lround(v * 32767.0) + 0x8000; }
  LocalControls c{};
  Car car_;
  CarSetup setup_{};
};

TEST_F(SteeringTest, WheelSteeringWithSmoothingCompensationAndTurn) {
  struct Case {
    const char* Name;
    float Raw;           // the steer control value
    float Turn;          // the user's wheel, degrees
    float Compensation;  // "Turn Compensation "
    int Expected;
  } cases[] = {
      {"half left, nothing else", -0.5f, 270, 0, Out(-0.5)},
      {"900 on a 450 car: a quarter turn is full lock", 0.5f, 900, 1, 65535},
      {"900 on a 450 car: beyond stays at full lock", -0.8f, 900, 1, 1},
      {"900 on a 450 car: an eighth turn is half lock", 0.25f, 900, 1, Out(0.5)},
      {"270 on a 450 car: bent by the cubic", 0.5f, 270, 1, Out(0.4 * 0.125 + 0.6 * 0.5)},
      {"270 on a 450 car, half compensation", 0.5f, 270, 0.5f, Out(0.2 * 0.125 + 0.8 * 0.5)},
  };
  for (const Case& k : cases) {
    ControlValues.Steer = k.Raw;
    WheelTurn = k.Turn;
    Config::TurnCompensation = k.Compensation;
    c.SmoothedSteer = 0;
    EXPECT_EQ(ComputeSteer(&c), k.Expected) << k.Name;
  }
  // Smoothing keeps part of the last output; speed takes some steering away.
  Config::TurnCompensation = 0;
  Config::SteerSmooth = 0.5f;
  c.SmoothedSteer = 0;
  ControlValues.Steer = 1;
  EXPECT_EQ(ComputeSteer(&c), Out(0.5));
  EXPECT_EQ(ComputeSteer(&c), Out(0.75));
  Config::SteerSmooth = 0;
  Config::SpeedSteerReductionWM = 1;
  Config::HalfReduceSpeedWM = 50;
  car_.Speed = 50;
  EXPECT_EQ(ComputeSteer(&c), Out(0.5));
  // Rest values while the backdrop is pushed or without a car.
  c.BackdropPushed = 1;
  EXPECT_EQ(ComputeSteer(&c), 0x8000);
  EXPECT_EQ(ComputeThrottle(&c, 0.01f), 0);
  c.BackdropPushed = 0;
  c.LocalCar = nullptr;
  EXPECT_EQ(ComputeSteer(&c), 0x8000);
}

TEST_F(SteeringTest, MouseSteeringFollowsThePointer) {
  Config::ControlType = 0;
  struct Case {
    int X;
    float NonLinear;
    int Expected;
  } cases[] = {{0, 0, 1}, {-40, 0.8f, 1}, {512, 0.8f, 0x8000}, {768, 0, Out(0.5)},
               {768, 0.8f, Out(0.8 * 0.125 + 0.2 * 0.5)}, {4000, 0, Out(1023.0 / 512 - 1) + 0}};
  for (const auto& k : cases) {
    TheMouseEvent.X = k.X;
    Config::MouseNonLinear = k.NonLinear;
    c.SmoothedSteer = 0;
    EXPECT_EQ(ComputeSteer(&c), std::min(k.Expected, 65535)) << k.X;
  }
  c.ChildScreenOpen = 1;
  TheMouseEvent.X = 0;
  EXPECT_EQ(ComputeSteer(&c), 0x8000);
}

TEST_F(SteeringTest, KeyboardSteeringInBothModes) {
  Config::ControlType = 0;
  const float k = 30.0f * Pi / 180.0f;
  struct Case {
    const char* Name;
    int Mode;
    int Left, Right;
    float Start;     // the keyboard angle before the frame
    float Expected;  // after it
  } cases[] = {
      {"left moves towards full left lock", 1, 1, 0, 0, 0.4f * 0.01f},
      {"right moves towards full right lock", 1, 0, 1, 0, -0.4f * 0.01f},
      {"neither returns to the centre", 1, 0, 0, 0.1f, 0.1f - 0.2f * 0.01f},
      {"return stops at the centre", 1, 0, 0, 0.001f, 0},
      {"both hold the angle", 1, 1, 1, 0.2f, 0.2f},
      {"stabilised, both hold the angle", 2, 1, 1, -0.2f, -0.2f},
      {"stabilised at rest: full lock is the target", 2, 1, 0, k - 0.001f, k},
  };
  for (const Case& t : cases) {
    Config::SteerKB = t.Mode;
    KeyDown['J'] = (uint8_t)t.Left;
    KeyDown['K'] = (uint8_t)t.Right;
    c.KeyboardSteerAngle = t.Start;
    // The car already steers there, so the 1.6 rad/s limit leaves the angle.
    car_.Inputs.Values[CarInputs::Steer] = (uint16_t)std::lround(0x8000 - t.Start / k * 32768.0f);
    const int out = ComputeSteer(&c);
    EXPECT_NEAR(c.KeyboardSteerAngle, t.Expected, 1e-6f) << t.Name;
    EXPECT_EQ(out, Out(std::clamp(-(t.Expected / k), -1.0f, 1.0f))) << t.Name;
  }
  // Steer Fast doubles the rate; the commanded steering limits how far the output runs ahead.
  Config::SteerKB = 1;
  KeyDown['J'] = 1;
  KeyDown['K'] = 0;
  AssignKey(CONTROL_STEER_FAST, 'F');
  KeyDown['F'] = 1;
  c.KeyboardSteerAngle = 0;
  car_.Inputs.Values[CarInputs::Steer] = 0x8000;
  EXPECT_EQ(ComputeSteer(&c), Out(-(0.8f * 0.01f) / k));
  c.KeyboardSteerAngle = 0.5f;
  EXPECT_EQ(ComputeSteer(&c), Out(-(1.6f * 0.01f) / k));
  // Keys do not count while a screen covers the game.
  c.ControlsActive = 0;
  c.KeyboardSteerAngle = 0;
  ComputeSteer(&c);
  EXPECT_EQ(c.KeyboardSteerAngle, 0.0f);
}

TEST_F(SteeringTest, StabilisedSteeringFollowsTheSlide) {
  Config::ControlType = 0;
  Config::SteerKB = 2;
  const float k = 30.0f * Pi / 180.0f;
  // Heading +y at 20 m/s with the front axle sliding to the left at b = 0.1 rad.
  memset(car_.Orientation.m, 0, sizeof car_.Orientation.m);
  car_.Orientation.m[0] = car_.Orientation.m[4] = car_.Orientation.m[8] = 1;
  const float b = 0.1f;
  car_.Velocity = Vec3{-20 * std::sin(b), 20 * std::cos(b), 0};
  KeyDown['J'] = 1;
  c.KeyboardSteerAngle = 0;
  car_.Inputs.Values[CarInputs::Steer] = 0x8000;
  ComputeSteer(&c);
  // No grip on the steered wheels: the bounds are the slide itself and the
  // target is upper - offset = b / 2.
  c.KeyboardSteerAngle = b / 2 - 0.001f;
  car_.Inputs.Values[CarInputs::Steer] = (uint16_t)std::lround(0x8000 - b / k * 32768.0f);
  ComputeSteer(&c);
  EXPECT_NEAR(c.KeyboardSteerAngle, b / 2, 1e-5f);
}

TEST_F(SteeringTest, PedalsFromAxesAndKeys) {
  struct Case {
    float Axis;
    int Expected;
  } cases[] = {{0.0f, 0}, {0.04f, 0}, {0.05f, 0}, {0.5f, (int)std::lround(0.45f * 1.1111112f * 65535)},
               {0.95f, 65535}, {1.0f, 65535}};
  for (const Case& k : cases) {
    ControlValues.Throttle = ControlValues.Brake = k.Axis;
    EXPECT_EQ(ComputeThrottle(&c, 0.01f), k.Expected) << k.Axis;
    EXPECT_EQ(ComputeBrake(&c, 0.01f), k.Expected) << k.Axis;
  }
  // The level stays where the axis left it when keys take over.
  ControlValues.Throttle = 0.5f;
  ComputeThrottle(&c, 0.01f);
  ThrottleBrakeMode = PEDALS_BUTTONS;
  KeyDown[1] = 1;  // left mouse button: Accelerate
  EXPECT_EQ(ComputeThrottle(&c, 0.05f), (int)std::lround((0.45f * 1.1111112f + 0.2f) * 65535));
  KeyDown[1] = 0;
  EXPECT_EQ(ComputeThrottle(&c, 0.05f), (int)std::lround(0.45f * 1.1111112f * 65535));
  // The clutch key gives full clutch at once and lets it fall at the rate.
  KeyDown['C'] = 1;
  EXPECT_EQ(ComputeClutch(&c, 0.01f), 65535);
  KeyDown['C'] = 0;
  EXPECT_EQ(ComputeClutch(&c, 0.1f), (int)std::lround(0.6f * 65535));
  // The handbrake ramps both ways; on an axis it reads the axis.
  KeyDown['Q'] = 1;
  EXPECT_EQ(ComputeHandbrake(&c, 0.1f), (int)std::lround(0.4f * 65535));
  HandbrakeKind = KIND_AXIS;
  ControlValues.Handbrake = 0.95f;
  EXPECT_EQ(ComputeHandbrake(&c, 0.1f), 65535);
}

TEST_F(SteeringTest, ShiftsLastTheDebounceTimeAndEdgesOneFrame) {
  Config::ControlType = 0;
  std::vector<int> up, reset;
  for (int f = 0; f < 8; ++f) {
    KeyDown['S'] = f == 0;  // one short press
    KeyDown[' '] = f >= 2;  // Reset held from frame 2
    ReadLocalControls(&c);
    up.push_back(c.Controls.Values[CarInputs::ShiftUp]);
    reset.push_back(c.Controls.Values[CarInputs::Reset]);
  }
  EXPECT_EQ(up, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(reset, (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0}));
  // Pending requests are copied once and cleared.
  c.PendingControls.Values[CarInputs::Headlights] = 3;
  ReadLocalControls(&c);
  EXPECT_EQ(c.Controls.Values[CarInputs::Headlights], 3);
  ReadLocalControls(&c);
  EXPECT_EQ(c.Controls.Values[CarInputs::Headlights], 0);
  EXPECT_EQ(c.PendingControls.Values[CarInputs::HGear], 255);
}

std::vector<std::string> Queued;

TEST_F(SteeringTest, HornAndFlashAreSentOnlyWhenTheyChange) {
  Config::ControlType = 0;
  c.Online = 1;
  c.HornType = 2;
  car_.TypeIndex = 0;
  Queued.clear();
  OnlinePacketHook = [](int index, const void* data, int length) {
    if (index == -1) Queued.emplace_back((const char*)data, (size_t)length);
  };
  for (int held : {0, 1, 1, 1, 0, 0}) {
    KeyDown['B'] = (uint8_t)held;
    ReadLocalControls(&c);
    EXPECT_EQ(c.Controls.Values[CarInputs::Horn], held ? 3 : 0);
  }
  OnlinePacketHook = nullptr;
  ASSERT_EQ(Queued.size(), 2u);
  EXPECT_EQ(Queued[0], std::string("\x1e\x03\0\0", 4));
  EXPECT_EQ(Queued[1], std::string("\x1e\0\0\0", 4));
  EXPECT_EQ(c.HornChanged, 1);
  EXPECT_EQ(c.FlashChanged, 0);
}

TEST_F(SteeringTest, FieldOfViewStaysInRangeAndSnapsOnRelease) {
  Config::ControlType = 0;
  Config::DriverFOV = 90;
  KeyDown['5'] = 1;
  for (int f = 0; f < 100; ++f) ReadLocalControls(&c);
  EXPECT_FLOAT_EQ(c.FovRate, 500);
  EXPECT_LE(Config::DriverFOV, 120.0f);
  EXPECT_EQ(c.NoticeTime, 4000);
  KeyDown['5'] = 0;
  KeyDown['6'] = 1;
  for (int f = 0; f < 3; ++f) ReadLocalControls(&c);
  const float during = Config::DriverFOV;
  EXPECT_NE(during, std::floor(during));
  KeyDown['6'] = 0;
  ReadLocalControls(&c);
  EXPECT_EQ(Config::DriverFOV, std::ceil(during));  // the rate was still positive
  EXPECT_EQ(c.FovRate, 0.0f);
  for (int f = 0; f < 400; ++f) {
    KeyDown['6'] = 1;
    ReadLocalControls(&c);
  }
  EXPECT_EQ(Config::DriverFOV, 40.0f);
}

TEST_F(SteeringTest, HeadLookCodes) {
  struct Case {
    float Yaw;
    int Code;
  } cases[] = {{0, 0}, {Pi / 4, 0}, {-Pi / 4, 0}, {Pi / 2, 4}, {Pi, 5}, {-Pi, 7}, {-Pi / 2, 6}, {0.8f * Pi, 5}};
  for (const Case& k : cases) {
    c.LookYaw = c.LookYawTarget = k.Yaw;
    Config::SteerLook = 1;
    EXPECT_EQ(ComputeHeadLook(&c), k.Code) << k.Yaw;
    Config::SteerLook = 0;  // no tracker and no look axes: the look keys' target
    EXPECT_EQ(ComputeHeadLook(&c), k.Code) << k.Yaw;
  }
  // Mouse look with the cursor shown, a spectator, or another car viewed: 0.
  c.LookYaw = Pi;
  Config::SteerLook = 2;
  c.CursorHidden = 0;
  EXPECT_EQ(ComputeHeadLook(&c), 0);
  c.CursorHidden = 1;
  Config::SteerLookAmount = 1;
  Config::SteerLookReduce = 0;
  TheMouseEvent.X = 512;
  EXPECT_EQ(ComputeHeadLook(&c), 5);
  Car other;
  c.ViewedCar = &other;
  EXPECT_EQ(ComputeHeadLook(&c), 0);
  c.ViewedCar = nullptr;
  EXPECT_EQ(ComputeHeadLook(&c), 0);
}

TEST_F(SteeringTest, HShifterGears) {
  Config::ControlType = 1;
  WheelShiftKind = 2;
  car_.GearboxType = 2;
  car_.GearCount = 7;  // reverse, neutral and five gears
  AssignButton(CONTROL_REVERSE, 14);
  for (int n = 0; n < 6; ++n) AssignButton(CONTROL_FIRST + n, 8 + n);
  ControllerCount = 1;
  ButtonByteCount = 32;
  struct Case {
    std::vector<int> Held;
    int Gear;
  } cases[] = {{{}, 1}, {{14}, 0}, {{8}, 2}, {{12}, 6}, {{13}, 1}, {{10, 9}, 3}, {{14, 9}, 0}};
  for (const Case& k : cases) {
    memset(ButtonBytes, 0, sizeof ButtonBytes);
    for (int b : k.Held) ButtonBytes[b] = 0x80;
    EXPECT_EQ(ComputeHShifterGear(&c), k.Gear);
  }
  c.MayDrive = 0;
  EXPECT_EQ(ComputeHShifterGear(&c), 2);
  WheelShiftKind = 1;
  EXPECT_EQ(ComputeHShifterGear(&c), 255);
  memset(ButtonBytes, 0, sizeof ButtonBytes);
  ControllerCount = ButtonByteCount = 0;
}

TEST_F(SteeringTest, SkinsLoadOfflineOrWhileLocalCarsStandStill) {
  Car* cars[1] = {&car_};
  car_.Speed = 5;
  EXPECT_EQ(CanLoadSkinsNow(0, 0, 0, cars, 1), 1);
  EXPECT_EQ(CanLoadSkinsNow(1, 1, 0, cars, 1), 1);
  EXPECT_EQ(CanLoadSkinsNow(1, 0, 1, cars, 1), 1);
  EXPECT_EQ(CanLoadSkinsNow(1, 0, 0, cars, 1), 0);
  car_.Speed = 1;
  car_.Inputs.Values[CarInputs::Throttle] = 9000;
  EXPECT_EQ(CanLoadSkinsNow(1, 0, 0, cars, 1), 0);
  car_.Inputs.Values[CarInputs::Throttle] = 8192;
  EXPECT_EQ(CanLoadSkinsNow(1, 0, 0, cars, 1), 1);
}

}  // namespace

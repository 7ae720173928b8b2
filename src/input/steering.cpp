/*
 * Turns the state of wheel, mouse, keys and pedals into the 16-bit numbers the car takes.
 * ComputeSteer picks one steering method, which works in -1..1 (positive to the right) until
 * SteerOutput converts it; the four pedal functions share Pedal. Smoothing, key steering and pedal
 * ramps keep their last value in LocalControls, so each function expects one call a frame. At rest
 * they return early and leave those values as they were.
 */
#include "input/steering.h"

#include <algorithm>
#include <cmath>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "input/control_assignments.h"
#include "input/local_controls.h"
#include "physics/wheel.h"

static int Resting(const LocalControls* c) { return c->BackdropPushed || !c->LocalCar; }

// Maps -1, 0 and 1 to 1, 32768 and 65535. The clamp catches inputs beyond full lock, and 0 is not
// produced.
static int SteerOutput(float v) {
  const long out = std::lround(v * 32767.0f) + 0x8000;
  return (int)std::clamp(out, 1L, 65535L);
}

// Steps 2 and 3 of wheel and mouse steering: smoothing, then less steering with speed.
static float SmoothAndReduce(LocalControls* c, float v) {
  // A share s of the last result is kept: with s = 0.5, a jump from 0 to 1 gives 0.5, then 0.75.
  // The value is stored before the speed reduction, so the reduction does not feed back into the
  // next frame.
  const float s = Config::SteerSmooth;
  v = v * (1.0f - s) + s * c->SmoothedSteer;
  c->SmoothedSteer = v;
  // The factor is 1 at standstill and nears 1 - e at high speed. With e = 0.5 at the half-reduce
  // speed it is 0.5 / 2 + 0.5 = 0.75.
  const float e = Config::SpeedSteerReductionWM;
  if (e != 0.0f) v *= e / (c->LocalCar->Speed / Config::HalfReduceSpeedWM + 1.0f) + 1.0f - e;
  return v;
}

static int WheelSteer(LocalControls* c) {
  float v = SmoothAndReduce(c, ControlValues.Steer);
  const float t = Config::TurnCompensation;
  if (t != 0.0f) {
    const float r = c->LocalCar->SteeringTurn * 360.0f / Pi;  // the car's wheel, degrees lock to lock
    const float w = WheelTurn;
    if (w >= r && w > 0.0f) {
      // The user's wheel reaches full lock where the car's wheel does.
      const float ratio = r / w;
      // A 720 degree wheel on a 360 degree car gives ratio 0.5, so a quarter of the user's travel
      // becomes half lock and anything past half stays at full lock.
      if (ratio > 0.0f) v = std::clamp(v, -ratio, ratio) / ratio;
    } else if (r > 0.0f) {
      // The user's wheel turns less than the car's, so the centre is softened while full lock
      // stays reachable: w = 360, r = 720 and t = 1 give k = 0.5, and an input of 0.5 becomes
      // 0.3125.
      v = ApplyResponseCurve(v, (1.0f - w / r) * t);
    }
  }
  return SteerOutput(v);
}

static int MouseSteer(LocalControls* c) {
  if (c->ChildScreenOpen) return 0x8000;
  const int width = DisplayWidth;
  if (width <= 0) return 0x8000;
  const int x = std::clamp(TheMouseEvent.X, 0, width - 1);
  float v = (float)(x - width / 2) * 2.0f / (float)width;
  v = SmoothAndReduce(c, v);
  return SteerOutput(ApplyResponseCurve(v, Config::MouseNonLinear));
}

// The bounds of stabilised keyboard steering (radians) and the offset that
// follows the front axle's slide.
static void StabilisedBounds(const Car& car, float k, float* lower, float* upper, float* offset) {
  // Columns 0, 1 and 2 of the matrix serve as the car's right, forward and up axes. Taking yawRate
  // * d along the right axis from the velocity gives the motion at the front axle instead of at
  // the centre of mass.
  const float* m = car.Orientation.m;
  const float fx = m[1], fy = m[4], fz = m[7];
  const float rx = m[0], ry = m[3];
  const float s = fx * car.Velocity.x + fy * car.Velocity.y + fz * car.Velocity.z;
  const float yawRate = car.AngularVelocity.x * m[2] + car.AngularVelocity.y * m[5] + car.AngularVelocity.z * m[8];
  const float d = car.AxleY[1] - car.CarCentreOfMass.y;
  float ux = car.Velocity.x - yawRate * d * rx, uy = car.Velocity.y - yawRate * d * ry;
  const float lengthSq = ux * ux + uy * uy;
  // Near standstill or in reverse the slide angle means nothing, so the whole lock range is
  // allowed.
  if (lengthSq < 1.0f || s < 1.0f) {
    *upper = k;
    *lower = -k;
    *offset = 0.0f;
    return;
  }
  const float length = std::sqrt(lengthSq);
  ux /= length;
  uy /= length;
  const float sine = uy * fx - ux * fy;
  const float b = sine > -1.0f && sine < 1.0f ? std::asin(sine) : 0.0f;
  float peak = 0.0f;
  for (int i = 0; i < car.WheelCount; ++i)
    if (car.Wheels[i].AxleIndex == 1) peak = std::max(peak, car.Wheels[i].PeakSlipLateral);
  // Here b is the slide angle, positive to the left, and g the angle of peak grip. The range grows
  // towards the slide and keeps at least g on the other side: g = 0.15 and b = 0.1 give
  // -0.15..0.25 with offset 0.05.
  const float g = std::atan(peak) * Config::KBLimitMul;
  *upper = std::max(g, g + b);
  *lower = std::min(-g, b - g);
  *offset = b * 0.5f;
  if (s < 9.0f) {
    // Fades from the full lock range at speed 1 to the grip bounds at 9, so the limits do not
    // jump; speed 5 lies halfway.
    const float blend = (s - 1.0f) * 0.125f;
    *offset *= blend;
    *lower = blend * (*lower + k) - k;
    *upper = k + blend * (*upper - k);
  }
}

static int KeyboardSteer(LocalControls* c) {
  const Car& car = *c->LocalCar;
  const int keys = c->ControlsActive;
  const int left = IsControlDown(CONTROL_STEER_LEFT, keys), right = IsControlDown(CONTROL_STEER_RIGHT, keys);
  const float dt = (float)FrameStep * 0.001f;
  const float k = (car.Setup ? (float)car.Setup->Lock : 0.0f) * Pi / 180.0f;
  // Also keeps the division by k below away from zero when the car has no setup.
  if (k <= 0.0f) return 0x8000;
  float lower = -k, upper = k, offset = 0.0f;
  if (Config::SteerKB == 2) StabilisedBounds(car, k, &lower, &upper, &offset);
  // With both keys down the angle is held. The offset is taken off the targets because it is added
  // again after the ramp, so the sum ends on the bound.
  if (!(left && right)) {
    float target = 0.0f, rate = Config::KBReturnRate;
    if (left) target = upper - offset, rate = Config::KBSteerRate;
    if (right) target = lower - offset, rate = Config::KBSteerRate;
    if (IsControlDown(CONTROL_STEER_FAST, 1)) rate *= Config::KBFastMul;
    if (IsControlDown(CONTROL_STEER_SLOW, 1)) rate *= Config::KBSlowMul;
    const float e = Config::SpeedSteerReductionKB;
    if (e != 0.0f) rate *= e / (car.Speed / Config::HalfReduceSpeedKB + 1.0f) + 1.0f - e;
    float& a = c->KeyboardSteerAngle;
    const float step = rate * dt;
    a = a < target ? std::min(target, a + step) : std::max(target, a - step);
  }
  // The steering cannot run ahead of the car's commanded steering by more than 1.6 rad/s.
  const float commanded = car.SteerAngleFromInput(car.Inputs.Values[CarInputs::Steer]);
  // Only the output is limited; the stored angle keeps its own ramp. A 10 ms frame allows 0.016
  // rad either way.
  const float angle = std::clamp(c->KeyboardSteerAngle + offset, commanded - 1.6f * dt, commanded + 1.6f * dt);
  return SteerOutput(std::clamp(-(angle / k), -1.0f, 1.0f));
}

int ComputeSteer(LocalControls* c) {
  if (Resting(c)) return 0x8000;
  if (Config::ControlType == 1) return WheelSteer(c);
  if (Config::SteerKB == 0) return MouseSteer(c);
  return KeyboardSteer(c);
}

// One pedal: its axis value when the axis drives it, else its control ramped
// ("Thr Brk Rate " per second; the clutch jumps to 1 while its control is down).
static int Pedal(LocalControls* c, float* level, int useAxis, float axisValue, int control, int jumps, float dt) {
  // The level is a 0..1 value. On an axis, the first and last 5% are dead: 0.05 gives 0, 0.5 gives
  // 0.5 and 0.95 gives 1. On a key it ramps by ThrBrkRate, and a clutch that jumped down still
  // ramps on release.
  if (Resting(c)) return 0;
  if (useAxis) {
    *level = std::clamp((axisValue - 0.05f) * 1.1111112f, 0.0f, 1.0f);
  } else if (IsControlDown(control, c->ControlsActive)) {
    *level = jumps ? 1.0f : std::min(1.0f, *level + Config::ThrBrkRate * dt);
  } else {
    *level = std::max(0.0f, *level - Config::ThrBrkRate * dt);
  }
  return (int)std::lround(*level * 65535.0f);
}

int ComputeThrottle(LocalControls* c, float dt) {
  const int axis = Config::ControlType == 1 && ThrottleBrakeMode != PEDALS_BUTTONS;
  return Pedal(c, &c->ThrottleLevel, axis, ControlValues.Throttle, CONTROL_ACCELERATE, 0, dt);
}

int ComputeBrake(LocalControls* c, float dt) {
  const int axis = Config::ControlType == 1 && ThrottleBrakeMode != PEDALS_BUTTONS;
  return Pedal(c, &c->BrakeLevel, axis, ControlValues.Brake, CONTROL_BRAKE, 0, dt);
}

int ComputeClutch(LocalControls* c, float dt) {
  const int axis = Config::ControlType == 1 && ClutchKind == KIND_AXIS;
  return Pedal(c, &c->ClutchLevel, axis, ControlValues.Clutch, CONTROL_CLUTCH, 1, dt);
}

int ComputeHandbrake(LocalControls* c, float dt) {
  const int axis = Config::ControlType == 1 && HandbrakeKind == KIND_AXIS;
  return Pedal(c, &c->HandbrakeLevel, axis, ControlValues.Handbrake, CONTROL_HANDBRAKE, 0, dt);
}

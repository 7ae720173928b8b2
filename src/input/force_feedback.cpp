/*
 * Opens one haptic device for steering and one for a shifter, and sends them forces scaled to
 * 10000 for full strength. EnumerateControllers picks the devices by their position in the
 * platform's list and fills FFSteer and FFShift; the force setters do nothing while a handle is
 * negative. On each driven frame the car's force is faded in, smoothed and cut into steps before
 * SetSteerForce sends it. On undriven frames a timer runs instead and finally zeroes both devices.
 */
#include "input/force_feedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "input/controllers.h"
#include "physics/car.h"
#include "platform/haptics.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

int FFSteerDevice = 0, FFShiftDevice = 0, FFSwitch = 1, FFShifterAsked = 0, FFDevicesFound = 0;
FFDevice FFSteer, FFShift;

static int TimeoutMs = 0;

// The frame filter: smoothed force, frames counted towards a change, last step sent.
static struct {
  float Smoothed;
  int Frames;
  // Starts at 0, so a force that rounds to step 0 sends nothing at first.
  int LastStep;
} Filter = {};

// Resetting to the defaults puts the handle back to -1, so a second release does not close the
// device again.
static void Release(FFDevice* d) {
  if (d->Device >= 0) PlatformHapticClose(d->Device);
  *d = FFDevice();
}

void ReleaseForceFeedback() {
  Release(&FFSteer);
  Release(&FFShift);
}

void ClearForceFeedbackState() {
  ReleaseForceFeedback();
  FFDevicesFound = 0;
  TimeoutMs = 0;
}

// Writes *out only after every step has succeeded; until then each failing exit has to close the
// device itself.
int CreateFFDevice(int joystick, FFDevice* out) {
  int device = -1;
  unsigned r = PlatformHapticOpen(joystick, &device);
  if (r) {
    LogInputError("CreateDevice", r);
    return 1;
  }
  // The device's own centring spring would otherwise add to the forces sent here.
  r = PlatformHapticAutocentreOff(device);
  if (r) {
    LogInputError("SetProperty", r);
    PlatformHapticClose(device);
    return 1;
  }
  int axes = PlatformHapticAxes(device);
  if (axes < 0) {
    LogInputError("EnumObjects", HAPTIC_GENERIC);
    PlatformHapticClose(device);
    return 0;
  }
  // A device reporting 0 axes is treated as having one, and one reporting 3 as having two, since
  // the direction arrays hold two entries.
  axes = std::clamp(axes, 1, 2);
  int effect = -1;
  r = PlatformHapticNewEffect(device, axes, &effect);
  if (r || effect < 0) {
    char text[64];
    if (r)
      snprintf(text, sizeof text, "CreateEffect failed (%d axes)", axes);
    else
      snprintf(text, sizeof text, "NULL effect");
    AddMessage(text, &LightRed, -1);
    PlatformHapticClose(device);
    return 0;
  }
  out->Device = device;
  out->Effect = effect;
  out->Axes = axes;
  return 1;
}

static void Start(const FFDevice& d, const char* deviceName, const char* effectName) {
  if (d.Device < 0) return;
  unsigned r = PlatformHapticAcquire(d.Device);
  if (r == HAPTIC_ACCESS_DENIED) return;  // not in the foreground: stopped until the next start
  if (r) {
    LogInputError(deviceName, r);
    return;
  }
  r = PlatformHapticRun(d.Device, d.Effect);
  if (r) LogInputError(effectName, r);
}

void StartFFEffects() {
  Start(FFSteer, "FFDevice", "Effect");
  Start(FFShift, "FFShiftDevice", "ShiftEffect");
}

// One pass over the force-feedback devices; the count found, or -1 with *result set.
static int SetUpPass(unsigned* result) {
  int list[HAPTIC_DEVICE_LIMIT];
  int n = 0;
  const unsigned r = PlatformHapticDevices(ControllerCount, list, HAPTIC_DEVICE_LIMIT, &n);
  if (r) {
    *result = r;
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    // The steering is tested first: when both indices name the same device and both uses are on,
    // the shifter gets none.
    if (i == FFSteerDevice && FFSwitch) {
      if (!CreateFFDevice(list[i], &FFSteer)) AddMessage("Could not set up FF steer device", &LightGrey, -1);
    } else if (i == FFShiftDevice && FFShifterAsked) {
      if (!CreateFFDevice(list[i], &FFShift)) AddMessage("Could not set up FF shift device", &LightGrey, -1);
    }
  }
  StartFFEffects();
  return n;
}

unsigned EnumerateControllers() {
  FFDevicesFound = 0;
  if (ControllerCount == 0) return 0;
  if (!FFSwitch && !FFShifterAsked) return 0;
  unsigned result = 0;
  // The second pass runs only after an index was reset. With FFSteerDevice at 2 and one device
  // found, the first pass opens nothing for steering, the index becomes 0 and the second pass
  // opens that device.
  for (int pass = 0; pass < 2; ++pass) {
    const int n = SetUpPass(&result);
    if (n < 0) return result;
    FFDevicesFound = n;
    if (n == 0) return 0;
    // An index left from another set of controllers falls back to the first
    // device. Only the indices in use count, and what the pass made goes
    // before the devices are opened again.
    const bool steerStale = FFSwitch && (FFSteerDevice < 0 || FFSteerDevice >= n);
    const bool shiftStale = FFShifterAsked && (FFShiftDevice < 0 || FFShiftDevice >= n);
    if ((!steerStale && !shiftStale) || pass == 1) return 0;
    ReleaseForceFeedback();
    if (steerStale) FFSteerDevice = 0;
    if (shiftStale) FFShiftDevice = 0;
  }
  return 0;
}

static int Scaled(float f) {
  // Tested before the clamp, which would let NaN through to lround. An infinite force also gives
  // 0, not full strength.
  if (!std::isfinite(f)) return 0;
  return (int)std::lround(std::clamp(f, -1.0f, 1.0f) * 10000.0f);
}

unsigned SetSteerForce(float force) {
  if (FFSteer.Device < 0) return 0;
  TimeoutMs = 0;
  const int v = Scaled(force);
  int direction[2] = {0, 0};
  int magnitude = v;
  // With two axes the sign moves into the direction: -0.25 gives direction (-2500, 0) and
  // magnitude 2500. With one axis the magnitude itself is -2500.
  if (FFSteer.Axes == 2) {
    direction[0] = v;
    magnitude = std::abs(v);
  }
  return PlatformHapticUpdate(FFSteer.Device, FFSteer.Effect, FFSteer.Axes, direction, magnitude);
}

unsigned SetShiftForce(float x, float y) {
  if (FFShift.Device < 0) return 0;
  const int vx = Scaled(x), vy = Scaled(y);
  int direction[2] = {0, 0};
  int magnitude = vx;
  if (FFShift.Axes == 2) {
    direction[0] = vx;
    direction[1] = vy;
    // The length of the two parts: 0.6 and 0.8 give 6000 and 8000, so 10000. A one-axis device
    // ignores y.
    magnitude = (int)std::lround(std::hypot((double)vx, (double)vy));
  }
  return PlatformHapticUpdate(FFShift.Device, FFShift.Effect, FFShift.Axes, direction, magnitude);
}

void UpdateFFTimeout() {
  TimeoutMs += FrameElapsed;
  if (TimeoutMs >= 1000) {
    SetSteerForce(0.0f);
    SetShiftForce(0.0f, 0.0f);
    // Needed even though SetSteerForce clears the timer, because that call returns early when
    // there is no steering device.
    TimeoutMs = 0;
  }
}

void ResetFrameSteerForce() { Filter = {}; }

void FrameSteerForceOf(float steeringForce, float forceScale, float speed, float drivingTime) {
  const float fade = std::min(drivingTime / 2.0f, 1.0f);
  float force = fade * Config::FFStrength * steeringForce * forceScale * 0.0002f;
  // NaN has to go before the smoothing, where it would stay in Smoothed for all later frames.
  force = std::isfinite(force) ? std::clamp(force, -1.0f, 1.0f) : 0.0f;
  // The weight of the new force: 0.2 below 1 m/s, 0.6 at 3 m/s and 1 from 5 m/s, where the
  // smoothing ends.
  const float a = speed > 5.0f ? 1.0f : speed < 1.0f ? 0.2f : 0.2f * speed;
  Filter.Smoothed = a * force + (1.0f - a) * Filter.Smoothed;
  // At least 1, as the step is divided by this number when it is sent.
  const int stepNum = std::max(Config::FFStepNum, 1);
  const int step = (int)std::lround(Filter.Smoothed * (float)stepNum);
  if (step == Filter.LastStep) return;
  const int change = std::abs(step - Filter.LastStep);
  // With 100 steps, going from 0 to a smoothed 0.05 is a change of 5 and goes out on the eighth
  // frame, while 0.3 is a change of 30 and goes out at once. Frames counted so far are kept when
  // the step returns to the last one sent.
  const int needed = change < 3 ? 16 : change < 6 ? 8 : change < 12 ? 4 : change < 24 ? 2 : 1;
  if (++Filter.Frames >= needed) {
    Filter.Frames = 0;
    SetSteerForce((float)step / (float)stepNum);
    Filter.LastStep = step;
  }
}

void FrameSteerForce(const Car& car, int driven, float drivingTime) {
  if (!driven) {
    UpdateFFTimeout();
    return;
  }
  FrameSteerForceOf(car.AligningTorqueSum, car.SteerScale, car.Speed, drivingTime);
}

/*
 * Turns keys, buttons, axes and the driver's look into one frame of input values for the local
 * car. ReadLocalControls drives it: it polls, lets the compute functions fill the values, takes
 * over the pending headlight and indicator requests and, online, queues a packet when horn or
 * flash changes. Latches, shift timers and the last horn and flash live in LocalControls between
 * frames. It should therefore run once a frame, since another call would use up key presses and
 * run the timers down too early.
 */
#include "input/local_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "input/control_assignments.h"
#include "input/steering.h"
#include "net/online_session.h"

void ResetLocalControls(LocalControls* c) {
  memset(c, 0, sizeof *c);
  // The Clear calls follow the memset, which would otherwise wipe whatever they set.
  c->Controls.Clear();
  c->PendingControls.Clear();
}

// 255 means that no H-shifter applies. While driving is not allowed the result is 2, which is
// first gear in the numbering below.
int ComputeHShifterGear(const LocalControls* c) {
  const Car* car = c->LocalCar;
  if (Config::ControlType != 1 || WheelShiftKind != 2 || !car || car->GearboxType != 2) return 255;
  if (!c->MayDrive) return 2;
  // Reverse is index 0, neutral 1 and gear n index n + 1; the lowest held wins.
  if (IsControlDown(CONTROL_REVERSE, c->ControlsActive)) return 0;
  // A gear the car lacks counts as neutral: with a GearCount of 6, fourth gives index 5, but fifth
  // would be 6 and gives 1.
  for (int n = 1; n <= 7; ++n)
    if (IsControlDown(CONTROL_FIRST + n - 1, c->ControlsActive)) return n + 1 < car->GearCount ? n + 1 : 1;
  return 1;
}

// A yaw folded into -pi..pi.
static float Folded(float y) {
  while (y > Pi) y -= TwoPi;
  while (y < -Pi) y += TwoPi;
  return y;
}

// The yaw of the driver's look, positive to the left, by the look setting.
static float LookYawOf(const LocalControls* c) {
  switch (Config::SteerLook) {
    case 0: {
      // A running tracker takes precedence over the look axes; once its data is stale, the look
      // target is used instead.
      if (c->TrackerRunning)
        return c->TrackerStale < 30 ? std::clamp(c->TrackerYaw / 16383.0f, -1.0f, 1.0f) * Pi : c->LookYawTarget;
      const int heading = AxisBindings[AXIS_LOOK_HEADING].Axis != -1;
      const int others = AxisBindings[AXIS_LOOK_PITCH].Axis != -1 || AxisBindings[AXIS_LOOK_ROLL].Axis != -1;
      const float h = ControlValues.LookHeading;
      // In view mode 4 a target equal to the negated CustomViewRotate counts as straight ahead, so
      // the view's own rotation does not pass for a turned head.
      if (!heading) return c->ViewMode == 4 && c->LookYawTarget == -c->CustomViewRotate ? 0.0f : c->LookYawTarget;
      if (others) return std::clamp(-h, -1.0f, 1.0f) * Pi;
      // A lone look-heading axis turns the look from where the look keys put it.
      return Folded(c->LookYaw - std::clamp(h, -1.0f, 1.0f) * Pi);
    }
    case 1: return c->LookYaw;
    case 2:
    case 3: {
      // The width test also guards the division below.
      if (!c->CursorHidden || DisplayWidth <= 0) return 0.0f;
      // Half the screen is full deflection: with a width of 1920 and the pointer at X 0, this is 1
      // before SteerLookAmount is applied, a look to the left.
      const float x = std::clamp(-(float)(TheMouseEvent.X - DisplayWidth / 2) * (2.0f / (float)DisplayWidth) *
                                     Config::SteerLookAmount,
                                 -1.0f, 1.0f);
      return c->LookYaw + Pi * ApplyResponseCurve(x, Config::SteerLookReduce);
    }
    default: return 0.0f;
  }
}

// Sorts the yaw into quarters: within 45 degrees of ahead is 0, 60 degrees left is 4, 150 left is
// 5, 60 right is 6 and 150 right is 7. Viewing another car gives 0.
int ComputeHeadLook(const LocalControls* c) {
  if (!c->ViewedCar || c->ViewedCar != c->LocalCar) return 0;
  const float y = LookYawOf(c);
  const float q = Pi * 0.25f, tq = Pi * 0.75f;
  if (y >= -q && y <= q) return 0;
  if (y > q) return y <= tq ? 4 : 5;
  return y >= -tq ? 6 : 7;
}

// Zoom In and Zoom Out move the field of view while held; letting go leaves it on a whole degree.
static void StepFieldOfView(LocalControls* c) {
  const int in = IsControlDown(CONTROL_ZOOM_IN, c->ControlsActive), out = IsControlDown(CONTROL_ZOOM_OUT, c->ControlsActive);
  // A reference, so the changes below go straight into the setting. A display at least three times
  // as wide as high uses the wide one, as 5760 by 1080 does.
  float& fov = DisplayHeight > 0 && DisplayWidth >= 3 * DisplayHeight ? Config::WideFOV : Config::DriverFOV;
  if (in || out) {
    // The rate grows with the time held, up to 500, which moves the field of view by 30 degrees a
    // second.
    c->FovRate = std::clamp(c->FovRate + (float)((in - out) * FrameStep), -500.0f, 500.0f);
    fov = std::clamp(fov + c->FovRate * (float)FrameStep * 0.001f * 0.06f, 40.0f, 120.0f);
  } else if (c->FovRate != 0.0f) {
    // Rounds onward in the direction of travel: 61.3 becomes 62 with a positive rate and 61 with a
    // negative one. Zeroing the rate afterwards makes this happen once per release.
    fov = std::clamp(c->FovRate > 0.0f ? std::ceil(fov) : std::floor(fov), 40.0f, 120.0f);
    c->FovRate = 0.0f;
  } else {
    return;
  }
  snprintf(c->Notice, sizeof c->Notice, "Field of view %.0f", fov);
  c->NoticeTime = 4000;
  UpdateFieldOfView();
}

// 1 on the frame a held function starts.
static int Edge(int* latch, int down) {
  const int edge = down && !*latch;
  *latch = down;
  return edge;
}

void ReadLocalControls(LocalControls* c) {
  uint16_t* v = c->Controls.Values;
  const uint16_t* pending = c->PendingControls.Values;
  const int keys = c->ControlsActive;
  const float dt = (float)FrameStep * 0.001f;
  Car* car = c->LocalCar;
  // Must come first, as the functions below work on the state it refreshes.
  PollControls();
  v[CarInputs::Steer] = (uint16_t)ComputeSteer(c);
  v[CarInputs::Throttle] = (uint16_t)ComputeThrottle(c, dt);
  v[CarInputs::Brake] = (uint16_t)ComputeBrake(c, dt);
  // A shift stays requested for at least "Debounce " ms, however short the press.
  for (int i = 0; i < 2; ++i) {
    const int held = IsControlDown(i == 0 ? CONTROL_SHIFT_UP : CONTROL_SHIFT_DOWN, keys);
    int& timer = c->ShiftTimers[i];
    // With Debounce at 100 and a FrameStep of 10, a press seen for one frame stays requested for
    // ten. Holding on restarts the timer whenever it runs out.
    if (held && timer <= 0) timer = Config::Debounce;
    v[i == 0 ? CarInputs::ShiftUp : CarInputs::ShiftDown] = (uint16_t)(held || timer > 0);
    timer = std::max(0, timer - FrameStep);
  }
  const int ignition = Edge(&c->EdgeLatches[3], keys && KeyDown[(int)'I']);
  v[CarInputs::Ignition] = (uint16_t)(ignition && car);
  // The latch is set before the car is asked, so a press made while CanReset refuses is used up,
  // and holding the key does not reset the car later.
  const int reset = Edge(&c->EdgeLatches[0], IsControlDown(CONTROL_RESET, keys));
  v[CarInputs::Reset] = (uint16_t)(reset && car && car->CanReset());
  v[CarInputs::PitLimiter] = (uint16_t)Edge(&c->EdgeLatches[1], IsControlDown(CONTROL_SPEED_LIMITER, keys));
  v[CarInputs::Traction] = (uint16_t)Edge(&c->EdgeLatches[2], IsControlDown(CONTROL_TRACTION, keys));
  v[CarInputs::Headlights] = pending[CarInputs::Headlights];
  v[CarInputs::Clutch] = (uint16_t)ComputeClutch(c, dt);
  v[CarInputs::Handbrake] = (uint16_t)ComputeHandbrake(c, dt);
  v[CarInputs::HGear] = (uint16_t)ComputeHShifterGear(c);
  v[CarInputs::Look] = (uint16_t)ComputeHeadLook(c);
  StepFieldOfView(c);
  // One is added so that horn type 0 differs from 0, which means silent.
  const int horn = car && car->HasLightsAndHorn() && IsControlDown(CONTROL_HORN, keys) ? c->HornType + 1 : 0;
  const int flash = IsControlDown(CONTROL_FLASH, keys);
  v[CarInputs::Horn] = (uint16_t)horn;
  v[CarInputs::Flash] = (uint16_t)flash;
  v[CarInputs::Indicators] = pending[CarInputs::Indicators];
  if (c->Online) {
    if (horn != c->HornLast) {
      const uint8_t packet[4] = {30, (uint8_t)horn, 0, 0};
      QueueGamePacket(packet, 4);
      c->HornChanged = 1;
    }
    if (flash != c->FlashLast) {
      const uint8_t packet[4] = {31, (uint8_t)flash, 0, 0};
      QueueGamePacket(packet, 4);
      c->FlashChanged = 1;
    }
  }
  // Kept up to date offline as well, so a horn or flash already held when going online does not
  // count as a change.
  c->HornLast = horn;
  c->FlashLast = flash;
  // Comes last, after the pending headlights and indicators have been taken, so each request lasts
  // one frame.
  c->PendingControls.Clear();
}

// Returns 0 only in an online session with a local car that moves faster than 2 or has its
// throttle above 8192, which also catches a car about to pull away. Null entries are skipped.
int CanLoadSkinsNow(int online, int multiplayerReplay, int actionPending, Car* const* localCars, int count) {
  if (!online || multiplayerReplay || actionPending) return 1;
  for (int i = 0; i < count; ++i)
    if (localCars[i] && (localCars[i]->Speed > 2.0f || localCars[i]->Inputs.Values[CarInputs::Throttle] > 8192)) return 0;
  return 1;
}

/*
 * Paces each frame by sleeping, then turns the real time elapsed into the FrameStep that advances
 * GameTime. StartFrameClock sets the base of the first measurement, and the correction periods
 * must be filled before ClockCorrection is non-zero, since the clock is divided by them.
 */
#include "frame/frame_clock.h"

#include <cmath>
#include <cstdlib>

#include "frame/globals.h"
#include "frame/config_keys.h"
#include "platform/clock.h"
#include "race/session_services.h"
#include "race/game_session.h"
#include "remote/tessel.h"

FrameClockState FrameClock = {};

void FillClockCorrectionPeriods() {
  ClockCorrectionPeriods[0] = 0;
  // Milliseconds between one-millisecond corrections: k = 50 gives 100, k = 3 gives 1667.
  for (int k = 1; k <= 50; ++k) ClockCorrectionPeriods[k] = (int)std::lrintf(5000.0f / (float)k);
}

void StartFrameClock() {
  GameTime = 0;
  FrameStep = 0;
  FrameClock.Previous = TimeGetTime();
  FrameClock.Carry = 0.0f;
}

int ComputeFrameStep(int elapsed, float speed, float* carry) {
  float u = (float)elapsed * speed;
  if (speed < 0.9f) {
    *carry += u;
    // At speed 0.25, two frames of 10 ms add 2.5 each: the first steps 2 and keeps 0.5, the second
    // steps 3.
    int step = (int)std::nearbyintf(*carry);
    *carry -= (float)step;
    return step;
  }
  return (int)std::nearbyintf(u);
}

void AdvanceFrameClock() {
  // Pacing.
  uint32_t now = TimeGetTime();
  // Unsigned subtraction stays right when the millisecond counter wraps.
  FrameElapsed = (int)(now - FrameClock.Previous);
  int target = (Config::GameLimitFPS || DedicatedMode != 0) ? Config::MinFrameTime : 0;
  if ((GameState == 1 || MenuPacingFlag) && MenuFrameTime > target) target = MenuFrameTime;
  int sleep = Config::MinSleep;
  if (FrameElapsed < target && target - FrameElapsed > sleep) sleep = target - FrameElapsed;
  if (sleep != 0) {
    Sleep((uint32_t)sleep);
    now = TimeGetTime();
    // Measured again because a sleep can overrun the time asked for.
    FrameElapsed = (int)(now - FrameClock.Previous);
  }
  FrameClock.Previous = now;

  // Clock texts, local and UTC in turn.
  if (now - FrameClock.LastClockText > 1000) {
    if (FrameClock.ClockTextToggle == 0) {
      WallTime t = GetLocalWallTime();
      LocalHour = t.Hour % 24;
      LocalMinute = t.Minute;
    } else {
      WallTime t = GetUtcWallTime();
      UtcHour = t.Hour;
      UtcMinute = t.Minute;
    }
    FrameClock.ClockTextToggle ^= 1;
    FrameClock.LastClockText = now;
  }

  if (FrameElapsed > 2000 && TimeSpeedFactor > 1.5f) {
    TimeSpeedFactor = 1.0f;
    ShowReplaySpeed();
  }

  FrameStep = ComputeFrameStep(FrameElapsed, TimeSpeedFactor, &FrameClock.Carry);

  int c = ClockCorrection;
  if (c != 0) {
    int index = std::abs(c);
    if (index > 50) index = 50;
    uint32_t q = now / (uint32_t)ClockCorrectionPeriods[index];
    // A new quotient means a period boundary has passed; a frame corrects by one millisecond at
    // most, even after several.
    if (q != FrameClock.CorrectionQ) {
      FrameClock.CorrectionQ = q;
      FrameStep += c > 0 ? 1 : -1;
    }
  }

  // A correction of -1 on a zero step would otherwise turn GameTime back.
  if (FrameStep < 0) FrameStep = 0;
  if (TimeStopped) {
    FrameStep = PendingClockSteps * 10;  // the remote controller's single steps
    PendingClockSteps = 0;
  }
  GameTime += (uint32_t)FrameStep;
}

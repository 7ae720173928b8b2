// The car's controls once a step: gear selection through neutral, the clutch
// target, start lights, handbrake, ignition, the toggles, anti-lock, the
// automatic clutch, throttle with the idle governor and the pit limiter,
// cut and blip, brakes and lamps; and traction control inside the sub-steps.
#include <algorithm>
#include <cmath>

#include "physics/car.h"
#include "race/race.h"
#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/world.h"

namespace {

float Towards(float value, float target, float most) {
  return value + std::clamp(target - value, -most, most);
}

// A control the car cannot carry out: an error line with interface sound 3.
void Refuse(const char* text) {
  AddMessage(text, &TextPalette.LightRed, -1);
  PlayInterfaceSound(3);
}

}  // namespace

void Car::SetLampState(int group, int on) {
  if ((unsigned)group >= (unsigned)LampGroupCount) return;
  LampGroup& g = LampGroups[group];
  g.LampState = (uint8_t)on;
  for (ColourCell* cell : g.Materials)
    if (cell) cell->Colour = on ? g.LitColour : g.Unlit;
}

float Car::StepControls(float dt) {
  uint16_t* in = Inputs.Values;
  Engine& e = CarEngine;
  // 1. Gear selection.
  if (in[CarInputs::HGear] != 255) {
    TargetGear = std::min<int>(in[CarInputs::HGear], GearCount - 1);
  } else {
    if (!in[CarInputs::ShiftUp]) ShiftUpHeld = 0;
    if (!in[CarInputs::ShiftDown]) ShiftDownHeld = 0;
    const int up = in[CarInputs::ShiftUp] && !ShiftUpHeld;
    const int down = in[CarInputs::ShiftDown] && !ShiftDownHeld;
    if (in[CarInputs::ShiftUp] && in[CarInputs::ShiftDown] && (up || down)) {
      TargetGear = Gear;
      ShiftUpHeld = ShiftDownHeld = 1;
    } else if (down) {
      ShiftDownHeld = 1;
      if (GearboxType == 1)
        TargetGear = TargetGear == 0 ? 1 : TargetGear <= 2 ? 2 : TargetGear - 1;
      else
        TargetGear = std::max(0, TargetGear - 1);
    } else if (up) {
      ShiftUpHeld = 1;
      if (GearboxType == 1)
        TargetGear = TargetGear <= 1 ? 1 : TargetGear == 2 ? (Speed < 2.0f ? 1 : 3) : TargetGear + 1;
      else
        TargetGear = TargetGear + 1;
      TargetGear = std::min(TargetGear, GearCount - 1);
    }
  }
  // 2. The automatic gearbox.
  if (AutoGears && Gear == TargetGear) AutoShift();
  // 3. Moving towards the target through neutral.
  if (TargetGear != Gear) {
    if (AutoClutch) {
      ClutchRampLeft = ClutchRampTime;
      e.ClutchEngage = 0.0f;
    }
    if (TargetGear > Gear && AutoCut) CutLeft = CutTime;
    if (TargetGear < Gear && AutoBlip && Gear > 1) BlipLeft = BlipTime;
    if (Gear == 1) {
      int engage = e.ClutchEngage < 0.25f || e.Speed < 1.0f;
      if (!engage) {
        const float w = DrivenWheelSpeed();
        engage = std::fabs((e.Speed - RatioOfGear(TargetGear) * FinalDrive * w) / e.Speed) < 0.02f;
      }
      if (engage) Gear = TargetGear;
    } else if (std::fabs(e.ClutchTorque) < 0.1f * e.ClutchMaxTorque) {
      Gear = 1;
    }
  }
  // 4. Clutch target.
  float c = 1.0f;
  if (ClutchRampLeft > 0.0f) {
    c = ClutchRampTime > 0.0f ? (ClutchRampTime - ClutchRampLeft) / ClutchRampTime : 1.0f;
    ClutchRampLeft = std::max(0.0f, ClutchRampLeft - dt);
  }
  c = std::min(c, 1.0f - (float)in[CarInputs::Clutch] / 65535.0f);
  AutoShiftDelay = std::max(0.0f, AutoShiftDelay - dt);
  // 5-6. Held at the start before green, or before the start of a timed
  // route; the handbrake.
  ControlsHeld = (CurrentWorld && CurrentWorld->LightState < 4) ||
                 (CurrentRace && CurrentRace->TimedRouteActive && StepCount < RaceStartStep);
  const float handbrake = (float)in[CarInputs::Handbrake] / 65535.0f;
  if (ControlsHeld)
    Handbrake = 1.0f;
  else if (!(Handbrake == 1.0f && Stopped && Gear == 1))
    Handbrake = handbrake;
  // 7. Ignition.
  if (in[CarInputs::Ignition]) {
    if (!e.Running) {
      if (e.Start() && SoundOn) StarterSound = 1;
    } else {
      e.Stop();
    }
    in[CarInputs::Ignition] = 0;
  }
  // 8-11. Toggles.
  if (in[CarInputs::PitLimiter]) {
    if (PitLimiter) {
      PitLimiter = 0;
    } else if (!HasPitLimiter()) {
      Refuse("This car does not have a pit lane speed limiter");
    } else if (WorldSpeedLimit() == 255) {
      Refuse("There is no speed limit zone on this track");
    } else {
      PitLimiter = WorldSpeedLimit();
    }
    in[CarInputs::PitLimiter] = 0;
  }
  if (in[CarInputs::Traction]) {
    if (!(HasTractionControl & 1))
      Refuse("This car does not have traction control");
    else
      TractionOff = !TractionOff;
    in[CarInputs::Traction] = 0;
  }
  if (in[CarInputs::Headlights]) {
    Headlights = !Headlights;
    SetLampState(1, Headlights);
    SetLampState(2, Headlights);
    in[CarInputs::Headlights] = 0;
  }
  if (in[CarInputs::AutoGears]) {
    AutoGears = !AutoGears;
    in[CarInputs::AutoGears] = 0;
  }
  if (int v = in[CarInputs::Indicators]) {
    static const int flags[5] = {0, 0, 1, 2, 3};
    IndicatorFlags = v <= 4 ? flags[v] : IndicatorFlags;
    SetLampState(3, IndicatorFlags & 1);
    SetLampState(4, IndicatorFlags >> 1 & 1);
    if (v >= 2) BlinkTimer = 0;
    in[CarInputs::Indicators] = 0;
  }
  if (RemovedFromRace) return c;
  // 12. Anti-lock.
  if (!RemoteCar && AntiLock && Speed > 5.0f && AntiLockLeft == 0.0f) CheckAntiLock();
  // 13. Automatic clutch: the engine may not be pulled below idle. A type
  // without idle speed engages fully above 1.25 x idle, else not at all.
  if (AutoClutch && ClutchSideSpeed < 1.1f * e.Speed) {
    const float idle = e.IdleSpeed;
    const float f = std::max((float)in[CarInputs::Throttle] / 65535.0f * e.MaxTorqueSpeed * 0.666f, 1.5f * idle);
    float engage;
    if (e.Speed - idle < 0.25f * idle)
      engage = 0.0f;
    else if (f - 1.25f * idle > 0.0f)
      engage = std::clamp((e.Speed - 1.25f * idle) / (f - 1.25f * idle), 0.0f, 1.0f);
    else
      engage = e.Speed > 1.25f * idle ? 1.0f : 0.0f;
    c = std::min(c, engage);
  }
  // 14. Throttle with the idle governor and the pit limiter.
  float t = std::clamp((float)in[CarInputs::Throttle] / 65535.0f, 0.0f, 1.0f);
  if (e.Running && e.Speed < e.IdleSpeed && e.IdleSpeed > 0.0f) t = std::max(t, 1.0f - e.Speed / e.IdleSpeed);
  if (PitLimiter) {
    const float limit = (float)PitLimiter * 0.2777778f, band = limit * 0.125f;
    if (Speed > limit - band) t *= std::max(0.0f, (limit - Speed) / band);
  }
  e.Throttle = Towards(e.Throttle, t, 0.2f);
  // 15. Saving a slow engine; held controls at the start.
  if (Gear != 1 && e.Speed < 0.75f * e.IdleSpeed) ClutchRampLeft = ClutchRampTime;
  if (ControlsHeld) {
    Gear = TargetGear = 2;
    ClutchRampLeft = ClutchRampTime;
    ShiftSoundCount = 0;
  }
  // 16. Cut and blip.
  if (CutLeft > 0.0f) {
    e.Throttle = std::min(e.Throttle, 1.0f - CutLeft / CutTime);
    CutLeft = std::max(0.0f, CutLeft - dt);
  }
  if (BlipLeft > 0.0f) {
    e.Throttle = std::max(e.Throttle, BlipLeft / BlipTime * 0.5f);
    BlipLeft = std::max(0.0f, BlipLeft - dt);
  }
  // 17. Brakes with anti-lock.
  float b = (float)in[CarInputs::Brake] / 65535.0f;
  if (AntiLockLeft > 0.0f) {
    b = std::min(b, AntiLockLeft * 0.666f / 0.2f + 0.333f);
    AntiLockLeft = std::max(0.0f, AntiLockLeft - dt);
  }
  Brake = Towards(Brake, b, 0.2f);
  // In a pit stop the car is held on the brake with the clutch open until the stop finishes.
  if (RemoteCar ? RemotePitStop : PitJob) {
    Brake = std::max(Brake, 0.125f);
    if (PitState != 4) ClutchRampLeft = ClutchRampTime;
  }
  // 18. Engine-brake reduction.
  if ((HasTractionControl & 4) && TcFactor == 1.0f && Setup && Setup->EngineBrake && Gear >= 2 &&
      e.ClutchEngage > 0.95f) {
    const float C = e.GetTorqueCurve(e.Speed), F = e.GetFrictionTorque(e.Speed);
    if (C + F > 1.0f && C > 0.0f)
      e.Throttle = std::max(e.Throttle, std::fabs(F * (float)Setup->EngineBrake * 0.01f / C));
  }
  // 19. Lamps.
  if (TypeIndex != 10) {
    if (Brake < 0.05f) Brake = 0.0f;
    const int on = Brake >= 0.05f;
    if (on != BrakeLampOn) SetLampState(0, BrakeLampOn = on);
  }
  const int reverse = Gear == 0;
  if (reverse != ReverseLampOn) SetLampState(7, ReverseLampOn = reverse);
  const int flash = in[CarInputs::Flash] != 0;
  if (flash != FlashOn) SetLampState(1, (FlashOn = flash) || Headlights);
  return c;
}

void Car::DecideTractionControl() {
  const Engine& e = CarEngine;
  const float minSpeed = Setup ? (float)Setup->TractionSpeed : 0.0f;
  TcActive = (HasTractionControl & 1) && !TractionOff && e.Throttle > 0.1f &&
             (float)Inputs.Values[CarInputs::Throttle] / 65535.0f > 0.1f && Speed > minSpeed && e.TotalRatio > 1.0f &&
             e.ClutchEngage > 0.5f;
  TcThrottle = e.Throttle;
}

void Car::ApplyTractionControl(int singleStep) {
  if (!TcActive) return;
  Engine& e = CarEngine;
  const float s = (Setup ? (float)Setup->TractionSlip : 50.0f) * 0.001f;
  const float m = Setup ? (float)Setup->TractionSpeed : 0.0f;
  // r is the fastest driven tread against the road: engine speed over the
  // wheels' would only see the clutch slip, never a spinning wheel.
  float W = 0.0f;
  for (int i = 0; i < WheelCount; ++i)
    if (Wheels[i].Driven) W = std::max(W, Wheels[i].AngularVelocity * Axles[Wheels[i].AxleIndex ? 1 : 0].Radius);
  if (!(W > 0.001f) || !(Speed > 0.001f)) return;
  const float r = (singleStep ? 1.0f : TcRatioScale) * W / Speed;
  float cut = 0.0f;
  if (r > 1.0f + s) {
    cut = r < 1.0f + 1.5f * s ? (r - (1.0f + s)) / (0.5f * s) : 1.0f;
    if (Speed < 1.5f * m && m > 0.0f) cut *= (Speed - m) / (0.5f * m);
  }
  TcFactor = 1.0f - cut;
  e.Throttle = TcThrottle * (1.0f - cut);
}

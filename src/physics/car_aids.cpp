// Driving aids: the automatic gearbox's judgement and action, the computer
// drivers' slip limiter and the anti-lock test.
#include <algorithm>
#include <cmath>

#include "physics/car.h"
#include "physics/vec3_ops.h"

namespace {

// Net crank power at full throttle and engine speed w.
float FullPower(const Engine& e, float w) {
  // Full MaxBoost is assumed whatever the boost is now; a value of 0.5 scales the torque curve by
  // 1.5 and leaves the friction torque unscaled.
  const float g = (e.Flags & Engine::TurboBit) ? 1.0f + e.MaxBoost : 1.0f;
  return (e.GetTorqueCurve(w) * g + e.GetFrictionTorque(w)) * w;
}

}  // namespace

// Returns 0 to stay, 1 for a gear down and 2 for a gear up. The test for bogging below 75% of idle
// speed precedes those for clutch and wheel slip, so neither can block that downshift.
int Car::ChooseAutoShift() const {
  const Engine& e = CarEngine;
  const float w = e.Speed;
  const int g = Gear;
  if (g != TargetGear) return 0;
  if (w < 0.75f * e.IdleSpeed && g > 2 && e.Throttle > 0.5f) return 1;
  if (g == 1) return 0;
  if (e.ClutchEngage < 0.25f) return 0;
  for (int i = 0; i < WheelCount; ++i)
    if (Wheels[i].Driven && (Wheels[i].SlipMagnitude > Wheels[i].PeakSlipLateral || !Wheels[i].Touching)) return 0;
  const float now = FullPower(e, w);
  if (g > 1 && g < GearCount - 1 && w > e.MaxPowerSpeed) {
    if (e.ClutchEngage < 0.95f) return 0;
    // Road speed is taken as unchanged, so engine speed follows the ratios: 600 with ratios 2.0
    // and 1.5 becomes 450.
    const float t = w * RatioOfGear(g + 1) / RatioOfGear(g);
    return FullPower(e, t) > now ? 2 : 0;
  }
  if (AutoShiftDelay > 0.0f || g <= 2 || w >= e.MaxPowerSpeed) return 0;
  const float t = w * RatioOfGear(g - 1) / RatioOfGear(g);
  const float u = FullPower(e, t);
  if (u <= now || t >= 0.9f * e.RevLimit) return 0;
  // Near full throttle a gain of 10% is enough; otherwise the gear two down must also beat the
  // gear one down.
  if (e.Throttle > 0.95f) return u > 1.1f * now ? 1 : 0;
  if (g <= 3) return 0;
  const float t2 = w * RatioOfGear(g - 2) / RatioOfGear(g);
  return FullPower(e, t2) > u ? 1 : 0;
}

// A shift is only requested here: until Gear reaches TargetGear, ChooseAutoShift returns 0, so no
// second request piles up.
void Car::AutoShift() {
  switch (ChooseAutoShift()) {
    case 1:
      BlipLeft = BlipTime;
      TargetGear = Gear - 1;
      break;
    case 2:
      CutLeft = CutTime;
      TargetGear = Gear + 1;
      AutoShiftDelay = 1.0f;
      break;
    default:
      break;
  }
}

// An axle grips while one of its touching wheels turns with the road (slip
// below twice the peak); an axle without grip releases the brakes for 0.2 s.
void Car::CheckAntiLock() {
  int gripping[2] = {0, 0}, present[2] = {0, 0};
  for (int i = 0; i < WheelCount; ++i) {
    const Wheel& w = Wheels[i];
    const int a = w.AxleIndex ? 1 : 0;
    present[a] = 1;
    if (w.Touching && w.SlipMagnitude < 2.0f * w.PeakSlipLateral) gripping[a] = 1;
  }
  // An axle without wheels is skipped, unless the car has no wheels at all.
  for (int a = 0; a < 2; ++a)
    if ((present[a] || WheelCount == 0) && !gripping[a]) AntiLockLeft = 0.2f;
}

void Car::LimitWheelSlip(float slipFactor, float* brake, float* throttle, const Vec3& ahead) {
  // An axle counts as sliding until one touching wheel is below the limit, so an axle wholly in
  // the air slides too.
  int slides[2] = {1, 1}, pushes[2] = {0, 0};
  for (int i = 0; i < WheelCount; ++i) {
    const Wheel& w = Wheels[i];
    if (!w.Touching) continue;
    const int a = w.AxleIndex ? 1 : 0;
    if (w.SlipMagnitude < slipFactor * w.PeakSlipLateral) slides[a] = 0;
    if (w.LongDisplacement > 0.0f) pushes[a] = 1;
  }
  const Vec3 Y{Orientation.m[1], Orientation.m[4], Orientation.m[7]};
  const Vec3 d = Speed > 0.01f ? Velocity * (1.0f / Speed) : Y;
  // Sliding straight ahead halves the brake; at a dot product of 0.3 the factor is 0.7, and at 0
  // or less the brake is untouched.
  if ((slides[0] || slides[1]) && Speed > 5.0f) *brake *= std::min(1.0f, std::max(0.5f, 1.0f - Dot(Y, d)));
  const Engine& e = CarEngine;
  if (LaunchHold && e.Speed > e.MaxPowerSpeed) LaunchHold = 0;
  const float entry = *throttle;
  auto cutSliding = [&](int usePushes) {
    for (int a = 0; a < 2; ++a)
      if ((DriveLayout >> a & 1) && slides[a] && (!usePushes || pushes[a])) *throttle = 0.0f;
  };
  auto alignment = [&](int usePushes) {
    const float along = std::max(0.0f, Dot(d, ahead));
    const float off = 1.0f - along;
    if (off <= 0.001f) return;
    // The slip allowance shrinks as the car turns away from its course or rotates faster: without
    // rotation, off = 0.01 gives k = 11 and off = 0.1 gives 1.1. The early return above also keeps
    // off from being zero here.
    const float k = 1.0f + 0.001f / ((4.0f * Dot(AngularVelocity, AngularVelocity) + 1.0f) * off * off);
    slides[0] = slides[1] = 1;
    for (int i = 0; i < WheelCount; ++i)
      if (Wheels[i].SlipMagnitude < k * Wheels[i].PeakSlipLateral * slipFactor) slides[Wheels[i].AxleIndex ? 1 : 0] = 0;
    cutSliding(usePushes);
  };
  if (*throttle > 0.0f && !LaunchHold) {
    uint16_t* in = Inputs.Values;
    const uint16_t up0 = in[CarInputs::ShiftUp];
    in[CarInputs::ShiftUp] = in[CarInputs::ShiftDown] = 0;
    if (Gear == 1 && TargetGear == 1) {
      // Requests the shift only if the input was 0 on entry, making a pulse instead of a held
      // press.
      in[CarInputs::ShiftUp] = up0 == 0 ? 1 : 0;
    } else if (Gear == 2) {
      if (e.Speed > e.MaxPowerSpeed)
        cutSliding(0);
      else if (e.Speed < 0.5f * e.MaxTorqueSpeed)
        LaunchHold = GearboxType != 1;
      else
        alignment(0);
    } else {
      alignment(1);
    }
  }
  if (LaunchHold) {
    Inputs.Values[CarInputs::ShiftUp] = Inputs.Values[CarInputs::ShiftDown] = 1;
    *throttle = entry;
  }
}

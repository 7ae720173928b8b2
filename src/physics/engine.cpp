/*
 * Derives an engine's torque curve, friction, inertia, turbo and clutch constants from its
 * displacement, cylinders, layout and tuning factors, and describes the result for gauges and
 * text. Init clears a raw record, Reset gives it default parameters and a stopped state, and
 * ClampParams limits the parameters and computes the constants. The curve, friction, gauge and
 * text methods read those constants, so ClampParams must run before them and again after a
 * parameter changes.
 */
#include "physics/engine.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/constants.h"
#include "physics/vehicle_types.h"

// 150,000 rpm in rad/s: the turbine speed of full boost.
static const float kTurboTopSpeed = 15707.96f;

static const float kSoundDefaults[EngineSound::FloatCount] = {
    40, 0.5f, 0.2f, 0.05f, 2, 0.1f, 0.1f, 0, 150000, 1, 0.8f, 0.6f, 0.8f, 6000, 1,
    0.8f, 0.6f, 0.6f, 0.3f, 0.6f, 1, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f, 0.02f, 0.08f, 1};

void EngineSound::SetDefaults() {
  memcpy(Values, kSoundDefaults, sizeof Values);
  Bytes[0] = 6;
  Bytes[1] = 12;
  Bytes[2] = 0;
}

void SampleSlot::Free() {
  delete[] Data;
  Data = nullptr;
  Count = 0;
}

// Overwrites the sample pointers without deleting them, so it is for a raw record or one already
// freed.
void Engine::Init() {
  memset(this, 0, sizeof *this);
  Reserved = -1;
}

void Engine::Free() {
  for (SampleSlot& s : Samples) s.Free();
}

// Sets parameters and running state only; the derived constants keep their old values until
// ClampParams runs, and the samples stay.
void Engine::Reset() {
  Flags = 0;
  TotalRatio = 25.0f;
  Sound.SetDefaults();
  InertiaFactor = 1.0f;
  PeakSpeedFactor = 1.0f;
  Displacement = 2800.0f;
  Cylinders = 4;
  Layout = 0;
  MaxBoost = TorqueFactor = WidthFactor = RevLimitFactor = 1.0f;
  ResetState();
  ResetIgnition();
}

void Engine::ResetState() {
  Throttle = 0.05f;
  CrankAngle = Speed = SmoothSpeed = TurboSpeed = Boost = 0.0f;
  Manifold = ManifoldShown = ClutchTorque = 0.0f;
  Running = 0;
  ClutchEngage = 1.0f;
  ClutchAngle = 0.0f;
}

int Engine::Start() {
  Running = 1;
  // 104.72 rad/s is 1000 rpm; a crank already turning faster keeps its speed and the result is 0.
  if (Speed < 104.72f) {
    Speed = 104.72f;
    return 1;
  }
  return 0;
}

float Engine::GetTorqueCurve(float w) const {
  // A bell around PeakTorqueSpeed: full torque at the peak, half of it one CurveWidth away, a
  // fifth at two.
  const float d = (w - PeakTorqueSpeed) / CurveWidth;
  return PeakTorque / (1.0f + d * d);
}

float Engine::GetFrictionTorque(float w) const {
  const float f = 0.015f * PeakTorque + FrictionCoeff * w * w;
  // The sign opposes the rotation; zero speed takes the positive branch.
  return w > 0.0f ? -f : f;
}

static float Limit(float v, float least, float most) {
  if (!(v >= least)) return least;  // NaN takes the lower limit
  return v > most ? most : v;
}

static void SetFiringOrder(Engine& e) {
  // Cylinder counts without a table, and entries past the order's length, keep this plain
  // sequence.
  for (int i = 0; i < 12; ++i) e.FiringOrder[i] = (uint8_t)i;
  static const uint8_t four[] = {1, 3, 4, 2}, fourFlat[] = {1, 3, 2, 4};
  static const uint8_t six[] = {1, 5, 3, 6, 2, 4}, sixFlat[] = {1, 6, 3, 2, 5, 4};
  static const uint8_t eightV2[] = {1, 8, 4, 3, 6, 5, 7, 2}, eightV[] = {1, 8, 5, 4, 7, 2, 3, 6};
  static const uint8_t eight[] = {1, 6, 2, 5, 8, 3, 7, 4};
  static const uint8_t twelve[] = {1, 7, 5, 11, 3, 9, 6, 12, 2, 8, 4, 10};
  const uint8_t* order = nullptr;
  int n = 0;
  switch (e.Cylinders) {
    case 4: order = e.Layout == 1 ? fourFlat : four, n = 4; break;
    case 6: order = e.Layout == 1 ? sixFlat : six, n = 6; break;
    case 8:
      order = e.Layout == 2 ? ((e.Flags & Engine::SecondV8OrderBit) ? eightV2 : eightV) : eight;
      n = 8;
      break;
    case 12: order = twelve, n = 12; break;
    default: break;
  }
  if (order) memcpy(e.FiringOrder, order, (size_t)n);
}

void Engine::ClampParams(int vehicleType) {
  const VehicleType& t = VehicleTypeOf(vehicleType);
  IdleSpeed = t.IdleSpeed;
  MaxBoost = Limit(MaxBoost, 0.0f, 3.0f);
  Displacement = Limit(Displacement, t.MinDisplacement, t.MaxDisplacement);
  if (Cylinders < t.MinCylinders) Cylinders = t.MinCylinders;
  if (Cylinders > t.MaxCylinders) Cylinders = t.MaxCylinders;
  // Volume per cylinder and its cube root set the speed scale: 2800 cc in 4 gives 700 and about
  // 8.88, so b is about 524 rad/s, or 5005 rpm, at a SpeedFactor of 1.
  const float v = Displacement / (float)Cylinders;
  const float u = std::pow(v, 0.33333298563957214f);
  FrictionCoeff = Displacement * v * t.FrictionFactor;
  Inertia = u * u * InertiaFactor * t.InertiaFactor * Displacement;
  PeakTorque = t.TorqueFactor * TorqueFactor * Displacement;
  const float b = 4654.0f / u * t.SpeedFactor;
  CurveWidth = 0.55f * WidthFactor * b;
  PeakTorqueSpeed = b * PeakSpeedFactor;
  RevLimit = b * RevLimitFactor;
  const float d = 0.4f * b;
  // GetTorqueCurve reads PeakTorque, CurveWidth and PeakTorqueSpeed, so these must already be set.
  TurboDrive = GetTorqueCurve(d) * 6.711e-7f * d;
  TurboInertia = TurboDrive * t.TurboFactor;
  TurboFriction = TurboDrive / kTurboTopSpeed;
  const float g = (Flags & TurboBit) ? 1.0f + MaxBoost : 1.0f;
  MaxTorque = MaxTorqueSpeed = MaxPower = MaxPowerSpeed = 0.0f;
  int first = 1;
  // Samples net torque at full boost between standstill and the rev limit, leaving out both ends;
  // first takes the opening sample even when friction makes it negative.
  for (int i = 1; i <= 255; ++i) {
    const float w = (float)i * RevLimit / 256.0f;
    const float torque = GetTorqueCurve(w) * g + GetFrictionTorque(w);
    if (first || torque > MaxTorque) MaxTorque = torque, MaxTorqueSpeed = w;
    if (first || torque * w > MaxPower) MaxPower = torque * w, MaxPowerSpeed = w;
    first = 0;
  }
  ClutchMaxTorque = 1.5f * MaxTorque;
  ClutchStiffness = 4.0f * MaxTorque;
  SetFiringOrder(*this);
}

void Engine::GetBlockSize(float out[3], int sideways) const {
  // The cube root of the displacement is a length scale: 1000 cc gives 10, so an inline block is
  // 0.16 by 0.34 by 0.18.
  const float a = std::pow(Displacement, 0.33333298563957214f);
  if (Layout == 1) {
    out[0] = 0.032f * a, out[1] = 0.026f * a, out[2] = 0.012f * a;
  } else if (Layout == 2) {
    out[0] = 0.024f * a, out[1] = 0.026f * a, out[2] = 0.016f * a;
  } else {
    out[0] = 0.016f * a, out[1] = 0.034f * a, out[2] = 0.018f * a;
  }
  if (sideways) {
    const float x = out[0];
    out[0] = out[1];
    out[1] = x;
  }
}

void Engine::GetRevGaugeRange(int out[3]) const {
  // Whole thousands of rpm: 700 rad/s is about 6684 rpm, so k is 6 and out becomes 7, 1, 6.
  const int k = (int)(RevLimit * 0.009549305f);
  out[0] = k + 1;
  out[1] = RevLimit > 2000.0f ? 2 : 1;
  out[2] = k;
}

void Engine::FormatSpecText(char* engineText, char* torqueText, char* powerText, int size) const {
  // Each buffer must hold size bytes, as the one limit applies to all three.
  const char* turbo = (Flags & TurboBit) ? " turbocharged" : "";
  const char* layout = Cylinders == 1 ? "" : Layout == 1 ? " flat" : Layout == 2 ? " V" : " inline";
  const char* count;
  switch (Cylinders) {
    case 1: count = " single"; break;
    case 2: count = " twin"; break;
    case 3: count = " triple"; break;
    case 4: count = " 4"; break;
    case 5: count = " 5"; break;
    case 6: count = " 6"; break;
    case 8: count = " 8"; break;
    case 10: count = " 10"; break;
    case 12: count = " 12"; break;
    default: count = " ?"; break;
  }
  if (Displacement >= 1000.0f)
    snprintf(engineText, (size_t)size, "Engine : %.1f litre%s%s%s", Displacement / 1000.0f, turbo, layout, count);
  else
    snprintf(engineText, (size_t)size, "Engine : %.0f cc%s%s%s", Displacement, turbo, layout, count);
  snprintf(torqueText, (size_t)size, "Torque : %.0f Nm (%.0f lbft) @ %.0f rpm", MaxTorque, MaxTorque / 1.35582f,
           MaxTorqueSpeed * 60.0f / TwoPi);
  snprintf(powerText, (size_t)size, "Power : %.0f kW (%.0f bhp) @ %.0f rpm", MaxPower * 0.001f,
           MaxPower * 0.0013413f, MaxPowerSpeed * 60.0f / TwoPi);
}

// The engine's running: one free sub-step, one step locked to the
// drivetrain, and the clutch spring between crank and drivetrain.
#include <cmath>

#include "frame/constants.h"
#include "physics/engine.h"

namespace {

const float TurboTopSpeed = 15707.96f;  // 150,000 rpm in rad/s

// Both angles move by the same turn, so their difference, which ComputeClutchTorque turns into
// torque, survives the wrap. One call takes off one turn at most, so the crank must not advance by
// more than a full turn between calls.
void WrapCrank(Engine& e) {
  if (e.CrankAngle > Pi) {
    e.CrankAngle -= TwoPi;
    e.ClutchAngle -= TwoPi;
  } else if (e.CrankAngle < -Pi) {
    e.CrankAngle += TwoPi;
    e.ClutchAngle += TwoPi;
  }
}

// Manifold, combustion torque and power of the present speed and throttle.
float Combustion(Engine& e, float* power) {
  // With no boost this runs from -1 at closed throttle to 0 at full throttle; a boost of 0.5 at
  // full throttle gives 0.5.
  e.Manifold = (e.Boost + 1.0f) * e.Throttle - 1.0f;
  const float ignition = (e.Ignition + 1.0f) * 0.5f;
  const float t0 = e.GetTorqueCurve(e.Speed) * (e.Manifold + 1.0f) * ignition;
  if (e.Running && e.SmoothSpeed < e.RevLimit) {
    *power = t0 * e.Speed;
    // Ignition counts a second time here, so at 0 the torque vanishes while half the power is
    // still reported to drive the turbo.
    return t0 * ignition * e.Ignition;
  }
  *power = t0 * e.Speed * 0.5f;
  return 0.0f;
}

}  // namespace

float Engine::Step(float h, float* powerOut, float* torqueOut) {
  float power = 0.0f;
  const float combustion = Combustion(*this, &power);
  *powerOut = power;
  const float torque = GetFrictionTorque(Speed) + combustion;
  *torqueOut = torque;
  const float net = torque - ClutchTorque;
  Speed += net / Inertia * h;
  // A lag of about 0.05 s; the rev limit in Combustion tests this smoothed speed.
  SmoothSpeed += (Speed - SmoothSpeed) * h * 20.0f;
  if (Speed < 0.001f) Speed = 0.0f;
  if (Speed > RevLimit && RevLimit > 0.0f) {
    const float over = (Speed - RevLimit) / RevLimit;
    Ignition -= h * over * over;
    if (Ignition < 0.0f) Ignition = 0.0f;
  }
  CrankAngle += h * Speed;
  WrapCrank(*this);
  if (Flags & TurboBit) {
    Boost = MaxBoost * TurboSpeed / TurboTopSpeed;
    // The gate opens linearly over the last 5% of MaxBoost: at 97.5% it is 0.5 and halves the net
    // drive.
    float gate = 0.0f;
    if (Boost > MaxBoost)
      gate = 1.0f;
    else if (Boost > 0.95f * MaxBoost && MaxBoost > 0.0f)
      gate = (Boost - 0.95f * MaxBoost) / (0.05f * MaxBoost);
    if (TurboInertia > 0.0f)
      TurboSpeed += h * ((power * 6.711e-7f - TurboSpeed * TurboFriction) * (1.0f - gate) - TurboSpeed * TurboFriction) *
                    3000.0f / TurboInertia;
    // Written as a negation so that NaN also becomes 0.
    if (!(TurboSpeed >= 0.0f)) TurboSpeed = 0.0f;
  }
  return net;
}

void Engine::StepLocked(float h, float* powerOut) {
  (void)h;
  if (Flags & TurboBit) {
    TurboSpeed = TurboTopSpeed * Throttle;
    Boost = MaxBoost * Throttle;
  }
  float power = 0.0f;
  const float combustion = Combustion(*this, &power);
  *powerOut = power;
  SmoothSpeed = Speed;
  WrapCrank(*this);
  // Winds the spring to hold exactly the engine's torque, so ComputeClutchTorque yields that
  // torque while it is within the clutch's limit.
  ClutchAngle = CrankAngle - (GetFrictionTorque(Speed) + combustion) / ClutchStiffness;
}

void Engine::ComputeClutchTorque() {
  if (TotalRatio == 0.0f) {
    ClutchTorque = 0.0f;
    return;
  }
  const float c = (CrankAngle - ClutchAngle) * ClutchStiffness;
  const float d = ClutchEngage * ClutchMaxTorque;
  if (c > d) {
    ClutchTorque = d;
    // The clutch slips: with c = 150 and d = 100 the angle gives up 50 / ClutchStiffness, leaving
    // the spring at 100.
    ClutchAngle += (c - d) / ClutchStiffness;
  } else if (c < -d) {
    ClutchTorque = -d;
    ClutchAngle -= (-d - c) / ClutchStiffness;
  } else {
    ClutchTorque = c;
  }
}

#include "frame/smooth_value.h"

void SmoothValue::Clear() { *this = SmoothValue{}; }

void SmoothValue::Init(float value, float velocity) {
  Clear();
  Value = Target = StartValue = value;
  Velocity = velocity;
}

void SmoothValue::Plan(float target, float endVelocity, float T) {
  Time = 0.0f;
  StartValue = Value;
  StartVelocity = Velocity;
  Target = target;
  Duration = T;
  if (!(T > 0.0f)) {
    // No time to move in: the next Advance lands on the target.
    Duration = 0.0f;
    StartAccel = Jerk = Snap = 0.0f;
    return;
  }
  float dx = target - StartValue - StartVelocity * T;
  float dv = endVelocity - StartVelocity;
  // value, velocity and acceleration at T, solved by Cramer's rule:
  //   a T^2/2 + j T^3/6 + s T^4/24 = dx
  //   a T     + j T^2/2 + s T^3/6  = dv
  //   a       + j T     + s T^2/2  = 0
  float c1 = T * T / 2.0f;
  float c2 = T * T * T / 6.0f;
  float c3 = T * T * T * T / 24.0f;
  float det = c1 * (c1 * c1 - c2 * T) - c2 * (T * c1 - c2) + c3 * (T * T - c1);  // T^6 / 144
  StartAccel = (dx * (c1 * c1 - c2 * T) - dv * (c2 * c1 - c3 * T)) / det;
  Jerk = (dv * (c1 * c1 - c3) - dx * (T * c1 - c2)) / det;
  Snap = (dx * (T * T - c1) - dv * (c1 * T - c2)) / det;
}

void SmoothValue::Advance(float dt) {
  Time += dt;
  if (Time >= Duration) {
    Value = Target;
    Velocity = 0.0f;
    Acceleration = 0.0f;
    Time = Duration;
    return;
  }
  float t = Time;
  float t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  Velocity = StartVelocity + StartAccel * t + Jerk * t2 / 2.0f + Snap * t3 / 6.0f;
  Value = StartValue + StartVelocity * t + StartAccel * t2 / 2.0f + Jerk * t3 / 6.0f + Snap * t4 / 24.0f;
}

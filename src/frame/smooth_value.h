// A float moved to a target along a fourth-order curve: it starts with the
// current value and velocity and ends on the target with the wanted end
// velocity and no acceleration.
#pragma once

struct SmoothValue {
  float Value;
  float Target;
  float Velocity;
  float Acceleration;
  float Time;
  float Duration;
  float StartValue;
  float StartVelocity;
  float StartAccel;
  float Jerk;
  float Snap;

  void Clear();
  void Init(float value, float velocity);
  void Plan(float target, float endVelocity, float duration);
  void Advance(float dt);
};

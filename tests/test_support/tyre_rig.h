// One wheel of a road car on flat ground, held at a fixed hub height and
// moved at a set velocity, for the tests and benchmarks of the tyre model.
// The body frame has identity axes and follows the wheel (after each sub-step
// the frame moves on with the wheel's velocity); the tread's ground contact
// is the point below the tyre's bottom on z = 0.
#pragma once

#include "physics/axle.h"
#include "physics/rigid_body.h"
#include "physics/wheel.h"

struct TyreRig {
  // A 205/55 tyre on a 15-inch rim, sliding hub (type 1), 200 kPa, tyre
  // type 5 (road normal) on surface kind 0, fresh tyre at its start heat.
  explicit TyreRig(int tyreType = 5, int suspensionType = 1);

  // Puts the hub at height z over the ground (the tyre's deflection is about
  // radius - z) and sets the travel velocity and spin.
  void Place(float hubZ, const Vec3& velocity, float spin);
  // The spin for a slip ratio against the ground speed along the wheel.
  float SpinForSlipRatio(float ratio) const;
  void SetSurface(int kind);
  // Every lane, surface layer and sidewall of every segment at kelvin t.
  void SetTyreTemperature(float t);
  // One sub-step of 0.0005 s of the full model (simplified: one step of
  // 0.01 s). With holdSpin the spin is set again before the step, so the
  // slip stays fixed; otherwise the wheel turns freely under driveTorque.
  // singleSegment: one tread slice stands for the whole tyre (remote cars).
  void SubStep(int holdSpin = 1, int simplified = 0, int singleSegment = 0);
  // Sub-steps for one physics step, then the heat step in still air.
  void PhysicsStep(int holdSpin = 1);
  // The friction force of the tread from its displacements (world axes).
  Vec3 TreadForce() const;
  float MeanTreadTemperature(int segment) const;

  Axle axle;
  Wheel wheel;
  RigidBody car;
  Matrix3 axes{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  Vec3 hub{};
  Vec3 velocity{};
  float spin = 0.0f;
  float driveTorque = 0.0f;
  float brakeFriction = 0.1f;
  float steerTorque = 0.0f;
  float gravity = -9.81f;
  float dt = 0.0005f;
  Vec3 groundNormal{0.0f, 0.0f, 1.0f};
  int onGround = 1;
};

/*
 * Fills in one axle and one wheel by hand and steps the tyre model with a hub that is placed, not
 * simulated. The constructor works from the shared tables to the axle and then to the wheel
 * derived from it. Place sets height, speed and spin, after which SubStep or PhysicsStep advances
 * the tyre and the results are read from the wheel.
 */
#include "test_support/tyre_rig.h"

#include <cmath>

#include "physics/car_wheel_seam.h"
#include "input/force_curves.h"
#include "physics/tyre_capacities.h"
#include "physics/tyre_grip.h"
#include "physics/vec3_ops.h"

TyreRig::TyreRig(int tyreType, int suspensionType) {
  BuildForceCurves();
  // SetSurface at the end of the constructor reads TyreGripTable, so it must be filled first.
  BuildTyreGripTable();
  axle.TyreWidth = 0.205f;
  axle.AspectRatio = 0.55f;
  axle.RimRadius = 0.1905f;
  axle.RimWidth = 0.165f;
  axle.SuspensionType = suspensionType;
  axle.Travel = 0.45f;
  axle.HubOffset = 0.02f;
  axle.Track = 1.5f;
  axle.LowerArmLength = 0.35f;
  axle.UpperArmLength = 0.25f;
  axle.StrutLength = 0.12f;
  axle.TyreType = tyreType;
  axle.BrakeTorque = 1500.0f;
  axle.MountPoints[0] = FixedVec{FloatToFixed(0.45f), FloatToFixed(-1.3f), FloatToFixed(0.45f)};
  axle.MountPoints[1] = FixedVec{FloatToFixed(0.35f), FloatToFixed(-1.3f), FloatToFixed(0.12f)};
  axle.MountPoints[2] = FixedVec{FloatToFixed(0.62f), FloatToFixed(-1.3f), FloatToFixed(0.75f)};
  axle.BuildTyreProfile(axle.HubOffset, 0, nullptr, 2, 0, 0);
  CarSeam::SetAxleHeatConstants(axle, 0);

  wheel.DefinitionPosition = Vec3{0.75f, -1.3f, 0.3f};
  wheel.Position = wheel.DefinitionPosition;
  wheel.Side = 1.0f;
  wheel.AxleIndex = 0;
  wheel.BaseHeight = 0.3f;
  const float r = axle.Radius, rr = axle.RimRadius, w = axle.TyreWidth;
  wheel.Mass = 12.0f * TwoPi * (r * r + r * w + rr * w);
  // Half of mass times radius squared, as for a solid disc; it needs the mass from the line above.
  wheel.Inertia = r * r * wheel.Mass * 0.5f;
  wheel.BrakeTorque = axle.BrakeTorque;
  CarSeam::SetUpWheelSuspension(wheel, axle, 9, 45, 0.0f);
  wheel.SpringRate = 40000.0f;
  wheel.BumpDamping = 2500.0f;
  wheel.ReboundDamping = 3500.0f;
  const float quarter = 300.0f;
  wheel.SuspensionLimit = 29.43f * quarter;
  wheel.SuspensionWeakness = 0.06f;
  wheel.SideLimit = 58.86f * quarter;
  wheel.ArmWeakness = 1.2f;
  wheel.SetPressure = 200000.0f;
  CarSeam::SetTyreAirMass(wheel, axle);
  wheel.ResetTemperatures(axle, 0);
  car.Stiffness = 300.0f * 1200.0f;
  car.Damping = 15.0f * 1200.0f;
  car.Friction = 0.7f;
  SetSurface(0);
}

void TyreRig::SetSurface(int kind) {
  wheel.SurfaceKind = kind;
  // The factor is looked up now: after a change of axle.TyreType, call SetSurface again.
  wheel.TreadHit.SubFactor = TyreGripTable[axle.TyreType][kind];
}

void TyreRig::Place(float hubZ, const Vec3& v, float w) {
  hub = Vec3{wheel.HubPoint.x, 0.0f, hubZ};
  velocity = v;
  spin = w;
  wheel.AngularVelocity = w;
  wheel.RotationStep = w * dt;
}

// Needs the speed set by Place first. At 30 m/s a ratio of 0.1 gives a tread speed of 33 m/s, 0
// rolls without slip and -1 is a locked wheel.
float TyreRig::SpinForSlipRatio(float ratio) const { return (1.0f + ratio) * velocity.y / axle.Radius; }

void TyreRig::SetTyreTemperature(float t) {
  for (TyreSegment& s : wheel.Segments) {
    for (int l = 0; l < 3; ++l) {
      // The wheel stores heat, not temperature, so each layer gets its own capacity times t;
      // MeanTreadTemperature divides by the same capacity.
      s.TreadHeat[l] = TreadCapacity(s.Depth[l], axle) * t;
      s.SurfaceHeat[l] = SurfaceCapacity(axle) * t;
    }
    s.SidewallHeat[0] = s.SidewallHeat[1] = SidewallCapacity(axle) * t;
  }
}

void TyreRig::SubStep(int holdSpin, int simplified, int singleSegment) {
  const float h = simplified ? 0.01f : dt;
  if (holdSpin) {
    wheel.AngularVelocity = spin;
    // Place worked this out for dt; here it must match h, which is 20 times longer in the
    // simplified step.
    wheel.RotationStep = spin * h;
  }
  hub += velocity * h;
  Vec3 bottom = hub + wheel.ContactOffset;
  wheel.OnGround = (uint8_t)onGround;
  wheel.TreadHit.SubContact = Vec3{bottom.x, bottom.y, 0.0f};
  wheel.TreadHit.SubNormal = groundNormal;
  wheel.Torque = driveTorque;
  Vec3 share{};
  wheel.StepTyre(axle, axes, hub, brakeFriction, simplified ? nullptr : &steerTorque, h, 1.0f / h, gravity, car,
                 share, singleSegment);
  // The frame follows the wheel, as the car's frame follows the car.
  const Vec3 shift = velocity * h;
  // At 20 m/s and h = 0.0005 the shift is 0.01 m: the hub returns to its old coordinates and the
  // stored contact points move back by as much, so the distances between them stay true. A point
  // left out would seem to slide.
  hub -= shift;
  wheel.LastContact -= shift;
  wheel.ContactPoint -= shift;
  wheel.Anchor -= shift;
  wheel.EdgeAnchor -= shift;
}

void TyreRig::PhysicsStep(int holdSpin) {
  // 20 sub-steps of 0.0005 s make the 0.01 s given to the heat step; a change of dt needs another
  // count.
  for (int i = 0; i < 20; ++i) SubStep(holdSpin);
  wheel.StepTemperatures(axle, 0.01f, 1.0f, 0);
}

Vec3 TyreRig::TreadForce() const {
  const float k = axle.StiffnessFactor * wheel.Pressure * 0.9f;
  // Rolling along +y gives a lateral axis along +x.
  const Vec3 lat = Cross(wheel.RollDirection, Vec3{0.0f, 0.0f, 1.0f});
  return (wheel.RollDirection * (2.0f * wheel.LongDisplacement) + lat * wheel.LatDisplacement) * k;
}

float TyreRig::MeanTreadTemperature(int segment) const {
  const TyreSegment& s = wheel.Segments[segment];
  float sum = 0.0f;
  for (int l = 0; l < 3; ++l) sum += s.TreadHeat[l] / TreadCapacity(s.Depth[l], axle);
  return sum / 3.0f;
}

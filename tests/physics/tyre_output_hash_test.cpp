// The tyre model's outputs over a sweep of loads, speeds, slips, surfaces,
// temperatures and modes, hashed bit for bit against a fixed value, so that a
// rearrangement of the code for speed cannot change a single result. A
// deliberate change of the model's formulas or tables changes the value: it
// is then set anew from the changed model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "physics/vec3_ops.h"
#include "test_support/tyre_rig.h"

namespace {

struct Hash {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void F(float v) { Bytes(&v, sizeof v); }
  void V(const Vec3& v) {
    F(v.x);
    F(v.y);
    F(v.z);
  }
};

void HashWheel(Hash& h, const TyreRig& rig) {
  const Wheel& w = rig.wheel;
  for (const Vec3& v : {w.Force, w.RollDirection, w.LastContact, w.ContactPoint, w.LastDisplacement, w.Anchor,
                        w.EdgeAnchor})
    h.V(v);
  for (float v : {w.SlipMagnitude, w.SlipShown, w.Load, w.ContactWidth, w.ContactFactor, w.Friction, w.Deflection,
                  w.CamberCos, w.LongDisplacement, w.LatDisplacement, w.GripFactor, w.EdgeDepth, w.GripLimit, w.Toe,
                  w.Rotation, w.PeakSlip, w.PeakSlipLateral, w.Pressure, w.AngularVelocity, w.RotationStep,
                  w.Compression, w.CompressionSpeed, w.Torque, rig.steerTorque})
    h.F(v);
  for (float v : w.LaneDeflection) h.F(v);
  for (float v : w.Deformation) h.F(v);
  const uint8_t flags[] = {w.Touching, w.RimTouching, w.Burst, w.DamageState[0], w.DamageState[1], w.DamageState[2],
                           w.DamageState[3]};
  h.Bytes(flags, sizeof flags);
  for (const TyreSegment& s : w.Segments) {
    for (int l = 0; l < 3; ++l) {
      h.F(s.Depth[l]);
      h.F(s.TreadHeat[l]);
      h.F(s.SurfaceHeat[l]);
    }
    h.F(s.SidewallHeat[0]);
    h.F(s.SidewallHeat[1]);
    h.F(s.Dirt);
  }
}

struct Case {
  int tyreType, suspensionType, surface;
  float hubZ, speed, slip, angle, steer, kelvin;
  int simplified, holdSpin, singleSegment;
  float drive, brake;
  float wallDepth;  // > 0: a wall this far into the wheel's outer edge
  int burst;
  float tilt;  // ground normal leant about the y axis, rad
  float dirt;
};

// Each case runs 120 sub-steps from a fresh rig; the state is hashed after
// every one of them.
const Case Cases[] = {
    // Rolling on tarmac: slip ratio and angle at a light and a heavy load.
    {5, 1, 0, 0.29f, 30.0f, 0.1f, 0.0523599f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 0, 0.295f, 30.0f, -0.05f, 0.02f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 0, 0.28f, 45.0f, 0.4f, 0.15f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 0, 0.285f, 20.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 0, 0.29f, 60.0f, 0.0f, 0.3f, 0.1f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    // A steered front wheel on double wishbones.
    {5, 4, 0, 0.28f, 25.0f, 0.05f, 0.1f, -0.08f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {0, 1, 0, 0.29f, 40.0f, 0.08f, 0.06f, 0.0f, 400.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {3, 1, 0, 0.29f, 40.0f, -0.2f, -0.1f, 0.0f, 300.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.3f},
    // Free spin under drive and brake torques, and a cambered ground.
    {5, 1, 0, 0.29f, 25.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0, 0, 0, 900.0f, 5.0f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 0, 0.29f, 25.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0, 0, 0, 0.0f, 1200.0f, 0.0f, 0, 0.05f, 0.0f},
    {6, 1, 0, 0.29f, 25.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, -0.2f, 0.0f},
    // The brush mode at walking pace and at rest.
    {5, 1, 0, 0.29f, 1.0f, 0.05f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 0, 0.29f, 0.5f, -1.0f, 0.2f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 0, 0.29f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 300.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    // Loose and soft surfaces (dirt pick-up, drag).
    {5, 1, 2, 0.29f, 30.0f, 0.2f, 0.1f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 4, 0.28f, 15.0f, -0.3f, 0.05f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {7, 1, 8, 0.29f, 2.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    // On the rim, burst, in the air, one tread slice for the whole tyre.
    {5, 1, 0, 0.2f, 30.0f, 0.2f, 0.05f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 0, 0.27f, 30.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0, 0, 0, 0.0f, 0.1f, 0.0f, 1, 0.0f, 0.0f},
    {5, 1, 0, 0.9f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 500.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 0, 0.29f, 30.0f, 0.1f, 0.05f, 0.0f, 0.0f, 0, 1, 1, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    // The simplified model of far remote cars.
    {5, 1, 0, 0.29f, 30.0f, 0.1f, 0.05f, 0.0f, 0.0f, 1, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 2, 0.29f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0, 200.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 1, 0, 0.27f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0, 0.0f, 0.1f, 0.0f, 1, 0.0f, 0.0f},
    // The outer edge against a wall; suspension and arm damage under heavy
    // loads for each suspension type.
    {5, 1, 0, 0.29f, 20.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.01f, 0, 0.0f, 0.0f},
    {5, 4, 0, 0.25f, 30.0f, 0.3f, 0.3f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.06f, 0, 0.0f, 0.0f},
    {5, 3, 0, 0.22f, 30.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.08f, 0, 0.0f, 0.0f},
    {5, 2, 0, 0.24f, 30.0f, 0.1f, 0.1f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
    {5, 0, 0, 0.29f, 30.0f, 0.1f, 0.1f, 0.0f, 0.0f, 0, 1, 0, 0.0f, 0.1f, 0.0f, 0, 0.0f, 0.0f},
};

uint64_t SweepHash() {
  Hash h;
  for (const Case& c : Cases) {
    TyreRig rig(c.tyreType, c.suspensionType);
    rig.SetSurface(c.surface);
    if (c.kelvin > 0.0f) rig.SetTyreTemperature(c.kelvin);
    for (TyreSegment& s : rig.wheel.Segments) s.Dirt = c.dirt;
    rig.wheel.Burst = (uint8_t)c.burst;
    rig.wheel.Steer = c.steer;
    if (c.steer != 0.0f) rig.wheel.AxleIndex = 1;  // a front wheel: its aligning torque
    rig.Place(c.hubZ, Vec3{c.speed * std::sin(c.angle), c.speed * std::cos(c.angle), 0.0f}, 0.0f);
    rig.spin = rig.SpinForSlipRatio(c.slip);
    rig.wheel.AngularVelocity = rig.spin;
    rig.driveTorque = c.drive;
    rig.brakeFriction = c.brake;
    rig.groundNormal = Vec3{std::sin(c.tilt), 0.0f, std::cos(c.tilt)};
    if (c.hubZ > 0.5f) rig.onGround = 0;
    for (int i = 0; i < 120; ++i) {
      if (c.wallDepth > 0.0f) {
        Wheel& w = rig.wheel;
        const float edgeX = rig.hub.x + w.Side * (0.5f * rig.axle.TyreWidth + rig.axle.HubOffset);
        w.RimHitPresent = 1;
        w.EdgeHit.SubContact = Vec3{edgeX - c.wallDepth, rig.hub.y, rig.hub.z};
        w.EdgeHit.SubNormal = Vec3{-0.96f, -0.28f, 0.0f};  // a wall at an angle: it turns the toe
        w.EdgeHit.SubFactor = 1.0f;
        w.EdgeHit.Hit.HitNormal = w.EdgeHit.SubNormal;
      }
      rig.SubStep(c.holdSpin, c.simplified, c.singleSegment);
      HashWheel(h, rig);
    }
  }
  return h.h;
}

TEST(TyreOutputs, SweepHashesToTheFixedValue) {
  EXPECT_EQ(SweepHash(), 0x712c2e3b61aac4a0ull) << std::hex << SweepHash();
}

}  // namespace

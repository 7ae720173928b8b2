// Camber, toe and hub travel of every suspension type against compression,
// each against the geometry built here from the pick-up points.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/car_wheel_seam.h"
#include "physics/vec3_ops.h"
#include "test_support/tyre_rig.h"

namespace {

// Camber of the spin axis (cos g, 0, -sin g) as the geometry writes it, for
// either side (the axis points towards +x on both).
float CamberOf(const Wheel& w) { return std::atan2(-w.SpinAxis.z * w.Side, w.SpinAxis.x); }

struct Planar {
  double x, z;
};

// Strut: lower joint on its arm about P2, steering axis up to P3.
double StrutAxisAngle(const Wheel& w, const Axle& a, double s) {
  const Vec3& p2 = w.PickupPoints[1];
  const Vec3& p3 = w.PickupPoints[2];
  const double th = s / a.LowerArmLength + w.ArmAngle;
  const Planar j{p2.x + a.LowerArmLength * std::cos(th) * w.Side, p2.z + a.LowerArmLength * std::sin(th)};
  return std::atan2(p3.x - j.x, p3.z - j.z);
}

// Wishbone: the upper joint where a circle about P1 (upper arm) meets a circle
// about the lower joint (upright), on the outer side.
double WishboneAxisAngle(const Wheel& w, const Axle& a, double s, Planar* upperOut = nullptr) {
  const Vec3& p1 = w.PickupPoints[0];
  const Vec3& p2 = w.PickupPoints[1];
  const double th = s / a.LowerArmLength + w.ArmAngle;
  const Planar lo{p2.x + a.LowerArmLength * std::cos(th) * w.Side, p2.z + a.LowerArmLength * std::sin(th)};
  const double u = 2 * std::cos(a.Caster) * a.StrutLength;
  const double dx = lo.x - p1.x, dz = lo.z - p1.z, d = std::hypot(dx, dz);
  const double along = (a.UpperArmLength * a.UpperArmLength + d * d - u * u) / (2 * d);
  const double h = std::sqrt(a.UpperArmLength * a.UpperArmLength - along * along);
  Planar best{0, 0};
  double bestZ = -1e9;
  for (double sign : {-1.0, 1.0}) {
    const Planar c{p1.x + along * dx / d - sign * h * dz / d, p1.z + along * dz / d + sign * h * dx / d};
    if (c.z > bestZ) bestZ = c.z, best = c;  // the upright stands above the lower joint
  }
  if (upperOut) *upperOut = best;
  return std::atan2(best.x - lo.x, best.z - lo.z);
}

}  // namespace

TEST(SuspensionGeometry, SlidingTypesMoveTheHubAndKeepCamberAndToe) {
  for (int type : {0, 1, 2, 5}) {
    TyreRig rig(5, type);
    rig.axle.Caster = 0.1f;
    rig.axle.KingpinInclination = 0.15f;
    rig.wheel.AxleIndex = 1;
    CarSeam::SetUpWheelSuspension(rig.wheel, rig.axle, 12, 40, 0.05f);
    const Vec3 hub0 = rig.wheel.HubPoint;
    const float camber0 = CamberOf(rig.wheel);
    EXPECT_NEAR(camber0, (40 - 45) * (3.14159265f / 40.0f) / 45.0f, 1e-6f) << type;
    EXPECT_FLOAT_EQ(rig.wheel.ContactOffset.y, 0.05f) << type;  // WheelbaseExtra on a front wheel
    for (float s : {0.0f, 0.05f, 0.1f, 0.2f}) {
      rig.wheel.Compression = s;
      rig.wheel.UpdateSuspensionGeometry(rig.axle);
      const Vec3 moved = rig.wheel.HubPoint - hub0;
      const Vec3 expected = type == 0 ? Vec3{} : (type == 2 ? rig.wheel.KingpinAxis : Vec3{0, 0, 1}) * s;
      EXPECT_NEAR(moved.x, expected.x, 1e-6f) << type << " " << s;
      EXPECT_NEAR(moved.z, expected.z, 1e-6f) << type << " " << s;
      EXPECT_FLOAT_EQ(CamberOf(rig.wheel), camber0);
      EXPECT_EQ(rig.wheel.SpinAxis.y, 0.0f);
      EXPECT_FLOAT_EQ(rig.wheel.Toe, 3 * (3.14159265f * 0.005f) / 9.0f);
    }
  }
}

TEST(SuspensionGeometry, StrutCamberFollowsTheStrutAxisOnBothSides) {
  for (float side : {1.0f, -1.0f}) {
    TyreRig rig(5, 3);
    rig.axle.StaticCamber = -0.01f;
    rig.wheel.Side = side;
    rig.wheel.Position.x = rig.wheel.DefinitionPosition.x = 0.75f * side;
    CarSeam::SetUpWheelSuspension(rig.wheel, rig.axle, 9, 47, 0.0f);
    const Wheel& w = rig.wheel;
    const float setCamber = 2 * (3.14159265f / 40.0f) / 45.0f + rig.axle.StaticCamber;
    float last = 0.0f;
    for (float s : {0.0f, 0.04f, 0.08f, 0.12f, 0.16f}) {
      rig.wheel.Compression = s;
      rig.wheel.UpdateSuspensionGeometry(rig.axle);
      const double axis = StrutAxisAngle(w, rig.axle, s) * side;
      EXPECT_NEAR(CamberOf(w), setCamber + axis, 2e-5) << side << " " << s;
      // Hub on the strut at its length from the lower joint; no bump steer.
      EXPECT_EQ(w.SpinAxis.y, 0.0f);
      if (s > 0.0f) {
        EXPECT_GT(std::fabs(CamberOf(w) - last), 1e-3f);  // the strut leans as the arm swings
      }
      last = CamberOf(w);
      // Travel perpendicular to the line from the contact point to the instant
      // centre, upwards.
      EXPECT_NEAR(Length(w.TravelDirection), 1.0f, 1e-5f);
      EXPECT_GT(w.TravelDirection.z, 0.5f);
    }
    EXPECT_NEAR(w.HubPoint.x, 0.7 * side, 0.15);
  }
}

TEST(SuspensionGeometry, WishboneCamberFollowsTheArmsAndGivesUpWhenTheyCannotMeet) {
  for (float side : {1.0f, -1.0f}) {
    TyreRig rig(5, 4);
    rig.wheel.Side = side;
    rig.wheel.Position.x = rig.wheel.DefinitionPosition.x = 0.75f * side;
    CarSeam::SetUpWheelSuspension(rig.wheel, rig.axle, 9, 45, 0.0f);
    const Wheel& w = rig.wheel;
    float last = 0.0f;
    for (float s : {0.0f, 0.05f, 0.1f, 0.15f}) {
      rig.wheel.Compression = s;
      rig.wheel.UpdateSuspensionGeometry(rig.axle);
      Planar upper;
      const double axis = WishboneAxisAngle(w, rig.axle, s, &upper) * side;
      EXPECT_NEAR(CamberOf(w), axis, 2e-5) << side << " " << s;
      EXPECT_NEAR(w.HubPoint.z * 2, upper.z + (w.PickupPoints[1].z + rig.axle.LowerArmLength *
                                               std::sin(s / rig.axle.LowerArmLength + w.ArmAngle)), 1e-5);
      EXPECT_EQ(w.SpinAxis.y, 0.0f);
      if (s > 0.0f) {
        EXPECT_GT(std::fabs(CamberOf(w) - last), 1e-3f);  // unequal arms change the camber
      }
      last = CamberOf(w);
    }
    // Arms that cannot reach each other leave the geometry as it was.
    const Vec3 hub = w.HubPoint, spin = w.SpinAxis;
    rig.wheel.Deformation[1] = 0.24f;  // the upper arm nearly gone
    rig.wheel.UpdateSuspensionGeometry(rig.axle);
    EXPECT_EQ(w.HubPoint.z, hub.z);
    EXPECT_EQ(w.SpinAxis.x, spin.x);
  }
}

TEST(SuspensionGeometry, StrutWithArmAlongTheStrutNormalTravelsAlongTheArmNormal) {
  TyreRig rig(5, 3);
  CarSeam::SetUpWheelSuspension(rig.wheel, rig.axle, 9, 45, 0.0f);
  Wheel& w = rig.wheel;
  // Put the strut top straight above the lower joint: the arm (at angle th)
  // and the strut's normal are then parallel only when the arm is level.
  w.ArmAngle = 0.0f;
  const float th = 0.0f;
  w.PickupPoints[2] = Vec3{w.PickupPoints[1].x + rig.axle.LowerArmLength, w.PickupPoints[2].y, 0.9f};
  w.Compression = 0.0f;
  w.UpdateSuspensionGeometry(rig.axle);
  EXPECT_NEAR(w.TravelDirection.x, -w.Side * std::sin(th), 1e-6f);
  EXPECT_NEAR(w.TravelDirection.z, std::cos(th), 1e-6f);
}

TEST(SuspensionGeometry, UnknownTypeAndCentreWheel) {
  TyreRig rig(5, 1);
  Wheel& w = rig.wheel;
  const Vec3 hub = w.HubPoint;
  w.SuspensionType = 6;
  w.Compression = 0.1f;
  w.UpdateSuspensionGeometry(rig.axle);
  EXPECT_EQ(w.HubPoint.z, hub.z);
  // A wheel on the centre line (a bike) has side 0: its pick-up points
  // collapse to x = 0.
  TyreRig bike(5, 2);
  bike.wheel.Side = 0.0f;
  CarSeam::SetUpWheelSuspension(bike.wheel, bike.axle, 9, 45, 0.0f);
  for (const Vec3& p : bike.wheel.PickupPoints) EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(bike.wheel.Position.x, 0.0f);
}

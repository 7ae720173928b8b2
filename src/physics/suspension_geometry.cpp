// The hub point, steering axis, spin axis, contact offset and direction of
// hub travel of a wheel for its suspension type and present compression.
#include <cmath>

#include "physics/axle.h"
#include "physics/vec3_ops.h"
#include "physics/wheel.h"

namespace {

struct Planar {
  float x, z;
};

Vec3 Unit(const Vec3& v) {
  const float l = Length(v);
  return v * (1.0f / l);
}

// Spin axis and contact offset from the steering axis's direction in the
// x-z plane and the static camber direction (struts and wishbones).
void SetSpinFromUpright(Wheel& w, const Axle& axle, float ax, float az) {
  const float ca = w.CamberDirection[0], sa = w.CamberDirection[1];
  const float side = w.Side;
  w.SpinAxis = Vec3{(az * sa + ax * ca) * side, 0.0f, (az * ca - ax * sa) * side};
  const float r = axle.Radius, o = axle.HubOffset;
  w.ContactOffset = Vec3{r * w.SpinAxis.z + o * w.SpinAxis.x * side, 0.0f, o * w.SpinAxis.z * side - r * w.SpinAxis.x};
}

// Hub travel per unit compression: perpendicular to the line from the
// contact point to the instant centre, where the lower arm's line meets the
// line through pivot + k (cx, sz) that the normal m and arm vector define.
// flip multiplies the direction by the wheel's side (struts).
void SetTravelFromInstantCentre(Wheel& w, Planar m, Planar lowerPivot, float cx, float sz, float th, int flip) {
  const Vec3 c = w.HubPoint + w.ContactOffset;
  const float n = m.z * w.ArmVector.z + m.x * w.ArmVector.x;
  const float d = m.x * cx + m.z * sz;
  if (d < -0.001f || d > 0.001f) {
    const float k = n / d;
    const Planar i{lowerPivot.x + k * cx, lowerPivot.z + k * sz};
    Vec3 t = Unit(Vec3{i.z - c.z, 0.0f, c.x - i.x});
    if (d > 0.001f) t = -t;
    w.TravelDirection = flip ? t * w.Side : t;
  } else {
    w.TravelDirection = Vec3{-w.Side * sz, 0.0f, std::cos(th)};
  }
}

}  // namespace

void Wheel::UpdateSuspensionGeometry(const Axle& axle) {
  const float s = Compression + Deformation[0];
  const Vec3 base{Position.x, Position.y, BaseHeight};
  const Vec3& p1 = PickupPoints[0];
  const Vec3& p2 = PickupPoints[1];
  const Vec3& p3 = PickupPoints[2];
  switch (SuspensionType) {
    case 0:
      HubPoint = base;
      return;
    case 1:
    case 2:
    case 5:
      HubPoint = base + TravelDirection * s;
      return;
    case 3: {
      const float l = axle.LowerArmLength - Deformation[2];
      const float th = s / l + ArmAngle;
      const float cx = std::cos(th) * Side, sz = std::sin(th);
      const Vec3 joint{p2.x + l * cx, Position.y, p2.z + l * sz};
      KingpinAxis = Unit(Vec3{p3.x - joint.x, p3.y - Position.y, p3.z - joint.z});
      HubPoint = joint + KingpinAxis * axle.StrutLength;
      const float pl = std::sqrt(KingpinAxis.x * KingpinAxis.x + KingpinAxis.z * KingpinAxis.z);
      const float ax = KingpinAxis.x / pl, az = KingpinAxis.z / pl;
      SetSpinFromUpright(*this, axle, ax, az);
      SetTravelFromInstantCentre(*this, Planar{ax, az}, Planar{p2.x, p2.z}, cx, sz, th, 1);
      return;
    }
    case 4: {
      const float l1 = axle.LowerArmLength - Deformation[2];
      const float l2 = axle.UpperArmLength - Deformation[1];
      const float th = s / l1 + ArmAngle;
      const float cx = std::cos(th) * Side, sz = std::sin(th);
      const float g = axle.Caster, h = axle.StrutLength;
      const float u = 2.0f * std::cos(g) * h;  // the upright in the x-z plane
      const Planar lower{p2.x + l1 * cx, p2.z + l1 * sz};
      const Planar dv{lower.x - p1.x, lower.z - p1.z};
      const float dl = std::sqrt(dv.x * dv.x + dv.z * dv.z);
      const Planar un{dv.x / dl, dv.z / dl};
      const float a = (l2 * l2 + dl * dl - u * u) / (2.0f * dl);
      const float q = l2 * l2 - a * a;
      if (!(q >= 0.001f)) return;  // the arms cannot meet
      const float sq = std::sqrt(q);
      const Planar v{a * un.x - un.z * Side * sq, a * un.z + un.x * Side * sq};
      const Planar upper{p1.x + v.x, p1.z + v.z};
      HubPoint = Vec3{(upper.x + lower.x) * 0.5f, Position.y, (upper.z + lower.z) * 0.5f};
      SetSpinFromUpright(*this, axle, (upper.x - lower.x) / u, (upper.z - lower.z) / u);
      SetTravelFromInstantCentre(*this, Planar{-v.z / l2, v.x / l2}, Planar{p2.x, p2.z}, cx, sz, th, 0);
      KingpinAxis = Vec3{(upper.x - lower.x) / (2.0f * h), -std::sin(g), (upper.z - lower.z) / (2.0f * h)};
      return;
    }
    default:
      return;  // unknown types keep their geometry
  }
}

// Impacts recorded on the body dent it: the point hit and the wheel
// attachments near it move; a repair puts them back.
#include <algorithm>
#include <cmath>

#include "physics/car.h"
#include "physics/vec3_ops.h"

static int PackComponent(float v) {
  const int k = (int)std::lround(std::clamp(v, -1.0f, 1.0f) * 15.0f);
  return k & 31;
}

void Car::AddImpact(int point, int strength, const Vec3& direction) {
  if (ImpactCount >= MaxImpacts || point < 0 || point >= RigidBody::PointCount) return;
  CarImpact& i = Impacts[ImpactCount++];
  i.Point = (uint8_t)point;
  i.Strength = (uint8_t)std::clamp(strength, 0, 255);
  i.Direction = (uint16_t)(PackComponent(direction.x) << 11 | PackComponent(direction.y) << 6 |
                           PackComponent(direction.z) << 1);
}

void Car::ApplyDents() {
  // 1. Back to the undented shape.
  for (int i = 0; i < WheelCount; ++i) Wheels[i].Position = Wheels[i].DefinitionPosition;
  for (int i = 0; i < RigidBody::PointCount && i < RestContactCount; ++i)
    RigidBody::Points[i].Local = RestContacts[i];
  // 2. The dent region.
  const float r = Wheelbase / 2.0f;
  const float limit = r * 0.333f;
  if (!(r > 0.0f)) return;
  // 3. Every impact in order.
  for (int n = 0; n < ImpactCount; ++n) {
    const CarImpact& impact = Impacts[n];
    if (impact.Point >= RigidBody::PointCount) continue;
    const Vec3 d = impact.UnitDirection();
    const float depth = impact.Strength * r / 255.0f;
    Vec3& hit = RigidBody::Points[impact.Point].Local;
    const Vec3 p = hit;
    for (int i = 0; i < WheelCount; ++i) {
      Vec3& v = Wheels[i].Position;
      const Vec3 u = v - p;
      const float a = Dot(u, d), u2 = Dot(u, u);
      if (a >= limit || u2 >= r * r) continue;
      const float f = a >= 0.0f ? 1.0f - a / limit : 1.0f;
      v += d * ((1.0f - u2 / (r * r)) * f * depth);
    }
    hit += d * depth;
  }
}

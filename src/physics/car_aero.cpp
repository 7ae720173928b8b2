// Aerodynamic forces of the car's four elements (rear wing, front wing,
// undertray, body) for one step.
#include <cmath>

#include "physics/car.h"
#include "physics/vec3_ops.h"

void Car::ComputeAero() {
  AeroForce = AeroTorque = Vec3{};
  const Vec3 X{Orientation.m[0], Orientation.m[3], Orientation.m[6]};
  const Vec3 Y{Orientation.m[1], Orientation.m[4], Orientation.m[7]};
  const Vec3 Z{Orientation.m[2], Orientation.m[5], Orientation.m[8]};
  for (int i = 0; i < 4; ++i) {
    AeroElement& e = Aero[i];
    if (!(e.Flags & 1)) continue;
    float* force = e.ForceSums + 3;
    float* vertical = e.ForceSums + 6;
    const Vec3 a = Velocity - Vec3{e.ForceSums[0], e.ForceSums[1], e.ForceSums[2]};
    const float q = Dot(a, a);
    if (!(q > 0.001f)) {
      force[0] = force[1] = force[2] = 0.0f;
      if (e.Flags & 6) vertical[0] = vertical[1] = vertical[2] = 0.0f;
      if (i == 3) Airspeed = 0.0f;
      continue;
    }
    const float speed = std::sqrt(q);
    const Vec3 u = a * (1.0f / speed);
    if (i == 3) Airspeed = speed;
    const float uy = Dot(u, Y);
    const float k = uy > 0.0f ? uy * uy : 0.0f;
    // The lift acts across the air flow in the plane of x; with the air along
    // x there is no such direction and no lift.
    Vec3 L = Cross(X, u);
    const float ll = Length(L);
    L = ll > 1e-6f ? L * (1.0f / ll) : Vec3{};
    const float ly = Dot(L, Y);
    const float A = ly >= 1.0f ? Pi * 0.5f : ly <= -1.0f ? -Pi * 0.5f : std::asin(ly);
    float lift, drag;
    if (i < 2) {
      const float b = 2.0f * (e.Angle - A);
      lift = (std::sin(b) * 1.03923f + 0.1f) * e.LiftBase;
      drag = ((1.0f - std::cos(b)) * 1.8f + 0.1f) * e.DragBase;
    } else {
      lift = e.LiftTerm;
      drag = e.DragTerm;
    }
    const float liftForce = lift * k * q;
    const float dragForce = ((drag - e.Third) * k + e.Third) * q;
    Vec3 F = L * liftForce - u * dragForce;
    if (e.Flags & 6) {
      const Vec3 V = Z * Dot(F, Z);
      vertical[0] = V.x, vertical[1] = V.y, vertical[2] = V.z;
      F -= V;
    }
    force[0] = F.x, force[1] = F.y, force[2] = F.z;
    AeroForce += F;
    AeroTorque += Cross(Times(Orientation, e.Position), F);
  }
}

#include "physics/car_ground.h"

int TraceGroundNormal(const FixedVec& position, Vec3* normal) {
  // A ray from 2 m above the point 4 m down meets the plane when the point
  // lies less than 2 m above it.
  if (position.z > 2 * 65536 || position.z < -2 * 65536) return 0;
  *normal = Vec3{0.0f, 0.0f, 1.0f};
  return 1;
}

int TraceWall(const FixedVec&, float, const Vec3&, float*) { return 0; }

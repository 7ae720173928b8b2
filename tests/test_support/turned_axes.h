// An orientation turned by yaw about z, then pitch about the right axis, then
// roll about the forward axis.
#pragma once
#include "frame/fixed_point.h"

inline void TurnAxes(Matrix3& out, float yaw, float pitch, float roll) {
  Matrix3 z, x, y, zx;
  z.SetAxisAngle(Vec3{0, 0, 1}, yaw);
  x.SetAxisAngle(Vec3{1, 0, 0}, pitch);
  y.SetAxisAngle(Vec3{0, 1, 0}, roll);
  z.Multiply(x, zx);
  zx.Multiply(y, out);
}

/*
 * Tests the near and far distances first, then the four side planes, and stops at the first that
 * excludes the sphere.
 */
#include "graphics/clip_test.h"

#include "graphics/view.h"

int32_t ClipNear = 0x4000;
int32_t ClipFar = 8192 * 65536;

int ClipTestSphere(const int32_t c[3], int32_t r) {
  int64_t z = c[2];
  if (z + r < ClipNear) return 256;
  int flags = 0x3F;
  if (z - r > ClipNear) flags &= ~1;
  if (z > ClipFar) return 256;
  flags &= ~2;  // no far clipping is asked for
  static const int bits[4] = {2, 3, 5, 4};
  for (int i = 0; i < 4; i++) {
    const int32_t* n = &ClipPlanes[i].x;
    // The product of two 16.16 values needs 64 bits before the shift.
    int64_t d = ((int64_t)c[0] * n[0] + (int64_t)c[1] * n[1] + (int64_t)c[2] * n[2]) >> 16;
    if (d < -(int64_t)r) return 256;
    if (d > r) flags &= ~(1 << bits[i]);
  }
  return flags;
}

/*
 * Tests a level rectangle of ground against areas in plan and against spokes, writing a spoke's
 * contact only when it goes deeper than the one already held.
 */
#include "world/ground_object.h"

#include "physics/rigid_body.h"

int GroundObject::ContainsPoint(int32_t x, int32_t y, int32_t radius) {
  // Widened to 64 bits so that adding the radius near the edge of the range can't overflow.
  return (int64_t)x + radius > MinX && (int64_t)x - radius < MaxX && (int64_t)y + radius > MinY &&
         (int64_t)y - radius < MaxY;
}

void GroundObject::Collide(const FixedVec& end, const FixedVec& spoke, HitBlock& hit, HitBlock* treadHit,
                           int32_t* touchedObjectId, int32_t* objectTimer, int32_t* objectValue) {
  // Depth of the end below the plane, and the spoke's descent.
  const int64_t below = (int64_t)end.z - Height;
  if (!(spoke.z < -64 && below < 0 && spoke.z < below)) return;
  if (end.x < MinX || end.x > MaxX || end.y < MinY || end.y > MaxY) return;
  // The share of the spoke under the plane, in 16.16: 16384 below on a descent of 65536 gives
  // 16384, a quarter.
  const int32_t f = (int32_t)((below * 65536) / spoke.z);
  if (f <= hit.Best) return;
  hit.HitPosition = FixedVec{end.x, end.y, Height};
  hit.HitNormal = Vec3{0.0f, 0.0f, 1.0f};
  hit.TouchedSurface = Surface;
  hit.TouchedBody = nullptr;
  hit.Best = f;
}

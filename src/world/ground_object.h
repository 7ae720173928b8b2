// A flat solid ground: the horizontal plane at one height over a rectangle,
// with one surface record.
#pragma once

#include "world/world_object.h"

class GroundObject : public WorldObject {
 public:
  int ContainsPoint(int32_t x, int32_t y, int32_t radius) override;
  void Collide(const FixedVec& end, const FixedVec& spoke, HitBlock& hit, HitBlock* treadHit,
               int32_t* touchedObjectId, int32_t* objectTimer, int32_t* objectValue) override;
  int GetType() override { return 2; }
  int IsSolid() override { return 1; }

  int32_t Height{};  // 16.16; LowestZ is the same
  SurfaceRecord* Surface{};
};

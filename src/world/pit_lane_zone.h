// A pit-lane zone (type 7): an invisible rectangle around its position,
// turned by its heading, that sets the pit-lane speed limit.
#pragma once
#include <cstdint>

#include "world/world_object.h"

class PitLaneZone : public WorldObject {
 public:
  PitLaneZone() = default;
  // A prepared zone at (x, y) (16.16) along the unit direction (cos, sin).
  PitLaneZone(int32_t x, int32_t y, float cos, float sin, float halfLength, float halfWidth, uint8_t limit);
  int Read(BinaryFile& file, int version) override;
  int GetType() override { return 7; }
  void Prepare() override;
  // Whether the 16.16 point lies strictly inside the rectangle.
  bool Holds(int32_t x, int32_t y) const;

  int32_t ZoneFlags{};  // bit 0 a reference point, bit 1 it was found on the path
  uint8_t SpeedLimit{80};
  uint8_t Bytes[3]{};
  float Heading{}, Value{};
  float HalfLength{5.0f}, HalfWidth{30.0f};  // metres
  float Sin{}, Cos{1.0f}, RadiusSq{};
  FixedVec Reference{};
  float ReferenceValue{};
  int32_t Lane{};  // 0..7 across the reference point's node
};

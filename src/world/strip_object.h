// A strip (type 8): a row of points in one upright plane, each an offset
// along the plane's horizontal axis and a height, with triangles over them.
// Drawn as boards and walls; surfaces are built between strips.
#pragma once
#include <cstdint>

#include "world/world_object.h"

struct StripPoint {
  int32_t Height;  // 16.16
  int32_t Offset;  // 16.16 along the axis
  float First, Second;  // slopes read by surfaces
  uint8_t Group;  // 1 snap to the lowest offset, 2 to the highest, else a group
  uint8_t Bytes[3];
  uint16_t U, V;
};
static_assert(sizeof(StripPoint) == 24, "point record");

struct TrackMaterial;

struct StripTriangle {
  uint8_t Point[3];
  uint8_t Flags;
};

class StripObject : public WorldObject {
 public:
  enum { Spanning = 1, ExtraFloat = 2, Textured = 8, AlphaMaterial = 32, FacesPositive = 64, FacesNegative = 128 };
  ~StripObject() override;
  int Read(BinaryFile& file, int version) override;
  int GetType() override { return 8; }
  void Prepare() override;
  // The triangles facing the camera, nothing when none does.
  void Draw() override;
  // The strip's material in the loaded world, null when none.
  const TrackMaterial* GetMaterial() const;

  // Accessors by direction (1 forwards, else backwards: index i is the
  // point count - 1 - i from the other end).
  const StripPoint& PointAt(int direction, int i) const { return Points[direction == 1 ? i : PointCount - 1 - i]; }
  FixedVec GetPointPosition(int direction, int i) const;
  int32_t GetOffset(int direction, int i) const { return direction == 1 ? PointAt(direction, i).Offset : -PointAt(direction, i).Offset; }
  float GetFirst(int direction, int i) const { return direction == 1 ? PointAt(direction, i).First : -PointAt(direction, i).First; }
  float GetSecond(int direction, int i) const { return PointAt(direction, i).Second; }
  int GetGroup(int direction, int i) const { return PointAt(direction, i).Group; }

  uint16_t Flags{};
  uint16_t MaterialIndex{};
  float Heading{};
  uint8_t PointCount{}, TriangleCount{};
  uint8_t GroupBytes[2]{};
  uint16_t Linked[2]{};
  StripObject* LinkedStrips[2]{};  // resolved by the world
  StripPoint* Points{};
  StripTriangle* Triangles{};

 private:
  // Textured strips: the alpha bit from the texture name and each point's
  // texture coordinates from its place in the triangles' rectangle.
  void MapTexture(int64_t o0, int64_t o1, int64_t h0, int64_t h1);
};

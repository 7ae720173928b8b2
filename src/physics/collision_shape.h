// Collision shapes: points and triangles only, taken from a model's lowest
// level of detail, from which movable objects take contact points and hull.
#pragma once
#include <cstdint>

struct Colour4;

struct ShapePoint {
  uint32_t Flags;
  int32_t x, y, z;  // 16.16
  int32_t Spare[3];
};

struct CollisionTriangle {
  enum { RealTriangle = 0x2000 };
  int32_t Normal[3];  // unit normal, 16.16
  uint8_t Reserved[12];
  uint16_t Flags;
  uint8_t Material;
  uint8_t Zero;
  const Colour4* Colour;
  ShapePoint* Points[3];

  static void Init(CollisionTriangle* tri, ShapePoint* p0, ShapePoint* p1, ShapePoint* p2, const Colour4* colour,
                   uint16_t flags, uint8_t material);
};

class CollisionShape {
 public:
  ~CollisionShape() { Free(); }
  void Reset();
  int GetKind() const { return 0; }  // not drawable
  int GetVertexCount() const { return PointCount; }
  int GetTriangleCount() const { return TriangleCount; }
  // The positions of triangle i's points and 1 when it is a real triangle, else 0.
  int GetTriangleVertices(int i, int32_t out[9]) const;
  void Free();
  // 16.16 radius: the largest point distance from the origin.
  int32_t ComputeRadius() const;
  void SetHighlight(int flag, const Colour4* highlight, const Colour4* normal);
  void Draw() {}
  void DrawWithBones() {}
  void DrawHierarchy() {}
  // Smallest and largest x of the points in metres; 0 and 0 with no points.
  void GetXRange(float& minX, float& maxX) const;

  int32_t PointCount{};
  int32_t TriangleCount{};
  ShapePoint* Points{};
  CollisionTriangle* Triangles{};
};

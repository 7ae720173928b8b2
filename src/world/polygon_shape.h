// The drawable polygon shape of a placed static model: one merged vertex and
// triangle array in world axes, grouped into parts by material, the
// alpha-blended parts after the others.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

struct Material;

struct PolygonVertex {
  FixedVec Position;    // 16.16, world axes
  float Normal[3];      // unit length or zero
  uint32_t Colour[2];   // set by LightVertex
  float U, V;
};
static_assert(sizeof(PolygonVertex) == 40, "vertex layout");

struct PolygonTriangle {
  int32_t V[3];
  FixedVec Normal;  // face normal in world axes, 16.16
};
static_assert(sizeof(PolygonTriangle) == 24, "triangle layout");

struct PolygonPart {
  uint8_t Flags;  // bit 0 sky, bit 5 alpha-blended, bits 6-7 as the surface
  Material* Mat;
  int32_t VertexCount, TriangleCount;
};

// A drawable of a lit object for a range of distances; the empty base stands
// for the distances beyond the object's last level.
class DrawShape {
 public:
  virtual ~DrawShape() = default;
  virtual int GetType() const { return 0; }
  virtual void Reset() {}
  virtual void Draw(int flag) {}
  int32_t RangeMin{};      // 16.16
  int32_t RangeMax{-1};    // 16.16, -1 none
  bool InRange(int32_t d) const { return d >= RangeMin && (RangeMax < 0 || d <= RangeMax); }
};

class PolygonShape : public DrawShape {
 public:
  PolygonShape() = default;
  ~PolygonShape() override { Free(); }
  int GetType() const override { return 2; }
  void Reset() override { Free(); }
  // Each part with its material through the 3D batch, the triangles that
  // face the camera only.
  void Draw(int flag) override;
  // The same with the shape's points moved by the transform first (a
  // drawable in model axes).
  void DrawAt(const FixedTransform& transform);
  PolygonShape(const PolygonShape&) = delete;
  PolygonShape& operator=(const PolygonShape&) = delete;

  void Free();
  // Moves the parts of other (emptied) into this shape: each joins the first
  // part of the same material and flags at the end of its ranges, or becomes
  // a new part, alpha-blended parts at the end and the others before them.
  void Merge(PolygonShape* other);
  // Index of the first vertex and first triangle of a part.
  int FirstVertexOf(int part) const;
  int FirstTriangleOf(int part) const;

  int32_t VertexCount{}, TriangleCount{};
  PolygonVertex* Vertices{};
  PolygonTriangle* Triangles{};
  int32_t PartCount{};
  PolygonPart* Parts{};
  uint8_t FirstAlphaPart{255};
  uint8_t AlphaTest{};
};

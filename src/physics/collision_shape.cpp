/*
 * Computes triangle normals and answers extent and vertex queries for a shape in 16.16
 * coordinates. Triangles hold pointers to their points, so moving a point changes what
 * GetTriangleVertices returns but leaves the stored normal as it was. Free deletes both arrays and
 * ends in Reset, so the destructor can follow an explicit Free.
 */
#include "physics/collision_shape.h"

#include <cmath>

#include "frame/fixed_point.h"

void CollisionTriangle::Init(CollisionTriangle* tri, ShapePoint* p0, ShapePoint* p1, ShapePoint* p2,
                             const Colour4* colour, uint16_t flags, uint8_t material) {
  tri->Colour = colour;
  tri->Flags = flags;
  tri->Points[0] = p0;
  tri->Points[1] = p1;
  tri->Points[2] = p2;
  tri->Material = material;
  tri->Zero = 0;
  // Subtracting as doubles keeps far-apart 16.16 coordinates from overflowing 32 bits.
  const double ax = (p1->x - (double)p0->x) / 65536, ay = (p1->y - (double)p0->y) / 65536,
               az = (p1->z - (double)p0->z) / 65536;
  const double bx = (p2->x - (double)p0->x) / 65536, by = (p2->y - (double)p0->y) / 65536,
               bz = (p2->z - (double)p0->z) / 65536;
  // The point order picks the side the normal faces: p1 one unit along x and p2 one along y give
  // 0, 0, 65536.
  double n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double scale = len > 0.0001 ? 65536.0 / len : 1.0;  // a degenerate triangle keeps its tiny normal
  for (int i = 0; i < 3; ++i) tri->Normal[i] = RoundToInt((float)(n[i] * scale));
}

// Drops the pointers without deleting, so arrays the shape owns must go through Free.
void CollisionShape::Reset() {
  PointCount = TriangleCount = 0;
  Points = nullptr;
  Triangles = nullptr;
}

int CollisionShape::GetTriangleVertices(int i, int32_t out[9]) const {
  if (i < 0 || i >= TriangleCount || !(Triangles[i].Flags & CollisionTriangle::RealTriangle)) return 0;
  for (int k = 0; k < 3; ++k) {
    out[k * 3] = Triangles[i].Points[k]->x;
    out[k * 3 + 1] = Triangles[i].Points[k]->y;
    out[k * 3 + 2] = Triangles[i].Points[k]->z;
  }
  return 1;
}

void CollisionShape::Free() {
  delete[] Triangles;
  delete[] Points;
  Reset();
}

int32_t CollisionShape::ComputeRadius() const {
  double largest = 0.0;
  for (int i = 0; i < PointCount; ++i) {
    const double x = Points[i].x / 65536.0, y = Points[i].y / 65536.0, z = Points[i].z / 65536.0;
    const double d2 = x * x + y * y + z * z;
    if (d2 > largest) largest = d2;
  }
  return RoundToInt(65536.0 * std::sqrt(largest));
}

void CollisionShape::SetHighlight(int flag, const Colour4* highlight, const Colour4* normal) {
  for (int i = 0; i < TriangleCount; ++i) Triangles[i].Colour = flag ? highlight : normal;
}

void CollisionShape::GetXRange(float& minX, float& maxX) const {
  minX = maxX = 0.0f;
  for (int i = 0; i < PointCount; ++i) {
    const float x = (float)Points[i].x * FixedToFloat;
    // The first point seeds both limits, so a shape entirely at positive x does not report 0 as
    // its minimum.
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
  }
}

/*
 * Stores a mesh as parts whose vertices and triangles lie one after another in two common arrays,
 * and joins meshes without breaking that layout. A part holds only its counts, so its start is the
 * sum of those before it, and the parts must stay in the order of their data. Merge also keeps the
 * alpha-blended parts last, with FirstAlphaPart at the first of them or 255 when there are none.
 */
#include "world/polygon_shape.h"

#include <algorithm>

namespace {
const uint8_t kAlphaBlended = 0x20;
}

void PolygonShape::Free() {
  delete[] Vertices;
  delete[] Triangles;
  delete[] Parts;
  Vertices = nullptr;
  Triangles = nullptr;
  Parts = nullptr;
  VertexCount = TriangleCount = PartCount = 0;
  FirstAlphaPart = 255;
  AlphaTest = 0;
}

// Passing PartCount gives the end of the array, which Merge uses when it appends a part.
int PolygonShape::FirstVertexOf(int part) const {
  int first = 0;
  for (int i = 0; i < part; ++i) first += Parts[i].VertexCount;
  return first;
}

int PolygonShape::FirstTriangleOf(int part) const {
  int first = 0;
  for (int i = 0; i < part; ++i) first += Parts[i].TriangleCount;
  return first;
}

void PolygonShape::Merge(PolygonShape* other) {
  AlphaTest |= other->AlphaTest;
  int fromVertex = 0, fromTriangle = 0;
  for (int p = 0; p < other->PartCount; ++p) {
    const PolygonPart& in = other->Parts[p];
    int target = -1;
    for (int i = 0; i < PartCount && target < 0; ++i)
      if (Parts[i].Mat == in.Mat && Parts[i].Flags == in.Flags) target = i;
    int vertexAt, triangleAt;
    if (target >= 0) {
      // The insertion points are taken before the counts grow, since the sums read those same
      // counts.
      vertexAt = FirstVertexOf(target) + Parts[target].VertexCount;
      triangleAt = FirstTriangleOf(target) + Parts[target].TriangleCount;
      Parts[target].VertexCount += in.VertexCount;
      Parts[target].TriangleCount += in.TriangleCount;
    } else {
      const bool alpha = in.Flags & kAlphaBlended;
      // With an opaque part and a blended one, FirstAlphaPart is 1: a new opaque part goes in at
      // 1, the blended one moves to 2 and FirstAlphaPart follows it.
      const int at = alpha || FirstAlphaPart == 255 ? PartCount : FirstAlphaPart;
      vertexAt = FirstVertexOf(at);
      triangleAt = FirstTriangleOf(at);
      PolygonPart* parts = new PolygonPart[(size_t)PartCount + 1]();
      std::copy(Parts, Parts + at, parts);
      parts[at] = in;
      std::copy(Parts + at, Parts + PartCount, parts + at + 1);
      delete[] Parts;
      Parts = parts;
      ++PartCount;
      if (alpha && FirstAlphaPart == 255)
        FirstAlphaPart = (uint8_t)at;
      else if (!alpha && FirstAlphaPart != 255)
        ++FirstAlphaPart;
    }
    // Vertices and triangles go in at the end of the part's ranges; the
    // later ones move up and their indices with them.
    const int addV = in.VertexCount, addT = in.TriangleCount;
    PolygonVertex* vertices = new PolygonVertex[(size_t)(VertexCount + addV)]();
    std::copy(Vertices, Vertices + vertexAt, vertices);
    std::copy(other->Vertices + fromVertex, other->Vertices + fromVertex + addV, vertices + vertexAt);
    std::copy(Vertices + vertexAt, Vertices + VertexCount, vertices + vertexAt + addV);
    PolygonTriangle* triangles = new PolygonTriangle[(size_t)(TriangleCount + addT)]();
    for (int i = 0; i < TriangleCount; ++i) {
      PolygonTriangle t = Triangles[i];
      // Indices count over the whole array, so those at or past the gap move with their vertices:
      // with vertexAt 4 and addV 3, index 5 becomes 8 and index 2 stays.
      for (int32_t& v : t.V)
        if (v >= vertexAt) v += addV;
      triangles[i < triangleAt ? i : i + addT] = t;
    }
    for (int i = 0; i < addT; ++i) {
      PolygonTriangle t = other->Triangles[fromTriangle + i];
      // Rebased from the other shape's array to this one: with fromVertex 6 and vertexAt 10, index
      // 7 becomes 11.
      for (int32_t& v : t.V) v = v - fromVertex + vertexAt;
      triangles[triangleAt + i] = t;
    }
    delete[] Vertices;
    delete[] Triangles;
    Vertices = vertices;
    Triangles = triangles;
    VertexCount += addV;
    TriangleCount += addT;
    fromVertex += addV;
    fromTriangle += addT;
  }
  other->Free();
}

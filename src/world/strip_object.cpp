/*
 * Loads a strip and turns its points into an upright figure in the world, with the bounds and
 * facing bits that drawing relies on. Read takes the raw record, the world then fills
 * LinkedStrips, and Prepare builds the final points, bounds and flags. A spanning strip copies
 * points and positions out of the two strips it links, so those need their final points before its
 * own Prepare runs.
 */
#include "world/strip_object.h"

#include <cmath>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/fixed_point.h"

StripObject::~StripObject() {
  delete[] Points;
  delete[] Triangles;
}

int StripObject::Read(BinaryFile& file, int) {
  Flags = (uint16_t)file.ReadShort();
  MaterialIndex = (uint16_t)file.ReadShort();
  // The value is dropped, but it has to be read to keep the fields after it in step.
  if (Flags & ExtraFloat) file.ReadFloat();
  Heading = file.ReadFloat();
  PointCount = (uint8_t)file.ReadByte();
  TriangleCount = (uint8_t)file.ReadByte();
  GroupBytes[0] = (uint8_t)file.ReadByte();
  GroupBytes[1] = (uint8_t)file.ReadByte();
  if (Flags & Spanning) {
    Linked[0] = (uint16_t)file.ReadShort();
    Linked[1] = (uint16_t)file.ReadShort();
  }
  if (PointCount) Points = new StripPoint[PointCount]();
  for (int i = 0; i < PointCount; ++i) {
    StripPoint& p = Points[i];
    p.Height = file.ReadInt();
    p.Offset = file.ReadInt();
    // The file holds Second before First, the reverse of the struct.
    p.Second = file.ReadFloat();
    p.First = file.ReadFloat();
    p.Group = (uint8_t)file.ReadByte();
    for (uint8_t& b : p.Bytes) b = (uint8_t)file.ReadByte();
  }
  if (TriangleCount) Triangles = new StripTriangle[TriangleCount]();
  for (int i = 0; i < TriangleCount; ++i) {
    StripTriangle& t = Triangles[i];
    for (uint8_t& p : t.Point) p = (uint8_t)file.ReadByte();
    t.Flags = (uint8_t)file.ReadByte();
    for (uint8_t p : t.Point)
      if (p >= PointCount) return 0;
  }
  return !file.PastEnd;
}

// base + metres in 16.16, wrapping as the fixed-point positions do; a
// value out of all range (a damaged heading) counts as 0.
static int32_t Moved(int32_t base, double metres) {
  // The cast through 64 and 32 unsigned bits wraps: 40000 m is 2621440000, which becomes
  // -1673527296.
  const double v = metres * 65536.0;
  return WrapAdd(base, std::isfinite(v) && std::fabs(v) < 4e9 ? (int32_t)(uint32_t)(int64_t)std::llround(v) : 0);
}

// The direction changes which point i names, not where that point lies: the stored offset is used
// unnegated, unlike in GetOffset. Height is already a world height, so nothing is added to it.
FixedVec StripObject::GetPointPosition(int direction, int i) const {
  const StripPoint& p = PointAt(direction, i);
  const double off = p.Offset / 65536.0;
  return FixedVec{Moved(X, off * std::cos(Heading)), Moved(Y, off * std::sin(Heading)), p.Height};
}

void StripObject::Prepare() {
  if ((Flags & Spanning) && LinkedStrips[0] && LinkedStrips[1]) {
    // Take the points of each linked strip's group, in order.
    FixedVec first[2]{};
    // 255 is the most a byte-sized PointCount can hold. The points are gathered in a local array
    // so that the old ones survive if either side finds none.
    int taken = 0, side[2]{};
    StripPoint points[255];
    for (int s = 0; s < 2; ++s) {
      const StripObject* linked = LinkedStrips[s];
      for (int i = 0; i < linked->PointCount && taken < 255; ++i) {
        if (linked->Points[i].Group != GroupBytes[s]) continue;
        if (!side[s]) first[s] = linked->GetPointPosition(1, i);
        ++side[s];
        points[taken++] = linked->Points[i];
      }
    }
    if (side[0] && side[1]) {
      // The base goes midway between the first point found on each side, with the axis pointing
      // from the first to the second. For points 10 m apart, half is 327680 (5 m), so offsets of
      // -half and half land back on them. Further points of a group keep their heights but share
      // that offset.
      X = (int32_t)(((int64_t)first[0].x + first[1].x) / 2);
      Y = (int32_t)(((int64_t)first[0].y + first[1].y) / 2);
      const double dx = ((int64_t)first[1].x - first[0].x) / 65536.0, dy = ((int64_t)first[1].y - first[0].y) / 65536.0;
      Heading = (float)std::atan2(dy, dx);
      const int32_t half = (int32_t)std::lround(std::hypot(dx, dy) * 32768.0);
      for (int i = 0; i < taken; ++i) points[i].Offset = i < side[0] ? -half : half;
      delete[] Points;
      PointCount = (uint8_t)taken;
      Points = new StripPoint[taken];
      std::memcpy(Points, points, sizeof(StripPoint) * taken);
    }
  }
  MinX = MaxX = CentreX = X;
  MinY = MaxY = CentreY = Y;
  CentreZ = 0;
  // The extremes are taken before any snapping, so the result does not depend on the order of the
  // points.
  int32_t low = INT32_MAX, high = INT32_MIN;
  for (int i = 0; i < PointCount; ++i) {
    low = Points[i].Offset < low ? Points[i].Offset : low;
    high = Points[i].Offset > high ? Points[i].Offset : high;
  }
  for (int i = 0; i < PointCount; ++i) {
    if (Points[i].Group == 1) Points[i].Offset = low;
    if (Points[i].Group == 2) Points[i].Offset = high;
    Points[i].U = Points[i].V = 0;
  }
  // These bits are derived below and by MapTexture; clearing them drops values from the file or an
  // earlier Prepare.
  Flags &= (uint16_t)~(FacesPositive | FacesNegative | AlphaMaterial);
  Radius = 0;
  if (!TriangleCount) return;
  int64_t o0 = INT64_MAX, o1 = INT64_MIN, h0 = INT64_MAX, h1 = INT64_MIN;
  for (int i = 0; i < TriangleCount; ++i) {
    StripTriangle& t = Triangles[i];
    // A spanning strip may take fewer points than its triangles name.
    if (t.Point[0] >= PointCount || t.Point[1] >= PointCount || t.Point[2] >= PointCount) continue;
    const StripPoint& a = Points[t.Point[0]];
    const StripPoint& b = Points[t.Point[1]];
    const StripPoint& c = Points[t.Point[2]];
    for (const StripPoint* p : {&a, &b, &c}) {
      o0 = p->Offset < o0 ? p->Offset : o0;
      o1 = p->Offset > o1 ? p->Offset : o1;
      h0 = p->Height < h0 ? p->Height : h0;
      h1 = p->Height > h1 ? p->Height : h1;
    }
    // Differences of 16.16 values take 33 bits, their products 66.
    const __int128 winding = (__int128)((int64_t)b.Offset - a.Offset) * ((int64_t)c.Height - a.Height) -
                             (__int128)((int64_t)b.Height - a.Height) * ((int64_t)c.Offset - a.Offset);
    // The low six bits stay as read and the top two are replaced. Points (0,0), (1,0), (0,1) in
    // (offset, height) give +1, hence FacesPositive; a triangle of no area counts as positive too.
    t.Flags = (uint8_t)((t.Flags & 63) | (winding >= 0 ? FacesPositive : FacesNegative));
    Flags |= winding >= 0 ? FacesPositive : FacesNegative;
  }
  if (o0 > o1) return;
  const double w = (o1 - o0) / 65536.0, h = (h1 - h0) / 65536.0, mid = (o0 + o1) / 131072.0;
  // Half the diagonal in 16.16: a 6 by 8 m rectangle gives 10 * 32768 = 327680, or 5 m.
  const double radius = std::hypot(w, h) * 32768.0;
  Radius = radius < 2e9 ? (int32_t)std::lround(radius) : 2000000000;
  CentreX = Moved(X, mid * std::cos(Heading));
  CentreY = Moved(Y, mid * std::sin(Heading));
  CentreZ = (int32_t)((h0 + h1) / 2);
  MapTexture(o0, o1, h0, h1);
}

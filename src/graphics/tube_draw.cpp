/*
 * Builds small shapes from fixed-point vectors and adds them, vertex by vertex, to the 3D batch.
 * Each shape first finds two directions at right angles to its axis or line of sight and places
 * its corners from them with the cosine and sine tables. Vertices are added before the triangles
 * that use their indices, and Triangle drops those with a missing corner.
 */
#include "graphics/tube_draw.h"

#include <cstdlib>

#include "graphics/cone_tables.h"
#include "graphics/draw_batches.h"
#include "graphics/model_mesh.h"
#include "graphics/vertex_lighting.h"
#include "graphics/view.h"

namespace {

// In 16.16, where 65536 is one, (65536, 0, 0) and (0, 65536, 0) give (0, 0, 65536).
FixedVec Cross(const FixedVec& a, const FixedVec& b) {
  return FixedVec{FixedMul(a.y, b.z) - FixedMul(a.z, b.y), FixedMul(a.z, b.x) - FixedMul(a.x, b.z),
                  FixedMul(a.x, b.y) - FixedMul(a.y, b.x)};
}

FixedVec Combine(const FixedVec& p, int32_t ka, const FixedVec& a, int32_t kb, const FixedVec& b) {
  return FixedVec{p.x + FixedMul(ka, a.x) + FixedMul(kb, b.x), p.y + FixedMul(ka, a.y) + FixedMul(kb, b.y),
                  p.z + FixedMul(ka, a.z) + FixedMul(kb, b.z)};
}

int AddFixedVertex(const FixedVec& p, uint32_t colour) {
  return Add3DVertex(p.x / 65536.0f, p.y / 65536.0f, p.z / 65536.0f, 0, 0, colour);
}

// p through the transform: rotation then translation.
FixedVec Through(const FixedTransform& t, const FixedVec& p) {
  FixedVec out;
  FixedMatrixTimesVec(t.Matrix, p, out);
  return FixedVec{out.x + t.Translation.x, out.y + t.Translation.y, out.z + t.Translation.z};
}

// A negative index means that a vertex was not added; its triangles are left out instead of
// pointing at a wrong vertex.
void Triangle(int a, int b, int c) {
  if (a >= 0 && b >= 0 && c >= 0) AddBatchTriangle(a, b, c);
}

}  // namespace

void DrawCone(const FixedVec& point, int32_t size, uint32_t colour) {
  FixedVec e;
  GetNormalisedFixedVec(point, e);
  FixedVec u;
  // Swapping x and y and negating one gives a vector at right angles to the line from the eye to
  // the point. With w, the cross product of the two, it spans the plane that faces the camera.
  GetNormalisedFixedVec(FixedVec{e.y, -e.x, 0}, u);
  const FixedVec w = Cross(u, e);
  Set3DMaterial(nullptr);
  const int centre = AddFixedVertex(point, colour);
  const int first = AddFixedVertex(Combine(point, size, u, 0, w), colour);
  int previous = first;
  // The first corner lies along u, and the other seven take table entries 0 to 6. The last
  // triangle returns to the first corner, so nine vertices make eight triangles.
  for (int k = 1; k <= 7; ++k) {
    const FixedVec dir = Combine(FixedVec{}, ConeCos[k - 1], u, ConeSin[k - 1], w);
    const int next = AddFixedVertex(Combine(point, size, dir, 0, w), colour);
    Triangle(centre, previous, next);
    previous = next;
  }
  Triangle(centre, previous, first);
}

void DrawTube(FixedTransform& transform, const FixedVec& a, const FixedVec& b, float radius, int flat, int fine) {
  Select3DBatch();
  const int32_t lift = GarageViewLift ? 1000 << 16 : 0;
  // Taken off again at the end, so the caller's transform comes back unchanged. An early return
  // would break that, which is why a tube that is too thin sets skip instead.
  transform.Translation.z += lift;
  FixedVec d;
  GetNormalisedFixedVec(FixedVec{b.x - a.x, b.y - a.y, b.z - a.z}, d);
  FixedVec s;
  // 0xb55f is about 0.71. A tube steeper than that uses the y axis as its helper, because the
  // cross product with a nearly parallel z axis would be close to zero.
  GetNormalisedFixedVec(std::abs(d.z) < 0xb55f ? Cross(d, FixedVec{0, 0, 65536}) : Cross(d, FixedVec{0, 65536, 0}),
                        s);
  const FixedVec t = Cross(d, s);
  const int32_t r = (int32_t)(radius * 65536.0f);
  int32_t along = 0;  // a flat tube's widening along the car's y axis
  bool skip = false;
  if (flat) {
    const int64_t sy = s.y;
    // The product is zero when s.y is zero, so this test also keeps the division below from
    // dividing by zero.
    skip = 2 * (int64_t)r * std::abs(sy) / 65536 < 0x100;
    // For s = (0.6, 0.8, 0) the squares add up to 1 and the widening is 2r / 0.8 = 2.5r; for s
    // along y it is 2r.
    if (!skip) along = (int32_t)(2 * (int64_t)r * (((int64_t)s.x * s.x + sy * sy) >> 16) / sy);
  }
  if (!skip) {
    const int step = fine ? 1 : 2, count = fine ? 8 : 4;
    int ia[8], ib[8];
    for (int f = 0; f < count; ++f) {
      // The coarse indices k are 6, 0, 2 and 4, since the named directions count from one.
      const int k = fine ? f : (6 + f * step) % 8;  // coarse: directions 7, 1, 3, 5
      FixedVec offset, normal;
      if (flat) {
        offset = Combine(FixedVec{}, FixedMul(ConeSin[k], along), FixedVec{0, 65536, 0}, FixedMul(ConeCos[k], r / 2),
                         t);
        normal = Combine(FixedVec{}, ConeFlatNormal[k][0], s, ConeFlatNormal[k][1], t);
      } else {
        normal = Combine(FixedVec{}, ConeSin[k], s, ConeCos[k], t);
        // A round tube's offset is its unit normal times the radius, whereas the plate above has
        // normals from a table of their own.
        offset = Combine(FixedVec{}, r, normal, 0, t);
      }
      FixedVec viewNormal;
      // Normals are only rotated; the translation applies to points.
      FixedMatrixTimesVec(transform.Matrix, normal, viewNormal);
      const uint32_t colour = SpecularColour(viewNormal);
      ia[f] = AddFixedVertex(Through(transform, FixedVec{a.x + offset.x, a.y + offset.y, a.z + offset.z}), colour);
      ib[f] = AddFixedVertex(Through(transform, FixedVec{b.x + offset.x, b.y + offset.y, b.z + offset.z}), colour);
    }
    for (int f = 0; f < count; ++f) {
      // The last side joins back to the first: with eight faces, 7 pairs with 0. The two ends stay
      // open.
      const int g = (f + 1) % count;
      Triangle(ia[f], ib[f], ia[g]);
      Triangle(ia[g], ib[f], ib[g]);
    }
  }
  transform.Translation.z -= lift;
}

void DrawAxisMarker(FixedTransform& transform, const FixedVec& point, const Vec3& vector, float scale,
                    uint32_t colourXY, uint32_t colourZ) {
  const FixedVec& eye = CurrentView ? CurrentView->Position : FixedVec{};
  FixedMatrixTimesVec(CameraMatrix.Matrix, FixedVec{point.x - eye.x, point.y - eye.y, point.z - eye.z},
                      transform.Translation);
  // A vector part equal to scale gives a bar one unit long, and half of it gives 32768. A zero
  // scale gives bars of no length.
  const float k = scale != 0 ? 65536.0f / scale : 0.0f;
  const int32_t v[3] = {(int32_t)(vector.x * k), (int32_t)(vector.y * k), (int32_t)(vector.z * k)};
  Set3DMaterial(nullptr);
  const int origin = AddFixedVertex(transform.Translation, colourXY);
  for (int axis = 0; axis < 3; ++axis) {
    // The x bar is widened along y, the other two along x. Each is a triangle from the origin to a
    // tip edge 0x1000, or 1/16 unit, to either side.
    const int across = axis == 0 ? 1 : 0;
    FixedVec lo{}, hi{};
    int32_t* l = &lo.x;
    int32_t* h = &hi.x;
    l[axis] = h[axis] = v[axis];
    l[across] = -0x1000;
    h[across] = 0x1000;
    const uint32_t colour = axis == 2 ? colourZ : colourXY;
    // Colour is stored per vertex, so the z bar needs an origin vertex of its own.
    const int base = axis == 2 ? AddFixedVertex(transform.Translation, colourZ) : origin;
    const int p = AddFixedVertex(Through(transform, lo), colour), q = AddFixedVertex(Through(transform, hi), colour);
    // A negative length mirrors the triangle, so the corner order is swapped to keep it facing the
    // same side. The z bar is added both ways round and shows from both sides.
    if (axis == 2 || v[axis] >= 0) Triangle(base, p, q);
    if (axis == 2 || v[axis] < 0) Triangle(base, q, p);
  }
}

// The drawn mesh of a surface patch, built from its curves and links.
#include <cmath>
#include <vector>

#include "world/cubic.h"
#include "world/light_vertex.h"
#include "world/polygon_shape.h"
#include "world/surface_object.h"
#include "world/track_materials.h"
#include "world/world.h"

// The point at fraction s across the line that joins the two edges at t. At t = 0 this is A + sU
// on the start edge, at t = 1 B + sV on the end edge; height comes from the curve's own cubic. The
// corners and cubics are those set by Prepare, and the curve index is not checked here.
void SurfaceObject::CurvePoint(int curve, double t, double out[3]) const {
  const SurfaceCurve& c = Curves[curve];
  const double s = Cubic(c.S, t);
  out[0] = Ax + t * (Bx - Ax) + s * (Ux + t * (Vx - Ux));
  out[1] = Ay + t * (By - Ay) + s * (Uy + t * (Vy - Uy));
  out[2] = Cubic(c.Z, t);
}

static uint32_t Pack(const Colour4& c) { return 0xFF000000u | (uint32_t)c.R << 16 | (uint32_t)c.G << 8 | c.B; }

static int32_t ToFixed(double m) { return (int32_t)std::lround(m * 65536.0); }

// Returns 1 with Shape set, or 0 with no shape, since the old one is released before anything is
// checked. Prepare must have succeeded first.
int SurfaceObject::BuildMesh(int level, int) {
  ReleaseShape();
  if (!Prepared || !LinkCount || level < 0 || level > 3 || !CurrentWorld) return 0;
  const MaterialList& list = CurrentWorld->Materials;
  // Without a count from the level, levels 0 to 3 ask for 16, 8, 4 and 2 segments; the minimum
  // then lifts the last two to 6.
  const int wanted = Levels[level].Segments > 0 ? Levels[level].Segments : (16 >> level);
  const int segments = wanted < 6 ? 6 : (wanted > 64 ? 64 : wanted);
  // One part per link, each a strip of quads along t; merged by material.
  PolygonShape* shape = new PolygonShape();
  for (int k = 0; k < LinkCount; ++k) {
    const SurfaceLink& link = Links[k];
    if (link.CurveA < 0 || link.CurveA >= CurveCount || link.CurveB < 0 || link.CurveB >= CurveCount) continue;
    if (link.MaterialIndex < 0 || link.MaterialIndex >= list.Count) continue;
    const TrackMaterial& m = list.Items[link.MaterialIndex];
    PolygonShape band;
    // Two vertices for each cross line and two triangles for each quad: 16 segments give 34
    // vertices and 32 triangles.
    band.VertexCount = 2 * (segments + 1);
    band.TriangleCount = 2 * segments;
    band.Vertices = new PolygonVertex[band.VertexCount]();
    band.Triangles = new PolygonTriangle[band.TriangleCount]();
    band.PartCount = 1;
    band.Parts = new PolygonPart[1]();
    band.Parts[0].Mat = m.Texture;
    band.Parts[0].Flags = m.Blended ? 0x20 : 0;
    band.Parts[0].VertexCount = band.VertexCount;
    band.Parts[0].TriangleCount = band.TriangleCount;
    if (m.Blended) band.FirstAlphaPart = 0;
    band.AlphaTest = m.AlphaTested;
    const uint32_t colour = Pack(m.LitColour);
    // Horizontal distance walked along CurveA. Both vertices of a cross line share it, so the
    // texture repeats every 8 m along the band and spans it once across.
    double along = 0, last[3] = {0, 0, 0};
    for (int i = 0; i <= segments; ++i) {
      const double t = (double)i / segments;
      double a[3], b[3];
      CurvePoint(link.CurveA, t, a);
      CurvePoint(link.CurveB, t, b);
      if (i) along += std::hypot(a[0] - last[0], a[1] - last[1]);
      for (int j = 0; j < 3; ++j) last[j] = a[j];
      for (int side = 0; side < 2; ++side) {
        const double* p = side ? b : a;
        // Even indices lie on CurveA and odd ones on CurveB; the triangles below count on this.
        PolygonVertex& v = band.Vertices[2 * i + side];
        v.Position = FixedVec{ToFixed(p[0]), ToFixed(p[1]), ToFixed(p[2])};
        v.Colour[0] = v.Colour[1] = colour;
        v.U = (float)side;
        v.V = (float)(along / 8.0);
      }
    }
    for (int i = 0; i < segments; ++i) {
      // Both triangles share the diagonal q[1]-q[2] and wind the same way; the first quad gives
      // (0, 1, 2) and (1, 3, 2).
      const int q[4] = {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3};
      const int tri[2][3] = {{q[0], q[1], q[2]}, {q[1], q[3], q[2]}};
      for (int h = 0; h < 2; ++h) {
        PolygonTriangle& t = band.Triangles[2 * i + h];
        const FixedVec& p0 = band.Vertices[tri[h][0]].Position;
        const FixedVec& p1 = band.Vertices[tri[h][1]].Position;
        const FixedVec& p2 = band.Vertices[tri[h][2]].Position;
        // Converted to double before subtracting, as the difference of two 16.16 positions can
        // overflow 32 bits.
        const double e1[3] = {(p1.x - (double)p0.x), (p1.y - (double)p0.y), (p1.z - (double)p0.z)};
        const double e2[3] = {(p2.x - (double)p0.x), (p2.y - (double)p0.y), (p2.z - (double)p0.z)};
        double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // Ground faces up.
        const bool flip = n[2] < 0;
        if (flip) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
        // When the normal is turned over, the last two corners trade places so that winding and
        // normal still agree.
        t.V[0] = tri[h][0];
        t.V[1] = flip ? tri[h][2] : tri[h][1];
        t.V[2] = flip ? tri[h][1] : tri[h][2];
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle of no area, as where two curves meet, has no direction to give. Otherwise its
        // normal overwrites that of its three vertices, so the last triangle to touch a vertex
        // decides it; nothing is averaged.
        if (len > 0) {
          t.Normal = FixedVec{ToFixed(n[0] / len), ToFixed(n[1] / len), ToFixed(n[2] / len)};
          for (int j = 0; j < 3; ++j) {
            float* vn = band.Vertices[tri[h][j]].Normal;
            vn[0] = (float)(n[0] / len), vn[1] = (float)(n[1] / len), vn[2] = (float)(n[2] / len);
          }
        }
      }
    }
    // The ambient part of each vertex's colour, for the shadows cast on it.
    for (int k = 0; k < band.VertexCount; ++k) band.Vertices[k].Colour[1] = AmbientPart(colour, band.Vertices[k].Normal);
    shape->Merge(&band);
  }
  if (!shape->TriangleCount) {
    delete shape;
    return 0;
  }
  // The object now holds the shape until ReleaseShape.
  Shape = shape;
  return 1;
}

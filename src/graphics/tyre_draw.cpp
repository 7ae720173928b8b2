// Tyres are swept each frame from their axle's cross-section profile into
// rings round the axle, flattened where they meet the ground, lit on the
// processor and drawn through the 3D batch; then the sidewall logo and the rim.
#include <algorithm>
#include <cmath>

#include "frame/config_shared_values.h"
#include "graphics/model_draw_calls.h"
#include "graphics/model_mesh.h"
#include "graphics/tyre_deform.h"
#include "graphics/tyre_draw.h"
#include "graphics/vertex_lighting.h"
#include "graphics/view.h"
#include "physics/axle.h"
#include "physics/car.h"
#include "physics/wheel.h"

namespace {

// One profile point on one ring. Index is its place in the current batch, or -1 when it was not
// added.
struct RingRecord {
  float Position[3];  // camera space
  FixedVec Normal;
  int Index;
  float Axial, Radius;
};

// Rewritten by each DrawTyre call. The extra ring closes the circle at the first ring's place with
// its own texture coordinate, and the logo pass reads the positions and normals again.
RingRecord Rings[TyreMaxRings + 1][TyreProfilePoint::Capacity];
uint8_t PointVisible[TyreProfilePoint::Capacity];
uint8_t EdgeVisible[TyreProfileEdge::Capacity];

int32_t ToFixed(float f) { return (int32_t)std::lround(f * 65536.0f); }

int32_t Dot(const FixedVec& a, const FixedVec& b) { return FixedDot3(a.x, b.x, a.y, b.y, a.z, b.z); }

// The matrix is stored row by row, so column 1 is elements 1, 4 and 7.
Vec3 Column(const Matrix3& m, int c) { return Vec3{m.m[c], m.m[3 + c], m.m[6 + c]}; }

// Channel 0 is bits 16 to 23: 0xFF8040 gives 255, 128 and 64.
int ChannelOf(uint32_t colour, int i) { return (int)(colour >> (16 - 8 * i)) & 255; }

// The 32nd power of a 16.16 value by five squarings.
int64_t Power32(int64_t p) {
  // Squaring doubles the power each time: 2, 4, 8, 16, 32. At 0xE000, or 0.875, the result is only
  // about 0.014, so highlights that start at that limit set in without a visible edge.
  for (int k = 0; k < 5; ++k) p = (p * p) >> 16;
  return p;
}

// Ambient plus diffuse intensity of channel i for normal n (16.16, before the colour).
int64_t Intensity(const FixedVec& n, int i, const int32_t* diffuse) {
  // Maps the dot product from -1..1 to 0..1, so a normal at right angles to the ambient direction
  // gets half the range.
  const int32_t h = (int32_t)(((int64_t)Dot(n, CurrentLights.AmbientDirection) + 65536) >> 1);
  int64_t v = CurrentLights.AmbientBase[i] + (((int64_t)CurrentLights.AmbientRange[i] * h) >> 16);
  const int32_t d = Dot(n, CurrentLights.LightDirection);
  if (d > 0) v += ((int64_t)d * diffuse[i]) >> 16;
  return v;
}

uint32_t Pack(const int64_t* v) {
  int c[3];
  // Light sums may exceed 255, and without the clamp a channel would spill into its neighbour.
  for (int i = 0; i < 3; ++i) c[i] = (int)std::clamp<int64_t>(v[i], 0, 255);
  return 0xFF000000u | (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | (uint32_t)c[2];
}

// Kind 0 takes the light as dimmed by DrawTyre and a sharp highlight; other kinds take the saved,
// undimmed light and a broad, weak one. The sums carry 8 extra bits until the final shift, which
// for the other kinds also scales by 3/4: channel 128 at intensity 200 gives 100 for kind 0 and 75
// otherwise, before highlights.
uint32_t TyreVertexColour(const TyreProfilePoint& p, const FixedVec& n, const int32_t* saved) {
  const int32_t s = Dot(n, CurrentLights.HalfVector);
  int64_t v[3];
  for (int i = 0; i < 3; ++i) {
    const int64_t c = ChannelOf(p.Colour, i);
    if (p.Kind == 0) {
      v[i] = c * Intensity(n, i, CurrentLights.LightColour);
      if (CurrentLights.Specular && s > 0xE000) v[i] += (Power32(s) * ((int64_t)CurrentLights.LightColour[i] * 256)) >> 16;
      v[i] >>= 8;
    } else {
      v[i] = c * Intensity(n, i, saved);
      if (s > 0) v[i] += ((((int64_t)s * s) >> 16) * ((int64_t)saved[i] * 32)) >> 16;
      v[i] = (v[i] * 3) >> 10;
    }
  }
  return Pack(v);
}

// Uses a fixed grey of 180 in place of a profile colour, and the undimmed light.
uint32_t LogoVertexColour(const FixedVec& n, const int32_t* saved) {
  const int32_t s = Dot(n, CurrentLights.HalfVector);
  int64_t v[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = Intensity(n, i, saved) * 180;
    if (CurrentLights.Specular && s > 0xE000) v[i] += (Power32(s) * ((int64_t)saved[i] * 256)) >> 16;
    v[i] >>= 8;
  }
  return Pack(v);
}

// Joins points a and b of neighbouring rings with two triangles per step. It reads ring s + 1, so
// rings + 1 rings must be filled. The order of a and b decides which side the strip faces.
void AddStrip(int rings, int a, int b) {
  for (int s = 0; s < rings; ++s) {
    const int sa = Rings[s][a].Index, sb = Rings[s][b].Index, ta = Rings[s + 1][a].Index, tb = Rings[s + 1][b].Index;
    if (sa < 0 || sb < 0 || ta < 0 || tb < 0) continue;
    AddBatchTriangle(sa, ta, sb);
    AddBatchTriangle(sb, ta, tb);
  }
}

// The normal of a point in the ring's (axial, radial) plane turned into camera space.
FixedVec TurnNormal(float na, float nr, const Vec3& axle, const Vec3& radial) {
  return FixedVec{ToFixed(na * axle.x + nr * radial.x), ToFixed(na * axle.y + nr * radial.y),
                  ToFixed(na * axle.z + nr * radial.z)};
}

}  // namespace

int TyreRingCount(float distance) {
  // The distance in 16.16, scaled by the detail setting and half the view's factor. Up to 327680,
  // which is 5.0, the tyre gets its full ring count.
  const int64_t m = (int64_t)std::llround(DetailDistanceFactor * distance * 65536.0f) *
                    (CurrentView ? CurrentView->DistanceFactor : 65536) / 131072;
  if (m <= 327680) return TyreMaxRings;
  // Beyond the limit the count falls in inverse proportion, so twice the limit gives half the
  // rings, rounded down to an even number and not below 6.
  const int rings = (int)((int64_t)TyreMaxRings * 327680 / m) & ~1;
  return std::max(rings, 6);
}

int LastTyreRingCount = 0;

// Sets up light and detail for this wheel, marks the visible profile edges, sweeps and draws the
// rings, then adds logo and rim. CurrentLights.LightColour is changed on the way and put back at
// the end, so an early return would leave later drawing with the dimmed light.
void Wheel::DrawTyre(const Car& car, const Matrix3& rotation, const Vec3& centre, float hubOffset, const Axle& axle,
                     int drawRim, int onCar, int logo, int outerOnly) {
  if (!Mesh) BuildHubMesh(axle, hubOffset);
  int32_t saved[3];
  std::copy(CurrentLights.LightColour, CurrentLights.LightColour + 3, saved);
  const Vec3 ax = Column(rotation, 0), c1 = Column(rotation, 1), c2 = Column(rotation, 2);
  const float axleDotCentre = ax.x * centre.x + ax.y * centre.y + ax.z * centre.z;
  float a = 0, r = 0;
  int rings = TyreMaxRings, deform = 0;
  // The garage view skips this block: full ring count, no deformation, no dimming, and edges are
  // not culled.
  if (!GarageViewLift) {
    // The eye is the origin of camera space. a and r give its place along and away from the axle,
    // for the edge test below.
    a = -axleDotCentre - hubOffset;
    const float rx = -centre.x - a * ax.x, ry = -centre.y - a * ax.y, rz = -centre.z - a * ax.z;
    r = std::sqrt(rx * rx + ry * ry + rz * rz);
    const float d = std::sqrt(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z);
    if (d > 0) {
      // Minus centre / d points from the wheel to the eye. Added to the light direction and
      // normalised, it gives one half vector for the whole tyre; at zero distance the old one
      // stays.
      const int32_t k = (int32_t)(65536.0f / d);
      const FixedVec& l = CurrentLights.LightDirection;
      GetNormalisedFixedVec(FixedVec{l.x - (int32_t)std::lround(k * centre.x), l.y - (int32_t)std::lround(k * centre.y),
                                     l.z - (int32_t)std::lround(k * centre.z)},
                            CurrentLights.HalfVector);
    }
    if (Side != 0) {
      const FixedVec& l = CurrentLights.LightDirection;
      const float f = (ax.x * l.x + ax.y * l.y + ax.z * l.z) / 65536.0f;
      // The directional light fades out as it comes round to the far side of the wheel: none at f
      // = 0 or less, in full from 0.25. In between the factor is 4f in 16.16, so f = 0.125 gives
      // 32768 and halves the colour.
      if (f <= 0) {
        std::fill(CurrentLights.LightColour, CurrentLights.LightColour + 3, 0);
      } else if (f < 0.25f) {
        const int64_t factor = std::lround(f * 262144.0f);
        for (int32_t& c : CurrentLights.LightColour) c = (int32_t)((c * factor) >> 16);
      }
    }
    rings = TyreRingCount(d);
    // With fewer than 12 rings the steps between them are too coarse for a contact patch.
    deform = onCar && DeformAllowed && axle.ProfileMode != 2 && rings >= 12;
  }
  LastTyreRingCount = rings;

  const int points = std::clamp<int>(axle.ProfilePointCount, 0, TyreProfilePoint::Capacity);
  const int edges = std::clamp<int>(axle.ProfileEdgeCount, 0, TyreProfileEdge::Capacity);
  std::fill(PointVisible, PointVisible + points, 0);
  for (int e = 0; e < edges; ++e) {
    const TyreProfileEdge& edge = axle.ProfileEdges[e];
    // The unsigned comparison rejects negative indices together with those past the end.
    const bool ends = (unsigned)edge.A < (unsigned)points && (unsigned)edge.B < (unsigned)points;
    // Swept round the axle, an edge forms a cone that meets the axle at AxisCrossing; the edge
    // shows when the eye lies outside it. With the crossing at 0.1, slope 1, a = 0.5 and r = 3,
    // 0.4 is below 3 and the edge is kept.
    EdgeVisible[e] = ends && (GarageViewLift || (a - edge.AxisCrossing) * edge.Slope < r);
    if (EdgeVisible[e]) PointVisible[edge.A] = PointVisible[edge.B] = 1;
  }

  // The vertices below are already in camera space, so the view matrix must stay the identity
  // until it is restored after the logo.
  SetViewMatrixIdentity();
  Set3DMaterial(SharedMaterials.Tyre);
  // The ground plane at the contact, in camera space.
  float contact[3], ground[3];
  {
    const FixedVec& eye = CurrentView ? CurrentView->Position : FixedVec{};
    // The positions are subtracted as integers before the change to float, which keeps small
    // offsets exact far from the world's origin.
    const float w[3] = {(car.Position.x - eye.x) / 65536.0f + ContactOffset.x,
                        (car.Position.y - eye.y) / 65536.0f + ContactOffset.y,
                        (car.Position.z - eye.z) / 65536.0f + ContactOffset.z};
    const Vec3& n = TreadHit.CurrentNormal;
    const float nw[3] = {n.x, n.y, n.z};
    for (int i = 0; i < 3; ++i) {
      const int32_t* row = &CameraMatrix.Matrix.m[i * 3];
      contact[i] = (row[0] * w[0] + row[1] * w[1] + row[2] * w[2]) / 65536.0f;
      ground[i] = (row[0] * nw[0] + row[1] * nw[1] + row[2] * nw[2]) / 65536.0f;
    }
  }
  const float centreArr[3] = {centre.x, centre.y, centre.z}, axArr[3] = {ax.x, ax.y, ax.z};
  // The ring at s = rings repeats the place of ring 0 but has texture coordinate 1, so the texture
  // does not run backwards across the seam.
  for (int s = 0; s <= rings; ++s) {
    const float angle = -s * TwoPi / rings;
    const float ca = std::cos(angle), sa = std::sin(angle);
    const Vec3 rad{ca * c1.x + sa * c2.x, ca * c1.y + sa * c2.y, ca * c1.z + sa * c2.z};
    TyreRingPoint ring[TyreProfilePoint::Capacity];
    for (int i = 0; i < points; ++i)
      ring[i] = TyreRingPoint{hubOffset + axle.ProfilePoints[i].X, axle.ProfilePoints[i].Z, axle.ProfilePoints[i].Kind};
    if (deform) {
      const float radArr[3] = {rad.x, rad.y, rad.z};
      DeformTyreRing(ring, points, centreArr, axArr, radArr, contact, ground, axle.Radius, DeformScale,
                     axle.RimRadius);
    }
    // Hidden points are stored as well, and the index is reset so that AddStrip cannot use one
    // left from an earlier tyre.
    for (int i = 0; i < points; ++i) {
      RingRecord& rec = Rings[s][i];
      rec.Index = -1;
      rec.Axial = ring[i].Axial;
      rec.Radius = ring[i].Radius;
      const float pos[3] = {centre.x + rec.Axial * ax.x + rec.Radius * rad.x,
                            centre.y + rec.Axial * ax.y + rec.Radius * rad.y,
                            centre.z + rec.Axial * ax.z + rec.Radius * rad.z};
      std::copy(pos, pos + 3, rec.Position);
    }
    for (int i = 0; i < points; ++i) {
      if (!PointVisible[i]) continue;
      RingRecord& rec = Rings[s][i];
      const TyreProfilePoint& p = axle.ProfilePoints[i];
      float na = p.Normal[0], nr = p.Normal[1];
      const int n0 = p.Neighbours[0], n1 = p.Neighbours[1];
      // The stored normal no longer fits a deformed point, so it is rebuilt as the line between
      // its neighbours turned by 90 degrees. Neighbours at equal radius give (0, 1), straight
      // outwards. If they coincide, the stored normal stays.
      if (deform && p.Kind >= 2 && n0 != n1 && n0 < points && n1 < points) {
        const float dx = ring[n1].Axial - ring[n0].Axial, dr = ring[n1].Radius - ring[n0].Radius;
        const float l = std::sqrt(dx * dx + dr * dr);
        if (l > 0) {
          na = -dr / l;
          nr = dx / l;
        }
      }
      rec.Normal = TurnNormal(na, nr, ax, rad);
      rec.Index = Add3DVertex(rec.Position[0], rec.Position[1], rec.Position[2], (float)s / rings, p.V,
                              TyreVertexColour(p, rec.Normal, saved));
    }
  }
  for (int e = 0; e < edges; ++e)
    if (EdgeVisible[e]) AddStrip(rings, axle.ProfileEdges[e].A, axle.ProfileEdges[e].B);
  // The tyre must be drawn before the blending and material change, and before the logo pass
  // overwrites the indices in Rings.
  Flush3DBatch();

  // The pass uses points up to 9 and edges up to 7, so a smaller profile gets no logo.
  if (logo && points > 9 && edges > 7) {
    SetRenderStateCached(RenderStateAlphaBlend, 1);
    Set3DMaterial(SharedMaterials.Logo);
    const float flip = (onCar && Side == -1.0f) ? -1.0f : 1.0f;
    // The texture holds 16 rows and logos count from 1: logo 3 covers 0.125 to 0.1875.
    const float row = (float)(logo - 1) / 16.0f;
    for (int s = 0; s <= rings; ++s) {
      for (int i : {1, 8, 6, 9}) {
        RingRecord& rec = Rings[s][i];
        rec.Index = -1;
        if (outerOnly && (i == 1 || i == 8)) continue;
        if (!PointVisible[i]) continue;
        // The two faces are seen from opposite ends of the axle, so U runs the other way on points
        // 1 and 8, or the logo would be mirrored. A wheel with Side -1 on a car turns both
        // directions round.
        const float u = (i == 1 || i == 8 ? -1.0f : 1.0f) * flip * s / rings;
        const float v = (i == 8 || i == 9) ? row : row + 1.0f / 16.0f;
        rec.Index = Add3DVertex(rec.Position[0], rec.Position[1], rec.Position[2], u, v,
                                LogoVertexColour(rec.Normal, saved));
      }
    }
    // Edges 1 and 7 must join points of the set added above; another point would still carry its
    // index from the batch already flushed.
    if (!outerOnly && EdgeVisible[1]) AddStrip(rings, axle.ProfileEdges[1].A, axle.ProfileEdges[1].B);
    if (EdgeVisible[7]) AddStrip(rings, axle.ProfileEdges[7].A, axle.ProfileEdges[7].B);
    Flush3DBatch();
    SetRenderStateCached(RenderStateAlphaBlend, 0);
  }
  RestoreViewMatrix();

  // The last test is the same as a > 0 outside the garage view: the eye is beyond the hub on the
  // positive side of the axle.
  if (drawRim && axle.ProfileMode == 1 && axle.ProfileMesh &&
      (GarageViewLift || axle.RimAlwaysShown || axleDotCentre < -hubOffset)) {
    FixedTransform parent{};
    for (int i = 0; i < 9; ++i) parent.Matrix.m[i] = ToFixed(rotation.m[i]);
    parent.Translation = FixedVec{ToFixed(centre.x + hubOffset * ax.x), ToFixed(centre.y + hubOffset * ax.y),
                                  ToFixed(centre.z + hubOffset * ax.z)};
    if (GarageViewLift) parent.Translation.z -= 1000 << 16;
    axle.ProfileMesh->Draw(0, &parent, nullptr);
  }
  // Comes after the rim, which is therefore drawn with the same dimmed light as the tyre.
  std::copy(saved, saved + 3, CurrentLights.LightColour);
}

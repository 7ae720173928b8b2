// The derived tyre dimensions and the cross-section profile of an axle's tyre.
#include <cmath>
#include <initializer_list>

#include "physics/axle.h"
#include "physics/tyre_tables.h"

// Copied into each tyre point while a profile is built, so a changed colour shows only after the
// next BuildTyreProfile.
uint32_t TyreProfileColour = 0xFF1E1E1Eu;

namespace {

const uint32_t PlainRimColour = 0xFFB4B4B4u;

struct ProfileBuilder {
  Axle& axle;

  // Returns the new point's index, or -1 once all 64 slots are taken; AddEdge drops any edge with
  // a negative end, so callers pass the result on unchecked.
  int AddPoint(float x, float z, float v, uint32_t colour, int kind, int n0, int n1) {
    if (axle.ProfilePointCount >= TyreProfilePoint::Capacity) return -1;
    TyreProfilePoint& p = axle.ProfilePoints[axle.ProfilePointCount];
    // Clears the normal left by an earlier build, because FinishEdges adds onto it.
    p = TyreProfilePoint{};
    p.X = x;
    p.Z = z;
    p.V = v;
    p.Colour = colour;
    p.Kind = (uint8_t)kind;
    p.Neighbours[0] = (uint8_t)n0;
    p.Neighbours[1] = (uint8_t)n1;
    p.One = 1.0f;
    return axle.ProfilePointCount++;
  }
  void AddEdge(int a, int b) {
    if (a < 0 || b < 0 || axle.ProfileEdgeCount >= TyreProfileEdge::Capacity) return;
    TyreProfileEdge& e = axle.ProfileEdges[axle.ProfileEdgeCount++];
    e = TyreProfileEdge{};
    e.A = a;
    e.B = b;
  }
};

// The rim face from the car's rim outline, scaled so that its points 2 and 3
// span the rim's half width and its height unit is a quarter of the rim
// radius. Outline ends of kind 2 or 3 with key 0 are the rim corners 12 and
// 13; other points are added once per kind and key. Returns 0 when the outline
// cannot be used (too few points or no width); edges beyond the profile's
// capacity are left out.
int AddRimOutline(ProfileBuilder& b, const RimPattern& pattern, int row, float hr, float ri) {
  if (pattern.PointCount < 4 || pattern.PointCount > RimPattern::MaxPoints || pattern.EdgeCount < 0 ||
      pattern.EdgeCount > RimPattern::MaxEdges)
    return 0;
  // Points 2 and 3 land on -hr and +hr. With X of -4 and 4 and hr 0.1, an outline X of 2 becomes
  // 0.05; a Y of 4 becomes ri.
  const float mid = (pattern.Points[2].X + pattern.Points[3].X) * 0.5f;
  const float span = pattern.Points[3].X - mid;
  if (span == 0.0f) return 0;
  // Profile index given to each outline point, -1 while it has none.
  int mapped[RimPattern::MaxPoints];
  for (int& m : mapped) m = -1;
  for (int i = 0; i < pattern.EdgeCount; ++i) {
    const RimOutlineEdge& e = pattern.Edges[i];
    const int rowIndex = (unsigned)e.ColourRow < (unsigned)RimPattern::MaxRows ? e.ColourRow : row;
    const uint32_t colour = pattern.Colours[rowIndex];
    int ends[2] = {e.A, e.B};
    for (int& end : ends) {
      if ((unsigned)end >= (unsigned)pattern.PointCount) {
        end = -1;
        continue;
      }
      const RimOutlinePoint& p = pattern.Points[end];
      if ((p.Kind == 2 || p.Kind == 3) && p.Key == 0) {
        end = p.Kind == 2 ? 12 : 13;
        continue;
      }
      // Points of equal kind and key share one profile point, which keeps the position and colour
      // of the first edge to reach it.
      int shared = -1;
      for (int j = 0; j < pattern.PointCount && shared < 0; ++j)
        if (mapped[j] >= 0 && pattern.Points[j].Kind == p.Kind && pattern.Points[j].Key == p.Key) shared = mapped[j];
      if (shared < 0)
        shared = b.AddPoint((p.X - mid) * hr / span, p.Y * ri / 4.0f, 0.125f, colour, TyreProfilePoint::Rim, 0, 0);
      mapped[end] = shared;
      end = shared;
    }
    // The fixed edges already hold 11 of the 32 slots, so 21 outline edges fit.
    b.AddEdge(ends[0], ends[1]);
  }
  return 1;
}

// A zero vector stays zero, which avoids a division by zero.
void Normalise2(float* n) {
  const float l = std::sqrt(n[0] * n[0] + n[1] * n[1]);
  if (l > 0.0f) {
    n[0] /= l;
    n[1] /= l;
  }
}

// Sums two points' normals into both.
void ShareNormal(Axle& axle, int a, int b) {
  float n[2] = {axle.ProfilePoints[a].Normal[0] + axle.ProfilePoints[b].Normal[0],
                axle.ProfilePoints[a].Normal[1] + axle.ProfilePoints[b].Normal[1]};
  Normalise2(n);
  for (int i : {a, b}) {
    axle.ProfilePoints[i].Normal[0] = n[0];
    axle.ProfilePoints[i].Normal[1] = n[1];
  }
}

// Each edge's normal is its direction turned a quarter turn, so the order of A and B decides which
// side it faces. Unit normals are summed at both ends, giving every edge equal weight whatever its
// length, and the sums are normalised last.
void FinishEdges(Axle& axle) {
  for (int i = 0; i < axle.ProfileEdgeCount; ++i) {
    TyreProfileEdge& e = axle.ProfileEdges[i];
    TyreProfilePoint& a = axle.ProfilePoints[e.A];
    TyreProfilePoint& b = axle.ProfilePoints[e.B];
    const float dz = b.Z - a.Z;
    float n[2] = {-dz, b.X - a.X};
    Normalise2(n);
    e.Normal[0] = n[0];
    e.Normal[1] = n[1];
    for (TyreProfilePoint* p : {&a, &b}) {
      p->Normal[0] += n[0];
      p->Normal[1] += n[1];
    }
    // An edge of nearly constant radius has no usable crossing with the axis, so both values are
    // zero.
    if (std::fabs(dz) <= 0.0001f) {
      e.AxisCrossing = 0.0f;
      e.Slope = 0.0f;
    } else {
      // Keeps the sign while bounding dx away from zero, so edges straight up the rim or sidewall
      // get a finite slope.
      float dx = b.X - a.X;
      if (std::fabs(dx) < 0.0001f) dx = std::signbit(dx) ? -0.0001f : 0.0001f;
      const float k = dz / dx;
      e.AxisCrossing = a.X - a.Z / k;
      // Slope is dz over the absolute dx. From (0.1, 0.3) to (0.08, 0.32), k is -1, the crossing
      // 0.4 and the slope 1.
      e.Slope = dx > 0.0f ? k : -k;
    }
  }
  for (int i = 0; i < axle.ProfilePointCount; ++i) Normalise2(axle.ProfilePoints[i].Normal);
}

}  // namespace

// Rebuilds everything derived from the axle's tyre and rim sizes, which must be set beforehand.
// The tyre has to reach far enough beyond the rim for hs to be positive, since its square root is
// a divisor.
void Axle::BuildTyreProfile(float hubOffset, int row, const RimPattern* rimPattern, int mode, int round,
                            int grooved) {
  RoundProfile = round;
  ProfileMode = mode;
  const float r = Radius = TyreRadiusOf(*this);
  const float hw = TyreWidth * 0.5f, hr = RimWidth * 0.5f;
  const float rb = RimRadius + 0.015f, ri = RimRadius - 0.005f;
  float ro, s, rs, xs, xt, hs, rt;
  if (!round) {
    const float e = 0.02f * TyreWidth;
    ro = r - e;
    s = (ro - rb) * 0.3f;
    rs = ro - s;
    xs = hw - s;
    xt = xs / 3.0f;
    const float hc = s + e;
    // Radius of the circle through the crown and both shoulders: half chord hw, rise hc. For hw
    // 0.1 and hc 0.0283 it is about 0.191.
    CrownRadius = (hw * hw + hc * hc) / (2.0f * hc);
    hs = rs - rb;
    rt = r;
  } else {
    // The round crown is an arc of radius c; the factors are the sine and one minus the cosine of
    // 9, 27 and 45 degrees, so the last point falls at hw.
    const float c = CrownRadius = hw * 1.4142f;
    xt = c * 0.1564f;
    ro = r - c * 0.109f;
    xs = c * 0.4539f;
    rs = r - c * 0.2929f;
    hs = rs - rb;
    s = hs * 0.5f;
    rt = r - c * 0.0123f;
  }
  const float rm = s + rb;
  TreadWidth = 2.0f * xs;
  StiffnessFactor = CompoundOfType(TyreType).Grip * TyreWidth / std::sqrt(hs);
  TyreStiffness = std::sqrt(CrownRadius) * std::sqrt(r) * TwoPi;
  TyreDamping = std::sqrt(r * TyreWidth) * 3000.0f;

  const int compound = (unsigned)TyreType < (unsigned)TyreTypeCount ? TyreType : 0;
  // Start of a texture strip 0.125 high: slicks use 0 or 0.125, the others their own, such as 0.75
  // for type 6.
  const float t = compound < 4 ? (grooved ? 0.125f : 0.0f) : (float)compound * 0.125f;
  const uint32_t tyre = TyreProfileColour;
  const uint32_t rim =
      rimPattern ? rimPattern->Colours[(unsigned)row < (unsigned)RimPattern::MaxRows ? row : 0] : PlainRimColour;
  ProfilePointCount = 0;
  ProfileEdgeCount = 0;
  ProfileBuilder b{*this};
  // The call order fixes the indices 0 to 15 that the neighbours, the edge table and AddRimOutline
  // rely on.
  b.AddPoint(-hr, rb, 0.125f, tyre, 1, 0, 0);
  b.AddPoint(-hw, rm, 0.125f, tyre, 2, 0, 8);
  b.AddPoint(-xs, ro, t + 0.0125f, tyre, 3, 0, 0);
  b.AddPoint(-xt, rt, t + 0.045f, tyre, 3, 0, 0);
  b.AddPoint(xt, rt, t + 0.08f, tyre, 3, 0, 0);
  b.AddPoint(xs, ro, t + 0.1125f, tyre, 3, 0, 0);
  b.AddPoint(hw, rm, 0.125f, tyre, 2, 9, 7);
  b.AddPoint(hr, rb, 0.125f, tyre, 1, 0, 0);
  b.AddPoint(-hw, rs, 0.125f, tyre, 2, 1, round ? 8 : 2);
  b.AddPoint(hw, rs, 0.125f, tyre, 2, round ? 9 : 5, 6);
  // Points 10 and 11 repeat 0 and 7 in the rim colour, so tyre and rim share neither colour nor
  // normal.
  b.AddPoint(-hr, rb, 0.125f, rim, 0, 0, 0);
  b.AddPoint(hr, rb, 0.125f, rim, 0, 0, 0);
  b.AddPoint(-hr, ri, 0.125f, rim, 0, 0, 0);
  b.AddPoint(hr, ri, 0.125f, rim, 0, 0, 0);
  // Points 14 and 15 coincide with 8 and 9 but carry the tread strip's v.
  b.AddPoint(-hw, rs, t, tyre, 2, round ? 14 : 1, 2);
  b.AddPoint(hw, rs, t + 0.125f, tyre, 2, 5, round ? 15 : 6);
  // Ends are ordered so that the normals face out of the section.
  static const int Edges[11][2] = {{0, 1}, {1, 8},  {14, 2},  {2, 3},  {3, 4},  {4, 5},
                                   {5, 15}, {9, 6}, {6, 7},   {12, 10}, {11, 13}};
  for (const auto& e : Edges) b.AddEdge(e[0], e[1]);
  // Without a usable outline one straight edge closes the rim between its corners.
  if (mode == 2 || !rimPattern || !AddRimOutline(b, *rimPattern, row, hr, ri)) b.AddEdge(13, 12);
  FinishEdges(*this);
  if (!round) {
    // The square shoulder is shaded smoothly across its doubled points; the round one keeps
    // separate normals. This needs the sums from FinishEdges.
    ShareNormal(*this, 8, 14);
    ShareNormal(*this, 9, 15);
  }
  // Distance from the hub offset to the outer tyre edge, with 65536 to the metre: 0.4 across and
  // 0.3 up give 32768.
  BoundRadius = (int32_t)std::lround(std::sqrt((hw + hubOffset) * (hw + hubOffset) + r * r) * 65536.0f);
  // Distance at which the tyre's width fills 60 degrees: 0.2 m gives 0.173 m, stored as 11351.
  ViewDistance = (int32_t)std::lround(TyreWidth * 32768.0f / std::tan(Pi / 6.0f));
}

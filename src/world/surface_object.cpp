/*
 * Models a patch of ground stretched between two strips and finds where a wheel or other probe
 * meets it. Read loads the curves and the links that pair them into bands; once Start and End are
 * set and have their final points, Prepare turns them into two edges (A with U, B with V) and a
 * pair of cubics per curve, for place across and height. ContainsPoint and Collide work from those
 * values alone and do nothing until Prepared is set. Collide competes through the shared HitBlock,
 * so a patch replaces an earlier contact just when its own is at least as far back along the
 * probe.
 */
#include "world/surface_object.h"

#include <cmath>
#include <cstring>

#include "frame/binary_file.h"
#include "world/cubic.h"
#include "physics/rigid_body.h"
#include "ui/message_lines.h"
#include "world/strip_object.h"
#include "world/world.h"
#include "world/world_reading.h"

// Positive when b lies counter-clockwise of a: (1, 0) with (0, 1) gives 1. Its size is the length
// of a times the distance of b from a's line, which the edge tests rely on.
static double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

SurfaceObject::~SurfaceObject() {
  delete[] Curves;
  delete[] Links;
}

int SurfaceObject::Read(BinaryFile& file, int version) {
  Flags = file.ReadInt();
  StartDirection = file.ReadInt();
  StartIndex = file.ReadInt();
  EndDirection = file.ReadInt();
  EndIndex = file.ReadInt();
  Values[0] = file.ReadFloat();
  Values[1] = file.ReadFloat();
  const int curves = file.ReadInt();
  // The cap also protects Collide, which keeps one value per curve in an array of MaxCurves.
  if (curves > MaxCurves) {
    AddErrorMessage("NumCurves > MAX_V - physics may crash");
    return 0;
  }
  // A curve takes 28 bytes in the file: two ints, two bytes, a short that is skipped and four
  // floats. The count is checked before it sizes an allocation.
  if (!WorldCountFits(file, curves, 28)) return 0;
  CurveCount = curves;
  Curves = curves ? new SurfaceCurve[curves]() : nullptr;
  for (int i = 0; i < curves; ++i) {
    SurfaceCurve& c = Curves[i];
    c.StartPoint = file.ReadInt();
    c.EndPoint = file.ReadInt();
    c.Kind = (uint8_t)file.ReadByte();
    c.Byte = (uint8_t)file.ReadByte();
    file.ReadShort();
    c.StartSlope = file.ReadFloat();
    c.StartAngle = file.ReadFloat();
    c.EndSlope = file.ReadFloat();
    c.EndAngle = file.ReadFloat();
  }
  const int links = file.ReadInt();
  // Two ints and two shorts make 12 bytes; the two extra shorts from version 139 on make 16.
  if (!WorldCountFits(file, links, version >= 139 ? 16 : 12)) return 0;
  LinkCount = links;
  Links = links ? new SurfaceLink[links]() : nullptr;
  for (int i = 0; i < links; ++i) {
    SurfaceLink& l = Links[i];
    l.CurveA = file.ReadInt();
    l.CurveB = file.ReadInt();
    l.MaterialIndex = (int16_t)file.ReadShort();
    l.Active = (int16_t)file.ReadShort();
    if (version >= 139) {
      l.Extra[0] = (int16_t)file.ReadShort();
      l.Extra[1] = (int16_t)file.ReadShort();
    }
    // Collide indexes the curves through the links without checking again, so a bad index has to
    // fail the load. The material index is not checked here but where it is used.
    if (l.CurveA < 0 || l.CurveA >= curves || l.CurveB < 0 || l.CurveB >= curves) return 0;
  }
  Checkpoint = (uint8_t)file.ReadByte();
  SecondByte = (uint8_t)file.ReadByte();
  // Older files that hold zero here get 3 in its place.
  if (version < 238 && SecondByte == 0) SecondByte = 3;
  Short = (int16_t)file.ReadShort();
  Word = file.ReadInt();
  Float = file.ReadFloat();
  return !file.PastEnd;
}


void SurfaceObject::Prepare() {
  // Cleared first, so every early return below leaves a patch that takes no contacts and builds no
  // mesh.
  Prepared = 0;
  Radius = 0;
  if (!Start || !End) return;
  // With bit 1 set the end strip becomes a copy of the start's shape, keeping its own position. A
  // spanning end takes its points from its linked strips, so the bit is dropped for it.
  if ((Flags & 2) && (End->Flags & StripObject::Spanning)) Flags &= ~2;
  // When both ends are the same strip, the copy would delete the points it is about to read.
  if ((Flags & 2) && End != Start) {
    End->Heading = Start->Heading;
    delete[] End->Points;
    End->PointCount = Start->PointCount;
    End->Points = Start->PointCount ? new StripPoint[Start->PointCount] : nullptr;
    if (Start->PointCount) std::memcpy(End->Points, Start->Points, sizeof(StripPoint) * Start->PointCount);
  }
  X = (int32_t)(((int64_t)Start->X + End->X) / 2);
  Y = (int32_t)(((int64_t)Start->Y + End->Y) / 2);
  for (int i = 0; i < CurveCount; ++i) {
    const SurfaceCurve& c = Curves[i];
    // The strips' accessors do not check their index, so this has to pass before any of them is
    // called below.
    if (c.StartPoint < 0 || c.StartPoint >= Start->PointCount || c.EndPoint < 0 || c.EndPoint >= End->PointCount) return;
  }
  if (!CurveCount) return;
  // Edge extents over the curves' points, metres along each strip's axis
  // as walked.
  double s0 = 1e30, s1 = -1e30, e0 = 1e30, e1 = -1e30;
  for (int i = 0; i < CurveCount; ++i) {
    const double so = Start->GetOffset(StartDirection, Curves[i].StartPoint) / 65536.0;
    const double eo = End->GetOffset(EndDirection, Curves[i].EndPoint) / 65536.0;
    s0 = so < s0 ? so : s0, s1 = so > s1 ? so : s1;
    e0 = eo < e0 ? eo : e0, e1 = eo > e1 ? eo : e1;
  }
  // An edge whose points share one offset has no width to divide by. It is widened to 2 m about
  // that offset, which puts its curves at fraction 0.5.
  if (s1 - s0 <= 0.0) s0 -= 1.0, s1 += 1.0;
  if (e1 - e0 <= 0.0) e0 -= 1.0, e1 += 1.0;
  // Walking a strip backwards negates its offsets, and turning the axis by half a circle makes up
  // for it: -3 m along the turned axis is the same place as 3 m along the original.
  const double sa = Start->Heading + (StartDirection == 1 ? 0.0 : M_PI);
  const double ea = End->Heading + (EndDirection == 1 ? 0.0 : M_PI);
  const double sx = Start->X / 65536.0, sy = Start->Y / 65536.0, ex = End->X / 65536.0, ey = End->Y / 65536.0;
  // A is the corner at the lowest offset in walking order and U the whole start edge from there; B
  // and V do the same for the end edge.
  Ax = sx + s0 * std::cos(sa), Ay = sy + s0 * std::sin(sa);
  Ux = (s1 - s0) * std::cos(sa), Uy = (s1 - s0) * std::sin(sa);
  Bx = ex + e0 * std::cos(ea), By = ey + e0 * std::sin(ea);
  Vx = (e1 - e0) * std::cos(ea), Vy = (e1 - e0) * std::sin(ea);
  MeanEdge = 0.5 * (std::hypot(Ux, Uy) + std::hypot(Vx, Vy));
  // Each edge's inward side, over its length, for the containment test.
  InnerU = (Cross(Ux, Uy, Bx - Ax, By - Ay) >= 0 ? 1.0 : -1.0) / std::hypot(Ux, Uy);
  InnerV = (Cross(Vx, Vy, Ax - Bx, Ay - By) >= 0 ? 1.0 : -1.0) / std::hypot(Vx, Vy);
  // The horizontal distance between the midpoints of the two edges; the halving and the doubling
  // cancel out.
  const double length = std::hypot(0.5 * (Bx + Vx * 0.5 - Ax - Ux * 0.5), 0.5 * (By + Vy * 0.5 - Ay - Uy * 0.5)) * 2.0;
  for (int i = 0; i < CurveCount; ++i) {
    SurfaceCurve& c = Curves[i];
    const double so = Start->GetOffset(StartDirection, c.StartPoint) / 65536.0;
    const double eo = End->GetOffset(EndDirection, c.EndPoint) / 65536.0;
    // Places across are kept as fractions of the edge: an offset of 0 on an edge from -5 to 5 m
    // gives 0.5.
    const double f0 = (so - s0) / (s1 - s0), f1 = (eo - e0) / (e1 - e0);
    const double z0 = Start->PointAt(StartDirection, c.StartPoint).Height / 65536.0;
    const double z1 = End->PointAt(EndDirection, c.EndPoint).Height / 65536.0;
    const FixedVec p0 = Start->GetPointPosition(StartDirection, c.StartPoint);
    const FixedVec p1 = End->GetPointPosition(EndDirection, c.EndPoint);
    const double span = std::hypot(((int64_t)p1.x - p0.x) / 65536.0, ((int64_t)p1.y - p0.y) / 65536.0);
    c.Same = span == 0.0;
    // About 82.8 degrees, where the tangent is near 7.9. Angles nearer the vertical would send the
    // height tangents below towards infinity.
    const double limit = 1.4451327;
    auto clampAngle = [limit](double a) { return a < -limit ? -limit : (a > limit ? limit : a); };
    const double a0 = clampAngle(Start->GetSecond(StartDirection, c.StartPoint) + c.StartAngle);
    const double a1 = clampAngle(End->GetSecond(EndDirection, c.EndPoint) + c.EndAngle);
    if (c.Kind == 0) {
      // Slopes are metres across per metre along, while the cubic needs fractions of the edge per
      // unit of t: a slope of 0.1 over 40 m on a 10 m edge gives 0.1 * 40 / 10 = 0.4.
      const double m0 = (Start->GetFirst(StartDirection, c.StartPoint) + c.StartSlope) * length / (s1 - s0);
      const double m1 = (End->GetFirst(EndDirection, c.EndPoint) + c.EndSlope) * length / (e1 - e0);
      Hermite(c.S, f0, f1, m0, m1);
      Hermite(c.Z, z0, z1, std::tan(a0) * span, std::tan(a1) * span);
    } else {
      // Any other kind is a straight line from f0 to f1 and z0 to z1; the slopes and angles are
      // ignored.
      c.S[0] = c.S[1] = 0, c.S[2] = f1 - f0, c.S[3] = f0;
      c.Z[0] = c.Z[1] = 0, c.Z[2] = z1 - z0, c.Z[3] = z0;
    }
  }
  // Bounds over the corners and curve points.
  double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30, zl = 1e30, zh = -1e30;
  const double cx[4] = {Ax, Ax + Ux, Bx, Bx + Vx}, cy[4] = {Ay, Ay + Uy, By, By + Vy};
  for (int i = 0; i < 4; ++i) {
    x0 = cx[i] < x0 ? cx[i] : x0, x1 = cx[i] > x1 ? cx[i] : x1;
    y0 = cy[i] < y0 ? cy[i] : y0, y1 = cy[i] > y1 ? cy[i] : y1;
  }
  for (int i = 0; i < CurveCount; ++i)
    for (double t : {0.0, 0.5, 1.0}) {
      const double z = Cubic(Curves[i].Z, t);
      zl = z < zl ? z : zl, zh = z > zh ? z : zh;
    }
  // Damaged curves can reach any height: the 16.16 values are kept in range.
  auto fixed = [](double v) { return std::isnan(v) ? 0 : (int32_t)(v < -2e9 ? -2e9 : (v > 2e9 ? 2e9 : v)); };
  // Rounded outwards, so the box does not lose a fraction of a unit at either side.
  MinX = fixed(std::floor(x0 * 65536.0)), MaxX = fixed(std::ceil(x1 * 65536.0));
  MinY = fixed(std::floor(y0 * 65536.0)), MaxY = fixed(std::ceil(y1 * 65536.0));
  LowestZ = fixed(std::floor(zl * 65536.0));
  // Halved before adding, as the sum of two bounds near 2e9 would overflow.
  CentreX = (int32_t)((MinX / 2) + (MaxX / 2));
  CentreY = (int32_t)((MinY / 2) + (MaxY / 2));
  CentreZ = fixed((zl + zh) * 32768.0);
  // Half the diagonal of the box: the factor 32768 is 65536 / 2.
  Radius = fixed(std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (zh - zl) * (zh - zl)) * 32768.0);
  Prepared = 1;
  // One detail level for every distance unless the file gave more.
  if (!LevelCount) {
    LevelCount = 1;
    Levels[0].DistanceLimit = INT32_MAX;
  }
}

// Checks the start and end edges but not the sides, so a point far out across the patch still
// passes; Collide settles the sides band by band. InnerU and InnerV hold a sign over the edge
// length, which makes each product a distance in metres, positive towards the other edge.
int SurfaceObject::ContainsPoint(int32_t x, int32_t y, int32_t tolerance) {
  if (!Prepared) return 0;
  const double px = x / 65536.0, py = y / 65536.0, tol = tolerance / 65536.0;
  // The start edge's inner side is where the end edge lies, and the other way.
  return Cross(Ux, Uy, px - Ax, py - Ay) * InnerU >= -tol && Cross(Vx, Vy, px - Bx, py - By) * InnerV >= -tol;
}

// The bump height (16.16) of a material at a contact: a triangle wave along
// the patch, the world's ramp, or its bump map under the point.
static int32_t BumpHeight(const TrackMaterial& m, const World& w, double t, double meanEdge, int32_t x, int32_t y) {
  if (!m.BumpAmplitude) return 0;
  // The period doubles with each step of shift: 3 gives 8 m, and from 8 on it stays at 256 m.
  const int shift = m.BumpShift() & 31;
  const double period = std::ldexp(1.0, shift > 8 ? 8 : shift);  // metres
  const double phase = t * meanEdge / period;
  double unit;  // -1 .. 1
  switch (m.BumpKind()) {
    // Phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1, then back down to -1 at 1.
    case 1: unit = 4.0 * std::fabs(phase - std::floor(phase + 0.5)) - 1.0; break;
    case 2: unit = w.BumpRamp[(int)(phase * 256.0) & 255] / 32.0 - 1.0; break;
    // Map cells are 2^(shift / 4) metres wide, so a shift of 4 gives 2 m cells and a pattern that
    // repeats every 512 m. The unsigned casts let negative coordinates wrap into the same pattern.
    default: unit = w.BumpMap[(((uint32_t)y >> (16 + shift / 4)) & 255) * 256 + (((uint32_t)x >> (16 + shift / 4)) & 255)] / 32.0;
  }
  return RoundToInt(unit * m.BumpAmplitude);
}

void SurfaceObject::Collide(const FixedVec& end, const FixedVec& spoke, HitBlock& hit, HitBlock*, int32_t* bumpKind,
                            int32_t* bumpFactor, int32_t* bumpValue) {
  // 655 is about 1 cm, so a probe right at the joint of two patches is not lost between them.
  if (!Prepared || !ContainsPoint(end.x, end.y, 655)) return;
  const double px = end.x / 65536.0, py = end.y / 65536.0, pz = end.z / 65536.0;
  // t where the lateral line A + t(B - A) along U + t(V - U) passes P.
  const double wx = px - Ax, wy = py - Ay, qx = Bx - Ax, qy = By - Ay, rx = Vx - Ux, ry = Vy - Uy;
  // P is on the line at t when W - tQ is parallel to U + tR, with W = P - A, Q = B - A and R = V -
  // U. Setting their cross product to zero gives at^2 + bt + c = 0.
  const double a = -Cross(qx, qy, rx, ry), b = Cross(wx, wy, rx, ry) - Cross(qx, qy, Ux, Uy), c = Cross(wx, wy, Ux, Uy);
  double t;
  // The square term vanishes when the edges match, as on a plain rectangle. With A = (0, 0), U = V
  // = (10, 0), B = (0, 40) and P = (3, 10), b = 400 and c = -100, so t = 0.25.
  if (std::fabs(a) >= 0.001) {
    const double disc = b * b - 4 * a * c;
    if (disc < 0.001 * 0.001 && disc < 0.0) return;
    const double root = std::sqrt(disc > 0 ? disc : 0);
    const double t0 = (-b - root) / (2 * a), t1 = (-b + root) / (2 * a);
    // Two lines can pass through P; the one nearer the middle of the patch is taken.
    t = std::fabs(t0 - 0.5) <= std::fabs(t1 - 0.5) ? t0 : t1;
  } else {
    if (std::fabs(b) < 0.001) return;
    t = -c / b;
  }
  if (t < -0.001 || t > 1.001) return;
  const double lx = Ax + t * qx, ly = Ay + t * qy, dx = Ux + t * rx, dy = Uy + t * ry;
  const double width = std::sqrt(dx * dx + dy * dy);
  // Where the patch pinches to a point the lateral line has no usable direction.
  if (width < 1.0 / 256) return;
  const double ux = dx / width, uy = dy / width;
  const double lateral = (px - lx) * ux + (py - ly) * uy;  // metres across from the corner
  // The vector v (from P - v to P), across and up.
  const double vl = spoke.x / 65536.0 * ux + spoke.y / 65536.0 * uy, vz = spoke.z / 65536.0;
  const double reach = std::fabs(vl);
  // The fraction of the probe from its tip back to the contact. Starting from the best so far
  // makes this patch compete with those tried before it.
  double bestF = hit.Best / 65536.0;
  int best = -1;
  double bestNl = 0, bestNz = 1, bestZ = 0;
  // Each curve's place across at t, once.
  double across[MaxCurves];
  for (int k = 0; k < CurveCount; ++k) across[k] = Cubic(Curves[k].S, t) * width;
  for (int i = 0; i < LinkCount; ++i) {
    const SurfaceLink& link = Links[i];
    if (!link.Active) continue;
    const SurfaceCurve& ca = Curves[link.CurveA];
    const SurfaceCurve& cb = Curves[link.CurveB];
    double la = across[link.CurveA], lb = across[link.CurveB];
    bool swapped = la > lb;
    // With la <= lb the normal computed below cannot point down. The heights have to trade places
    // along with the offsets.
    if (swapped) std::swap(la, lb);
    // The contact lies within the vector's reach across of P: bands beyond
    // it need no more.
    if (lateral + reach < la - 1.0 / 512 || lateral - reach > lb + 1.0 / 512) continue;
    double za = Cubic(ca.Z, t), zb = Cubic(cb.Z, t);
    if (swapped) std::swap(za, zb);
    const double bl = lb - la, bz = zb - za, bn = std::sqrt(bl * bl + bz * bz);
    if (bn <= 0.0) continue;
    const double nl = -bz / bn, nz = bl / bn;  // upward normal of the band
    const double d = (lateral - la) * nl + (pz - za) * nz;
    const double n = vl * nl + vz * nz;
    // The tip must be below the band, the probe must run down into it, and its start must be
    // above. That puts f = d / n between 0 and 1: a tip 0.1 m under a flat band with a 0.5 m
    // vertical probe gives -0.1 / -0.5 = 0.2.
    if (!(d < 0 && n < -1.0 / 256 && n < d)) continue;
    const double f = d / n;
    const double cl = lateral - f * vl;  // contact place across
    // The 2 mm of slack lets a contact on the seam of two bands count for either.
    if (cl < la - 1.0 / 512 || cl > lb + 1.0 / 512) continue;
    // Where patches meet at one height the later one in object order counts.
    if (f < bestF) continue;
    bestF = f;
    best = i;
    bestNl = nl, bestNz = nz;
    bestZ = za + (cl - la) / bl * bz;
  }
  // Without a contact the hit block stays as the caller passed it.
  if (best < 0 || !CurrentWorld) return;
  const SurfaceLink& link = Links[best];
  if (link.MaterialIndex < 0 || link.MaterialIndex >= CurrentWorld->Materials.Count) return;
  const int32_t f16 = (int32_t)(bestF * 65536.0);
  // Steps back from the tip by f of the probe, with 64-bit products since two 16.16 values are
  // multiplied. The height comes from the band itself.
  hit.HitPosition = FixedVec{end.x - (int32_t)(((int64_t)spoke.x * f16) >> 16),
                             end.y - (int32_t)(((int64_t)spoke.y * f16) >> 16), (int32_t)std::lround(bestZ * 65536.0)};
  // The slope along t at the contact from the band's two curves.
  const SurfaceCurve& ca = Curves[link.CurveA];
  const SurfaceCurve& cb = Curves[link.CurveB];
  const double slopeT = 0.5 * (CubicSlope(ca.Z, t) + CubicSlope(cb.Z, t));
  // Q + R / 2 joins the midpoints of the two edges, so a height slope of 4 m per unit of t over a
  // 40 m run gives a grade of 0.1.
  const double run = std::sqrt((qx + 0.5 * rx) * (qx + 0.5 * rx) + (qy + 0.5 * ry) * (qy + 0.5 * ry));
  const double grade = run > 0 ? slopeT / run : 0.0;
  // Along t the road rises by grade; across it by the band's slope.
  const double tx = -uy, ty = ux;  // horizontal, square to the lateral line
  // The perpendicular may point back towards the start edge; the sign turns it forwards, so that a
  // rising road tilts the normal backwards.
  const double orient = (qx * tx + qy * ty) >= 0 ? 1.0 : -1.0;
  Vec3 nrm{(float)(bestNl * ux - grade * orient * tx * bestNz), (float)(bestNl * uy - grade * orient * ty * bestNz),
           (float)bestNz};
  const float len = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z);
  hit.HitNormal = Vec3{nrm.x / len, nrm.y / len, nrm.z / len};
  const TrackMaterial& material = CurrentWorld->Materials.Items[link.MaterialIndex];
  // Callers that do not want bumps pass null for any of the three.
  if (bumpKind && bumpFactor && bumpValue) {
    // A wheel: the bump of the material, blended with the last one while the
    // kind stays and the factor (lowered as the wheel rolls) lasts.
    int32_t bump = BumpHeight(material, *CurrentWorld, t, MeanEdge, hit.HitPosition.x, hit.HitPosition.y);
    if (*bumpKind == material.BumpKind()) {
      // A factor of 65536 keeps the last bump and 0 takes the new one: with 1000 before, 200 now
      // and 32768, the result is 600.
      const int64_t f = *bumpFactor < 0 ? 0 : (*bumpFactor > 65536 ? 65536 : *bumpFactor);
      bump = (int32_t)(((int64_t)*bumpValue * f + (int64_t)bump * (65536 - f)) >> 16);
    } else {
      *bumpKind = material.BumpKind();
      *bumpFactor = 65536;
    }
    *bumpValue = bump;
    // Raised after the lookup, which uses x and y alone; the normal does not follow the bump.
    hit.HitPosition.z += bump;
  }
  // Points into the world's material list, so it is valid no longer than that list.
  hit.TouchedSurface = &CurrentWorld->Materials.Items[link.MaterialIndex].Surface;
  hit.TouchedBody = nullptr;
  // A very shallow contact can truncate to 0; it is stored as 1 so that Best still shows a hit.
  hit.Best = f16 > 0 ? f16 : 1;
  // The contact itself counts in every configuration and direction; just the checkpoint number
  // depends on them.
  hit.Spare = InConfig(CurrentWorld->ConfigIndex) && InDirection(CurrentWorld->Reversed) ? Checkpoint : 0;
}

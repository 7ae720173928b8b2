/*
 * Lays a smooth racing line along a track path. BuildRacingLine cuts the path into curves where
 * the centre line changes its bend, splits those that leave the track, merges neighbours that
 * still fit as one, and stores each node's side offset in the path. The stages share the curve
 * array and the nodes' LineOffset, and their limit checks read the path's HalfWidth, which is
 * therefore set first. A PathInfo holds its own copy of the curves; after Allocate, TakeOffsets
 * and TakeDirections, BuildLinePoints turns the offsets into points, directions, curvature and
 * grip.
 */
#include "race/racing_line.h"

#include <cmath>
#include <cstring>

#include "physics/tyre_grip.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

const float SkillFactors[5] = {0.68f, 0.76f, 0.84f, 0.92f, 1.0f};

// Skills outside 0 to 4 take the nearest end: -1 gives 0.68 and 9 gives 1.0.
float SkillFactor(int skill) { return SkillFactors[skill < 0 ? 0 : skill > 4 ? 4 : skill]; }

namespace {

// Curvatures smaller than this are straight: 16.16 rounding gives straights
// a tiny curvature of either sign.
constexpr float StraightCurvature = 1e-5f;

int IsClosed(const TrackPath& path) { return path.Flags & TrackPath::Closed; }

// Metres from a to b, horizontal.
void Between(const FixedVec& a, const FixedVec& b, float* x, float* y) {
  *x = (float)((int64_t)b.x - a.x) / 65536.0f;
  *y = (float)((int64_t)b.y - a.y) / 65536.0f;
}

// The curvature at point i between its neighbours p and q (metres); 0 when a
// neighbour coincides with it or the turn is not defined. With dir set the
// turned direction is returned there.
float CurvatureAt(const FixedVec& p, const FixedVec& i, const FixedVec& q, float* ux, float* uy) {
  float ax, ay, bx, by;
  Between(i, q, &ax, &ay);
  Between(i, p, &bx, &by);
  const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  if (la < 0.01f || lb < 0.01f) return 0.0f;
  // Both arms are scaled to their mean length m, so the chord between their ends gives the
  // direction of travel at i. A point at distance m on a circle lies m * m / (2 * radius) beside
  // the tangent, hence the last line: 0.5 m to the right at m = 10 gives 0.01, a right turn of 100
  // m radius. Left turns are negative.
  const float m = (la + lb) * 0.5f;
  const float apx = ax * m / la, apy = ay * m / la, bpx = bx * m / lb, bpy = by * m / lb;
  const float sx = apx - bpx, sy = apy - bpy, ls = std::sqrt(sx * sx + sy * sy);
  if (!(ls > 0.001f)) return 0.0f;
  const float vx = sx / ls, vy = sy / ls;
  if (ux) *ux = vx, *uy = vy;
  return 2.0f * (apx * vy - apy * vx) / (m * m);
}

// Straights fall in one class with negative curvature, so rounding noise on a straight does not
// cut it into many curves.
int Positive(const PathNode& node) { return node.Curvature >= StraightCurvature; }

}  // namespace

// Metres to the right of the node's direction, negative to the left. The 64-bit difference cannot
// overflow for far points.
float NodeSideOffset(const PathNode& node, int32_t x, int32_t y) {
  const float dx = (float)((int64_t)x - node.Position.x) / 65536.0f;
  const float dy = (float)((int64_t)y - node.Position.y) / 65536.0f;
  return dx * node.Direction.y - dy * node.Direction.x;
}

// Also stores the clamped offset in the node, which MergeCurves has to undo for a rejected trial.
// The margin is 5 cm wider than the 0.8 used by the limit checks, which leaves room for rounding.
// With halfWidth 1 and limits -4 and 4, an offset of 3 becomes 2.15.
FixedVec LinePointOf(PathNode& node, float halfWidth, float offset) {
  const float margin = halfWidth + 0.85f;
  if (offset < node.LeftOuter + margin)
    offset = node.LeftOuter + margin;
  else if (offset > node.RightOuter - margin)
    offset = node.RightOuter - margin;
  node.LineOffset = offset;
  FixedVec p = node.Position;
  p.x = WrapAdd(p.x, FloatToFixed(offset * node.Direction.y));
  p.y = WrapAdd(p.y, FloatToFixed(-offset * node.Direction.x));
  return p;
}

void PathInfoNode::Interpolate(PathInfoNode* out, const PathInfoNode& a, const PathInfoNode& b, float f) {
  auto mix = [f](float x, float y) { return x + (y - x) * f; };
  out->Offset = mix(a.Offset, b.Offset);
  out->TargetSpeed = mix(a.TargetSpeed, b.TargetSpeed);
  out->Lateral = mix(a.Lateral, b.Lateral);
  out->Longitudinal = mix(a.Longitudinal, b.Longitudinal);
  out->Curvature = mix(a.Curvature, b.Curvature);
  out->Grip = mix(a.Grip, b.Grip);
  out->Bank = mix(a.Bank, b.Bank);
  // A mix of two unit vectors is shorter than 1, so it is scaled back; two opposite ones can
  // cancel to zero and stay zero.
  float dx = mix(a.Direction.x, b.Direction.x), dy = mix(a.Direction.y, b.Direction.y);
  const float l = std::sqrt(dx * dx + dy * dy);
  if (l > 0.0f) dx /= l, dy /= l;
  out->Direction = Vec3{dx, dy, 0.0f};
  out->Point.x = RoundToInt((double)a.Point.x + ((double)b.Point.x - a.Point.x) * f);
  out->Point.y = RoundToInt((double)a.Point.y + ((double)b.Point.y - a.Point.y) * f);
  out->Point.z = RoundToInt((double)a.Point.z + ((double)b.Point.z - a.Point.z) * f);
}

// ---- PathInfo ----

void PathInfo::Clear() {
  // Only forgets the arrays; Free deletes them first.
  Config = Reversed = NodeCount = CurveCount = 0;
  Nodes = nullptr;
  Curves = nullptr;
}

void PathInfo::Free() {
  delete[] Nodes;
  delete[] Curves;
  Clear();
}

void PathInfo::Allocate(const TrackPath& path) {
  delete[] Nodes;
  NodeCount = path.NodeCount > 0 ? path.NodeCount : 0;
  Nodes = NodeCount ? new PathInfoNode[NodeCount] : nullptr;
  if (Nodes) memset(Nodes, 0, sizeof(PathInfoNode) * NodeCount);
}

// Copies the curves, so the caller keeps its array. It must not be this object's own Curves, which
// are deleted first.
void PathInfo::SetCurves(const LineCurve* curves, int count) {
  delete[] Curves;
  Curves = nullptr;
  CurveCount = count > 0 ? count : 0;
  if (!CurveCount) return;
  Curves = new LineCurve[CurveCount];
  for (int i = 0; i < CurveCount; ++i) Curves[i] = curves[i];
}

void PathInfo::TakeOffsets(const TrackPath& path) {
  for (int i = 0; i < NodeCount && i < path.NodeCount; ++i) {
    Nodes[i].Offset = path.Nodes[i].LineOffset;
    Nodes[i].TargetSpeed = 0.0f;
  }
}

void PathInfo::TakeDirections(const TrackPath& path) {
  for (int i = 0; i < NodeCount && i < path.NodeCount; ++i) Nodes[i].Direction = path.Nodes[i].Direction;
}

// Needs one node per path node, with offsets already taken. An offset outside the limits, or not a
// number, returns 0 before the path is changed, though earlier nodes here already have new points
// and grip.
int PathInfo::BuildLinePoints(TrackPath& path, float halfWidth, int tyreType1, int tyreType2) {
  if (NodeCount != path.NodeCount || !Nodes) return 0;
  const int n = NodeCount;
  const float margin = halfWidth + 0.8f;
  const unsigned t1 = (unsigned)tyreType1 < TyreTypeCount ? tyreType1 : 0;
  const unsigned t2 = (unsigned)tyreType2 < TyreTypeCount ? tyreType2 : 0;
  for (int i = 0; i < n; ++i) {
    const PathNode& p = path.Nodes[i];
    PathInfoNode& node = Nodes[i];
    if (!(node.Offset >= p.LeftOuter + margin && node.Offset <= p.RightOuter - margin)) return 0;
    node.Point = p.Position;
    node.Point.x = WrapAdd(p.Position.x, FloatToFixed(node.Offset * p.Direction.y));
    node.Point.y = WrapAdd(p.Position.y, FloatToFixed(-node.Offset * p.Direction.x));
    const unsigned s = p.SurfaceKind < SurfaceKindCount ? p.SurfaceKind : 0;
    node.Grip = std::fmin(TyreGripTable[t1][s], TyreGripTable[t2][s]);
  }
  const int closed = IsClosed(path);
  // Runs after all points are placed, because it reads both neighbours. The ends of an open path
  // lack one and count as straight.
  auto shape = [&](int i, int keepDirection) {
    if (!closed && (i == 0 || i == n - 1)) {
      Nodes[i].Curvature = 0.0f;
      return;
    }
    const int before = i > 0 ? i - 1 : n - 1, after = i + 1 < n ? i + 1 : 0;
    float ux = 0.0f, uy = 0.0f;
    Nodes[i].Curvature = CurvatureAt(Nodes[before].Point, Nodes[i].Point, Nodes[after].Point, &ux, &uy);
    if (!keepDirection && (ux != 0.0f || uy != 0.0f)) Nodes[i].Direction = Vec3{ux, uy, 0.0f};
  };
  if (CurveCount == 0) {
    // No curves: the whole path is one loop.
    for (int i = 0; i < n; ++i) shape(i, 0);
  } else {
    for (int c = 0; c < CurveCount; ++c) {
      const LineCurve& curve = Curves[c];
      const int span = LineCurves::NodeSpan(curve, path);
      // The first node of a curve keeps its direction, since that is the tangent the two curves
      // meeting there share. A curve's end node is left to the next curve.
      for (int k = 0; k < span; ++k) shape((curve.Start + k) % n, k == 0);
    }
    if (!closed) Nodes[n - 1].Curvature = 0.0f;
  }
  path.HalfWidth = halfWidth;
  for (int i = 0; i < n; ++i) path.Nodes[i].LineOffset = Nodes[i].Offset;
  // Refits the curves through the new points; Set reads HalfWidth and LineOffset from the path, so
  // both are written before.
  for (int c = 0; c < CurveCount; ++c) LineCurves::Set(Curves[c], path, this, Curves[c].Start, Curves[c].End, 1);
  return 1;
}

// ---- Curves ----

int LineCurves::NodeSpan(const LineCurve& curve, const TrackPath& path) {
  // A curve may cross node 0: from 95 to 5 on 100 nodes spans 10. Equal ends give 0, not a whole
  // lap.
  int span = curve.End - curve.Start;
  if (span < 0) span += path.NodeCount;
  return span;
}

void LineCurves::PointAt(const LineCurve& curve, int k, int span, int32_t* x, int32_t* y) {
  // The parameter is a 16.16 fraction counted in nodes, not metres: node 3 of 12 gives 16384.
  const int32_t t = span > 0 ? (int32_t)(((int64_t)k * 65536) / span) : 0;
  *x = curve.X.Value(t);
  *y = curve.Y.Value(t);
}

void LineCurves::Set(LineCurve& curve, TrackPath& path, const PathInfo* line, int start, int end, int useOffsets) {
  const int n = path.NodeCount;
  curve.Start = start;
  curve.End = end;
  curve.Length = 0;
  const Vec3 d0 = line ? line->Nodes[start].Direction : path.Nodes[start].Direction;
  const Vec3 d1 = line ? line->Nodes[end].Direction : path.Nodes[end].Direction;
  PathNode& s = path.Nodes[start];
  const FixedVec p0 = LinePointOf(s, path.HalfWidth, useOffsets ? s.LineOffset : 0.0f);
  const int span = NodeSpan(curve, path);
  int32_t first = 0, last = 0;
  for (int k = 0; k < span; ++k) {
    const PathNode& a = path.Nodes[(start + k) % n];
    const PathNode& b = path.Nodes[(start + k + 1) % n];
    const int32_t step = IntLength2(WrapSub(b.Position.x, a.Position.x), WrapSub(b.Position.y, a.Position.y));
    curve.Length = WrapAdd(curve.Length, step);
    if (k == 0) first = step;
    last = step;
  }
  PathNode& e = path.Nodes[end];
  const FixedVec p1 = LinePointOf(e, path.HalfWidth, useOffsets ? e.LineOffset : 0.0f);
  // The curve's parameter passes one node in 1/span, so the tangent is the end step times span: a
  // 10 m step over 12 nodes gives 120 m. This makes the curve leave and arrive at the pace of the
  // nodes. The unsigned product wraps on overflow.
  auto tangent = [span](float direction, int32_t stepLength) {
    return (int32_t)((uint32_t)FixedMul(FloatToFixed(direction), stepLength) * (uint32_t)span);
  };
  curve.X.Set(p0.x, p1.x, tangent(d0.x, first), tangent(d1.x, last));
  curve.Y.Set(p0.y, p1.y, tangent(d0.y, first), tangent(d1.y, last));
  curve.Settled = 0;
}

// Returns the path index of the node where the curve goes farthest over a limit, or -1 when it
// fits. The ends are left out because LinePointOf has clamped them. With a margin of 1.8 and a
// left limit of -4, an offset of -3 is 0.8 over.
int LineCurves::FindWorstNode(const LineCurve& curve, const TrackPath& path) {
  const int n = path.NodeCount, span = NodeSpan(curve, path);
  const float margin = path.HalfWidth + 0.8f;
  int worst = -1;
  float most = 0.0f;
  for (int k = 1; k < span; ++k) {
    const int i = (curve.Start + k) % n;
    const PathNode& node = path.Nodes[i];
    int32_t x, y;
    PointAt(curve, k, span, &x, &y);
    const float offset = NodeSideOffset(node, x, y);
    float over = 0.0f;
    if (offset - margin < node.LeftOuter)
      over = node.LeftOuter - (offset - margin);
    else if (offset + margin > node.RightOuter)
      over = offset + margin - node.RightOuter;
    if (over > most || (over != over && worst < 0)) {
      most = over;
      worst = i;
    }
  }
  return worst;
}

// The line is stored as one side offset per node, so point k must lie beside node k. A curve whose
// point is nearer, along the track, to a neighbouring node fails.
int LineCurves::StaysAbreast(const LineCurve& curve, const TrackPath& path) {
  const int n = path.NodeCount, span = NodeSpan(curve, path);
  auto along = [&path](int i, int32_t x, int32_t y) {
    const PathNode& node = path.Nodes[i];
    const float dx = (float)((int64_t)x - node.Position.x) / 65536.0f;
    const float dy = (float)((int64_t)y - node.Position.y) / 65536.0f;
    return std::fabs(dx * node.Direction.x + dy * node.Direction.y);
  };
  for (int k = 1; k < span; ++k) {
    const int i = (curve.Start + k) % n;
    int32_t x, y;
    PointAt(curve, k, span, &x, &y);
    const float own = along(i, x, y);
    if (!(own <= along((i + n - 1) % n, x, y) && own <= along((i + 1) % n, x, y))) return 0;
  }
  return 1;
}

// Skips the two ends, whose offsets Set has already stored.
void LineCurves::StoreOffsets(const LineCurve& curve, TrackPath& path) {
  const int n = path.NodeCount, span = NodeSpan(curve, path);
  for (int k = 1; k < span; ++k) {
    PathNode& node = path.Nodes[(curve.Start + k) % n];
    int32_t x, y;
    PointAt(curve, k, span, &x, &y);
    node.LineOffset = NodeSideOffset(node, x, y);
  }
}

// ---- Building ----

void ComputePathCurvature(TrackPath& path) {
  const int n = path.NodeCount;
  if (n <= 0) return;
  const int closed = IsClosed(path);
  for (int i = 0; i < n; ++i) {
    PathNode& node = path.Nodes[i];
    if (!closed && (i == 0 || i == n - 1)) {
      node.Curvature = 0.0f;
      continue;
    }
    const int before = i > 0 ? i - 1 : n - 1, after = i + 1 < n ? i + 1 : 0;
    node.Curvature = n < 3 ? 0.0f : CurvatureAt(path.Nodes[before].Position, node.Position, path.Nodes[after].Position, nullptr, nullptr);
  }
}

int InterpretPath(TrackPath& path, LineCurve* curves) {
  ComputePathCurvature(path);
  const int n = path.NodeCount;
  if (n < 2) return 0;
  const int closed = IsClosed(path);
  int count = 0, first = -1, last = 0;
  // A closed path starts from its last node's sign, so a change at node 0 is seen. An open path
  // starts from the opposite of node 0, which forces its first curve to begin there.
  int previous = closed ? Positive(path.Nodes[n - 1]) : !Positive(path.Nodes[0]);
  // A closed path needs up to two laps: if the first change is at node 99 of 100, the last curve
  // closes there again at i = 199.
  for (int i = 0; i < 2 * n + 1; ++i) {
    const int at = i % n;
    const int sign = Positive(path.Nodes[at]);
    const int end = !closed && at == n - 1;
    if (sign != previous || end) {
      if (first >= 0 && last != at) {
        if (count < MaxLineCurves)
          LineCurves::Set(curves[count++], path, nullptr, last, at, 0);
        else
          AddMessage("InterpretPath - Too many curves", &FlashRed, -1);
      }
      if (at == first) break;
      if (first < 0) first = at;
      last = at;
    }
    previous = sign;
    if (end) break;
    if (closed && i == n - 1 && first < 0) {
      AddMessage("InterpretPath - Never started a curve", &FlashRed, -1);
      break;
    }
  }
  return count;
}

// Splits each curve at its worst node until all fit or the array is full: 10 to 30 with its worst
// at 18 becomes 10 to 18 and 18 to 30, joined at the centre. It ends because every split shortens
// the spans, and a span of 1 has no inner node to fail.
void RemoveExcess(TrackPath& path, LineCurve* curves, int* count) {
  for (int changed = 1; changed;) {
    changed = 0;
    for (int i = 0; i < *count; ++i) {
      if (curves[i].Settled) continue;
      const int worst = LineCurves::FindWorstNode(curves[i], path);
      if (worst < 0) {
        curves[i].Settled = 1;
        continue;
      }
      if (*count >= MaxLineCurves) {
        AddMessage("RemoveExcess - Too many curves", &FlashRed, -1);
        continue;
      }
      for (int j = *count; j > i + 1; --j) curves[j] = curves[j - 1];
      ++*count;
      // Read before the first Set overwrites it.
      const int end = curves[i].End;
      LineCurves::Set(curves[i], path, nullptr, curves[i].Start, worst, 0);
      LineCurves::Set(curves[i + 1], path, nullptr, worst, end, 0);
      changed = 1;
      // The second half waits for the next pass, which changed makes sure of.
      ++i;
    }
  }
}

void MergeCurves(TrackPath& path, LineCurve* curves, int* count) {
  const int closed = IsClosed(path);
  for (int merged = 1; merged;) {
    merged = 0;
    int i = 0;
    // A closed path keeps two curves at least: merging the last two would
    // give a curve from a node to itself.
    while (i < (closed ? *count : *count - 1) && !(closed && *count <= 2)) {
      // Wraps to 0 only on a closed path, where the last curve can join the first.
      const int j = i + 1 < *count ? i + 1 : 0;
      LineCurve trial;
      const int start = curves[i].Start, end = curves[j].End;
      if (start == end) {
        ++i;
        continue;
      }
      // The trial moves the joints' line offsets to the centre; keep them.
      const float keep0 = path.Nodes[start].LineOffset, keep1 = path.Nodes[end].LineOffset;
      LineCurves::Set(trial, path, nullptr, start, end, 0);
      if (LineCurves::FindWorstNode(trial, path) < 0 && LineCurves::StaysAbreast(trial, path)) {
        trial.Settled = 1;
        // The curve joined over the array's end goes to the front, and the smaller count drops the
        // old last one. Otherwise i stays, so the grown curve is tried with its next neighbour.
        if (j == 0) {
          curves[0] = trial;
        } else {
          curves[i] = trial;
          for (int k = j; k + 1 < *count; ++k) curves[k] = curves[k + 1];
        }
        --*count;
        merged = 1;
        if (j == 0) break;
      } else {
        path.Nodes[start].LineOffset = keep0;
        path.Nodes[end].LineOffset = keep1;
        ++i;
      }
    }
  }
}

void StoreCurveOffsets(TrackPath& path, int count, const LineCurve* curves) {
  for (int i = 0; i < count; ++i) LineCurves::StoreOffsets(curves[i], path);
}

// Fills only the line's curves; the offsets stay in the path until TakeOffsets copies them.
// Offsets are stored after merging, as a merge changes the line at every node it covers.
void BuildRacingLine(TrackPath& path, PathInfo& line, float halfWidth) {
  path.HalfWidth = halfWidth;
  if (path.NodeCount <= 0) return;
  // Nodes no curve covers keep the centre, clamped into the limits.
  for (int i = 0; i < path.NodeCount; ++i) LinePointOf(path.Nodes[i], halfWidth, 0.0f);
  LineCurve* work = new LineCurve[MaxLineCurves];
  int count = InterpretPath(path, work);
  RemoveExcess(path, work, &count);
  MergeCurves(path, work, &count);
  StoreCurveOffsets(path, count, work);
  line.SetCurves(work, count);
  delete[] work;
}

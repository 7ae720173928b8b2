// One pass of the racing-line optimiser: a random trial move at each joint
// of the line's curves, kept only when the estimated lap time falls.
#include <cmath>

#include "frame/globals.h"
#include "race/racing_line.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

// A hill climb: the time of the unchanged line is the first mark to beat, and each trial kept
// becomes the mark for the joints after it.
void OptimiseRacingLine(TrackPath& path, PathInfo& line, float halfWidth, int tyreType1, int tyreType2, int skill,
                        float powerRatio, float brakeRatio, float dragRatio) {
  if (!line.Nodes || line.NodeCount != path.NodeCount || line.CurveCount < 2) return;
  const int n = path.NodeCount, closed = path.Flags & TrackPath::Closed;
  path.HalfWidth = halfWidth;
  // Curves are set from the path's offsets, so these must hold the line's own before the first
  // Set.
  for (int i = 0; i < n; ++i) path.Nodes[i].LineOffset = line.Nodes[i].Offset;
  for (int c = 0; c < line.CurveCount; ++c)
    LineCurves::Set(line.Curves[c], path, &line, line.Curves[c].Start, line.Curves[c].End, 1);
  line.RefineSpeeds(path, skill, powerRatio, brakeRatio, dragRatio);
  float best = EstimateLapTime(path, line);
  // On an open path the last curve has no successor: five curves give four joints, on a closed
  // path five.
  const int count = closed ? line.CurveCount : line.CurveCount - 1;
  const float margin = halfWidth + 0.85f;
  for (int i = 0; i < count; ++i) {
    const int j = i + 1 < line.CurveCount ? i + 1 : 0;
    LineCurve& a = line.Curves[i];
    LineCurve& b = line.Curves[j];
    // Both neighbours of the joint are reshaped by a trial, so both are kept for the undo.
    const LineCurve keepA = a, keepB = b;
    const int move = StepFrameRandom() >> 13;
    const int joint = a.End;
    int changed = 0, moved = joint;
    const Vec3 keepDirection = line.Nodes[joint].Direction;
    const float keepOffset = path.Nodes[joint].LineOffset;
    const char* failure = nullptr;
    switch (move) {
      case 0:
      case 1: {
        if (!closed && (joint == 0 || joint == n - 1)) break;
        // Moves the joint one node on or back with wrap: of 100 nodes, one back from 0 is 99.
        moved = move == 0 ? (joint + 1) % n : (joint + n - 1) % n;
        // Moving on takes a node from b, and a span of 2 would drop to 1, with no node inside. The
        // next line guards a in the same way.
        if (move == 0 && (moved == b.End || LineCurves::NodeSpan(b, path) == 2)) break;
        if (move == 1 && (moved == a.Start || LineCurves::NodeSpan(a, path) == 2)) break;
        LineCurves::Set(a, path, &line, a.Start, moved, 1);
        LineCurves::Set(b, path, &line, moved, b.End, 1);
        changed = 1;
        failure = "BUG : AIOPT FB invalid";
        break;
      }
      case 2:
      case 3: {
        PathNode& p = path.Nodes[joint];
        if (move == 2) {
          const float bound = p.LeftOuter + margin;
          if (!(p.LineOffset > bound)) break;
          // Steps 0.1 m but stops at the bound: with a bound of -3.25, an offset of -3.2 becomes
          // -3.25, not -3.3.
          p.LineOffset = std::fmax(bound, p.LineOffset - 0.1f);
        } else {
          const float bound = p.RightOuter - margin;
          if (!(p.LineOffset < bound)) break;
          p.LineOffset = std::fmin(bound, p.LineOffset + 0.1f);
        }
        LineCurves::Set(a, path, &line, a.Start, a.End, 1);
        LineCurves::Set(b, path, &line, b.Start, b.End, 1);
        changed = 1;
        failure = "BUG : AIOPT LR invalid";
        break;
      }
      case 4:
      case 5: {
        // Pi / 360 is half a degree, turned one way for move 4 and the other for move 5.
        const float turn = (move == 4 ? 1.0f : -1.0f) * Pi / 360.0f;
        const float c = std::cos(turn), s = std::sin(turn);
        Vec3& d = line.Nodes[joint].Direction;
        d = Vec3{d.x * c - d.y * s, d.x * s + d.y * c, 0.0f};
        LineCurves::Set(a, path, &line, a.Start, a.End, 1);
        LineCurves::Set(b, path, &line, b.Start, b.End, 1);
        changed = 1;
        failure = "BUG : AIOPT Dir invalid";
        break;
      }
      default: break;  // 6 and 7: nothing
    }
    if (!changed) continue;
    // Only a and b changed, so only they are tested, before the costlier rebuild of the whole
    // line.
    if (LineCurves::FindWorstNode(a, path) < 0 && LineCurves::StaysAbreast(a, path) &&
        LineCurves::FindWorstNode(b, path) < 0 && LineCurves::StaysAbreast(b, path)) {
      // Each step feeds the next: curves to path offsets, to line offsets, to points and
      // curvature, to speeds, to the time.
      StoreCurveOffsets(path, line.CurveCount, line.Curves);
      line.TakeOffsets(path);
      if (line.BuildLinePoints(path, halfWidth, tyreType1, tyreType2)) {
        line.RefineSpeeds(path, skill, powerRatio, brakeRatio, dragRatio);
        const float time = EstimateLapTime(path, line);
        // An equal time is not an improvement and falls through to the undo, as does a trial that
        // failed a test above.
        if (time < best) {
          best = time;
          continue;
        }
      } else {
        AddMessage(failure, &LightRed, -1);
      }
    }
    // Undo.
    line.Nodes[joint].Direction = keepDirection;
    path.Nodes[joint].LineOffset = keepOffset;
    a = keepA;
    b = keepB;
    // The rebuild has already overwritten points, curvature and speeds, so putting back the joint
    // and curves is not enough: the same chain runs again to derive them from the restored shape.
    StoreCurveOffsets(path, line.CurveCount, line.Curves);
    line.TakeOffsets(path);
    if (!line.BuildLinePoints(path, halfWidth, tyreType1, tyreType2))
      AddMessage("BUG : AIOPT restore path invalid", &LightRed, -1);
    line.RefineSpeeds(path, skill, powerRatio, brakeRatio, dragRatio);
  }
}

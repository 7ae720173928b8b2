// The racing line of a computer driver: a chain of cubic curves laid over the
// track path between its inflection points, giving every node a lateral
// offset, a line point and direction, the road's grip, a curvature and a
// target speed.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "race/hermite_cubic.h"
#include "race/track_path.h"

// One stretch of the line, forward from its start node to its end node
// (wrapping after the last node on a closed path).
struct LineCurve {
  int32_t Start{}, End{};
  int32_t Length{};  // 16.16 metres: the horizontal path length it spans
  uint8_t Settled{};  // found to stay inside the limits
  HermiteCubic X{}, Y{};
};

struct PathInfoNode {
  float Offset;        // metres along the side vector
  float TargetSpeed;   // m/s
  float Lateral;       // m/s^2 usable sideways
  float Longitudinal;  // m/s^2 left for braking or accelerating
  float Curvature;     // 1/m, signed, of the line
  float Grip;          // the surface's grip for the car's tyres
  float Bank;          // sideways tilt felt by the car (learnt)
  Vec3 Direction;      // horizontal unit direction of the line
  FixedVec Point;      // the line point, 16.16

  // A record at the fraction of the way from a to b: the seven values and the
  // direction linear (the direction then normalised flat), the point linear
  // and rounded.
  static void Interpolate(PathInfoNode* out, const PathInfoNode& a, const PathInfoNode& b, float fraction);
};

enum { MaxLineCurves = 256 };
// Skill levels NEWBIE, LEARNER, OK, QUICK, PRO.
extern const float SkillFactors[5];
float SkillFactor(int skill);

struct PathInfo {
  int32_t Config{};
  int32_t Reversed{};
  int32_t NodeCount{};
  PathInfoNode* Nodes{};
  int32_t CurveCount{};
  LineCurve* Curves{};

  PathInfo() = default;
  ~PathInfo() { Free(); }
  PathInfo(const PathInfo&) = delete;
  PathInfo& operator=(const PathInfo&) = delete;

  void Clear();
  void Free();
  void Allocate(const TrackPath& path);
  // The curves become a copy of the list.
  void SetCurves(const LineCurve* curves, int count);
  void TakeOffsets(const TrackPath& path);
  void TakeDirections(const TrackPath& path);
  // Points, grip, directions and curvature from the offsets, and the curves
  // set again; 0 when an offset breaks the limits less the half width.
  int BuildLinePoints(TrackPath& path, float halfWidth, int tyreType1, int tyreType2);
  // The first speeds of a new line (the path tells an open line's ends).
  void ComputeSpeeds(const TrackPath& path, float downforceRatio, int skill, float brakeRatio, float powerRatio);
  // Speeds from the learnt accelerations and banking.
  void RefineSpeeds(const TrackPath& path, int skill, float powerRatio, float brakeRatio, float dragRatio);
  // The knowledge file (racing_line_file.cpp): 1 saved, 0 not created.
  int Save(const char* fileName) const;
  // 1 when a valid file for this node count was read (its offsets,
  // accelerations, banks, directions and curves taken); 0 no file; -1 made by
  // a later version; -2 damaged; -3 obsolete or of another node count (said).
  // Nothing of the line changes unless it gives 1.
  int Load(const char* fileName);
  // The same over a whole file image.
  int LoadImage(const uint8_t* data, int size);
};

// The clamped line point of a node: the offset kept half width + 0.85 inside
// the outer limits, written into the node's line offset.
FixedVec LinePointOf(PathNode& node, float halfWidth, float offset);
// The side offset (metres) of a point from a node, horizontal.
float NodeSideOffset(const PathNode& node, int32_t x, int32_t y);

namespace LineCurves {
// Node span: end - start, plus the node count when negative.
int NodeSpan(const LineCurve& curve, const TrackPath& path);
void Set(LineCurve& curve, TrackPath& path, const PathInfo* line, int start, int end, int useOffsets);
// The node inside the span whose curve point leaves the limits (less the
// half width and 0.8 m) furthest; -1 none.
int FindWorstNode(const LineCurve& curve, const TrackPath& path);
// 1 when every inside node's curve point lies closest to its own cross plane.
int StaysAbreast(const LineCurve& curve, const TrackPath& path);
void StoreOffsets(const LineCurve& curve, TrackPath& path);
// The curve point of node k of the span.
void PointAt(const LineCurve& curve, int k, int span, int32_t* x, int32_t* y);
}  // namespace LineCurves

void ComputePathCurvature(TrackPath& path);
// Splits the path into curves where the sign of its curvature changes; the
// count of curves written (at most MaxLineCurves).
int InterpretPath(TrackPath& path, LineCurve* curves);
void RemoveExcess(TrackPath& path, LineCurve* curves, int* count);
void MergeCurves(TrackPath& path, LineCurve* curves, int* count);
void StoreCurveOffsets(TrackPath& path, int count, const LineCurve* curves);
// The first line of a path.
void BuildRacingLine(TrackPath& path, PathInfo& line, float halfWidth);
// Seconds round the line at its target speeds.
float EstimateLapTime(const TrackPath& path, const PathInfo& line);
// One optimisation pass over the curves (racing_line_optimiser.cpp).
void OptimiseRacingLine(TrackPath& path, PathInfo& line, float halfWidth, int tyreType1, int tyreType2, int skill,
                        float powerRatio, float brakeRatio, float dragRatio);

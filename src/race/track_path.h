// The track path of a configuration: a ring of nodes along the road with the
// road edges and outer limits, the finish and split nodes, and the node grids
// laid along it, one per light scheme.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "frame/index_list.h"

struct BinaryFile;

// A rubber cross point of a node: lateral position (metres along the side
// vector) and darkness, learnt from the cars; the point and the colour
// (alpha in the top byte) are recomputed from them.
struct PathCrossPoint {
  float Lateral;
  float Darkness;
  FixedVec Point;   // 16.16
  uint32_t Colour;
};
static_assert(sizeof(PathCrossPoint) == 24, "record layout");

// One node of the path. The edges and limits are lateral offsets in metres
// along the side vector (direction y, -direction x): left below right.
struct PathNode {
  uint8_t Flags{};
  uint8_t SurfaceKind{};
  uint8_t Spacing{};
  FixedVec Position{};  // 16.16
  Vec3 Direction{0.0f, 1.0f, 0.0f};  // unit, along the path
  float Curvature{};
  float LeftLimit{}, RightLimit{};  // the road edges
  float LeftOuter{}, RightOuter{};  // the outer limits
  float LineOffset{};
  float Distance{};  // metres from the finish node
  PathCrossPoint CrossPoints[3]{};
  uint8_t Echo[128]{};  // eight rows of 16: left then right reflections
  int32_t NodeId{-1};
  IndexList DeltaLists[3];

  // A node at the fraction (0..1) of the way from a to b with empty delta
  // lists (InitInterpolated), or keeping its own (Interpolate): position,
  // direction (not normalised), edges, limits, line offset and echo bytes
  // linear, the surface kind of a, the spacing measured, node id -1.
  void InitInterpolated(const PathNode& a, const PathNode& b, float fraction);
  void Interpolate(const PathNode& a, const PathNode& b, float fraction);
  // Frees the three delta lists of a temporary node.
  void DestroyDeltaLists();
  // Walks the ground across the node: the checkpoint number under it (0
  // none), the surface kind under its centre and whether that takes rubber;
  // the cross points' positions and colours from their learnt values (a
  // point over a surface that takes no rubber is never drawn).
  void UpdateCrossPoints(int* checkpoint, int* rubber);
};

// A node grid of one light scheme laid along the path: width texels across
// the road, rows along it (rows wrap round: the track is closed).
struct PathLightImage {
  int32_t Width{}, Rows{};
  uint8_t* Texels4{};  // R, G, B, spare
  uint8_t* Texels8{};  // direction x, y, z biased by 127, shade, R, G, B, spare
};

struct TrackPath {
  enum { Closed = 1, Driving = 4, Reversible = 8, HasEcho = 16 };
  int32_t Flags{};
  uint8_t FlagBytes[4]{};
  int32_t NodeCount{};
  PathNode* Nodes{};  // owned when read from a file
  float NodeSpacing{};  // metres between nodes
  int32_t LightImageCount{};  // one per light scheme
  PathLightImage* LightImages{};
  IndexList StartLists[3];
  float HalfWidth{};
  int32_t ExtentX{}, ExtentY{}, ExtentZ{}, ExtentRadius{};  // 16.16
  float RoadFraction{1.0f};
  int32_t FinishNode{-1};
  int32_t SplitNodes[3]{-1, -1, -1};

  // Where p lies on the segment from node i to the next: the fraction along
  // it and the lateral offset to the right of node i's direction (metres).
  void Locate(int i, const FixedVec& p, float* fraction, float* lateral) const;
};

// Reads the path record of a world file of the version; 0 when the record is
// damaged (a count beyond the bytes left), the path then empty. lightSchemes
// bounds the grid count.
int ReadPath(TrackPath* path, BinaryFile& file, int version);
// Frees what ReadPath allocated and empties the path.
void FreePath(TrackPath* path);
// Widens the outer limits so that they change by less than step a node.
void PostProcessPathNodes(PathNode* nodes, int count, float step);
// Finish and split nodes, road fraction, extent and node distances.
void BuildPathTiming(TrackPath* path);
// Turns the path round: node order, directions, sides and echo rows.
void ReversePath(TrackPath* path);

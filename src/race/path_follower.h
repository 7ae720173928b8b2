// The track path (the racing line's nodes with the road's lateral limits and
// the light images laid along it) and the follower that keeps a car's place
// on it.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "frame/index_list.h"

// One node of the path. The limits are lateral offsets in metres to the right
// of the direction (left below right); the road lies between them.
struct PathNode {
  FixedVec Position{};  // 16.16
  Vec3 Direction{0.0f, 1.0f, 0.0f};  // unit, along the path
  float LeftLimit{}, RightLimit{};
  IndexList DeltaLists[3];

  // A temporary node at the fraction (0..1) of the way from a to b: position,
  // direction and limits interpolated, the delta lists copied from a.
  void InitInterpolated(const PathNode& a, const PathNode& b, float fraction);
  // Frees the three delta lists of a temporary node.
  void DestroyDeltaLists();
};

// The light image of one light scheme laid along the path: width texels across
// the road, rows along it (rows wrap round: the track is closed).
struct PathLightImage {
  int32_t Width{}, Rows{};
  uint8_t* Texels4{};  // R, G, B, spare
  uint8_t* Texels8{};  // direction x, y, z biased by 127, shade, R, G, B, spare
};

struct TrackPath {
  int32_t NodeCount{};
  PathNode* Nodes{};
  float NodeSpacing{};  // metres between nodes
  int32_t LightImageCount{};  // one per light scheme
  PathLightImage* LightImages{};

  // Where p lies on the segment from node i to the next: the fraction along
  // it and the lateral offset to the right of node i's direction (metres).
  void Locate(int i, const FixedVec& p, float* fraction, float* lateral) const;
};

struct PathFollower {
  const TrackPath* Path{};  // null when none
  int32_t Node{-1};         // -1 when unknown
  uint8_t Lost{};

  // Clears the follower; its node becomes unknown.
  void Reset();
  // The node after the current one, wrapping to 0 after the last.
  int NextNode() const;
  // Finds the node for the 16.16 position when it is unknown; 1 when the
  // follower is lost (no node found), else 0.
  int EnsurePosition(const FixedVec& position);
  // The node whose segment holds the point (along it, and across it within
  // the road's limits widened by Margin); the node stays -1 when none does.
  // With apply set the lost flag follows the answer.
  void FindPosition(const FixedVec& position, int apply);

  static constexpr float Margin = 20.0f;  // metres beyond either limit
};

// The follower that keeps a car's place on the track path: the node whose
// cross plane it passed last, and the objects the path's node lists switch
// on and off as it moves.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "race/track_path.h"

struct PathFollower {
  enum { ObjectSlots = 16384 };
  const TrackPath* Path{};  // the followed path; null when none
  int32_t Node{-1};         // -1 while not found
  int32_t Lost{};           // no node could be found; cleared by a reset
  // One byte per world object for each of the path's three index lists.
  uint8_t ObjectFlags[3][ObjectSlots]{};

  // Everything zero and the node unknown. The path stays: FindPosition
  // takes the world's again.
  void Reset();
  // The node after the current one, 0 after the last.
  int NextNode() const;
  // Searches when the node is unknown; returns the lost flag (1 at once
  // when already lost).
  int EnsurePosition(const FixedVec& position);
  // The node whose cross plane the point has passed and whose next node's
  // it has not, within 2 m of the road edges; -1 (lost) when none. Searches
  // the path it was given, else the current world's (the world's path must
  // have a node grid per light scheme). With apply set the object flags are
  // rebuilt on the way.
  int FindPosition(const FixedVec& position, int apply);
  // Toggles the three flag sets by the node's three delta lists.
  void ApplyNodeDeltas(int node);

  static constexpr float Margin = 2.0f;  // metres beyond either road edge
};

// The offset in metres of the point past the node's cross plane, along its
// direction (x and y only).
float DistancePastNode(const PathNode& node, const FixedVec& point);
// The offset in metres of the point to the right of the node (its side
// vector direction y, -direction x).
float SideOffset(const PathNode& node, const FixedVec& point);

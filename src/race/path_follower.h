// The follower that keeps a car's place on the track path.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "race/track_path.h"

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

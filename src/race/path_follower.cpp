/*
 * Locates a car on a track path by searching its segments, and builds in-between path nodes. A
 * follower remembers the node it found, and EnsurePosition searches again only while that node is
 * unknown.
 */
#include "race/path_follower.h"

#include <cmath>

void PathNode::InitInterpolated(const PathNode& a, const PathNode& b, float fraction) {
  // The difference is taken in 64 bits so distant coordinates cannot overflow. From 65536 to
  // 196608 at fraction 0.25 the result is 98304.
  auto mix = [fraction](int32_t p, int32_t q) { return (int32_t)(p + (int64_t)std::lround((double)((int64_t)q - p) * fraction)); };
  Position = FixedVec{mix(a.Position.x, b.Position.x), mix(a.Position.y, b.Position.y), mix(a.Position.z, b.Position.z)};
  Vec3 d{a.Direction.x + (b.Direction.x - a.Direction.x) * fraction,
         a.Direction.y + (b.Direction.y - a.Direction.y) * fraction,
         a.Direction.z + (b.Direction.z - a.Direction.z) * fraction};
  float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Opposite directions can cancel to zero length halfway; a's direction then stands in, avoiding
  // a division by zero.
  Direction = length > 0.0f ? Vec3{d.x / length, d.y / length, d.z / length} : a.Direction;
  LeftLimit = a.LeftLimit + (b.LeftLimit - a.LeftLimit) * fraction;
  RightLimit = a.RightLimit + (b.RightLimit - a.RightLimit) * fraction;
  for (int i = 0; i < 3; ++i) DeltaLists[i].Assign(a.DeltaLists[i]);
}

void PathNode::DestroyDeltaLists() {
  IndexList empty;
  for (IndexList& list : DeltaLists) list.Assign(empty);
}

void PathFollower::Reset() {
  Node = -1;
  Lost = 0;
}

int PathFollower::NextNode() const {
  if (!Path || Path->NodeCount <= 0) return 0;
  // An unknown node (-1) also gives 0.
  return Node + 1 >= Path->NodeCount ? 0 : Node + 1;
}

void PathFollower::FindPosition(const FixedVec& position, int apply) {
  Node = -1;
  float bestDistance = 0.0f;
  for (int i = 0; Path && i < Path->NodeCount; ++i) {
    float fraction, lateral;
    Path->Locate(i, position, &fraction, &lateral);
    const PathNode& n = Path->Nodes[i];
    // The end is excluded, so a point exactly at fraction 1 is left to another segment.
    if (fraction < 0.0f || fraction >= 1.0f) continue;
    if (lateral < n.LeftLimit - Margin || lateral > n.RightLimit + Margin) continue;
    // Where several segments hold the point, the one whose road middle is nearest wins. With
    // limits -6 and 8, a lateral of 10 is accepted and scores 9.
    float distance = std::fabs(lateral - 0.5f * (n.LeftLimit + n.RightLimit));
    if (Node < 0 || distance < bestDistance) {
      Node = i;
      bestDistance = distance;
    }
  }
  if (apply) Lost = Node < 0;
}

int PathFollower::EnsurePosition(const FixedVec& position) {
  // A known node is kept without checking it against the position.
  if (Node < 0) FindPosition(position, 1);
  return Node < 0 ? 1 : 0;
}

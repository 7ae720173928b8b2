#include "race/path_follower.h"

#include <cmath>
#include <cstring>

#include "frame/debug_log.h"
#include "ui/message_lines.h"
#include "ui/colours.h"
#include "world/world.h"

namespace {

void OffsetOf(const PathNode& node, const FixedVec& point, float* dx, float* dy) {
  *dx = FixedToFloatValue(point.x - node.Position.x);
  *dy = FixedToFloatValue(point.y - node.Position.y);
}

}  // namespace

float DistancePastNode(const PathNode& node, const FixedVec& point) {
  float dx, dy;
  OffsetOf(node, point, &dx, &dy);
  return dx * node.Direction.x + dy * node.Direction.y;
}

float SideOffset(const PathNode& node, const FixedVec& point) {
  float dx, dy;
  OffsetOf(node, point, &dx, &dy);
  return node.Direction.y * dx - node.Direction.x * dy;
}

void PathNode::InitInterpolated(const PathNode& a, const PathNode& b, float fraction) {
  DestroyDeltaLists();
  Interpolate(a, b, fraction);
}

void PathNode::Interpolate(const PathNode& a, const PathNode& b, float f) {
  // Everything but the (empty) delta lists starts from zero.
  Flags = 0;
  Curvature = 0.0f;
  Distance = 0.0f;
  std::memset(CrossPoints, 0, sizeof CrossPoints);
  auto mix = [f](int32_t p, int32_t q) { return (int32_t)(p + (int64_t)std::llround((double)((int64_t)q - p) * f)); };
  auto lin = [f](float p, float q) { return p + (q - p) * f; };
  Position = FixedVec{mix(a.Position.x, b.Position.x), mix(a.Position.y, b.Position.y), mix(a.Position.z, b.Position.z)};
  Direction = Vec3{lin(a.Direction.x, b.Direction.x), lin(a.Direction.y, b.Direction.y), lin(a.Direction.z, b.Direction.z)};
  SurfaceKind = a.SurfaceKind;
  const float gap = FixedToFloatValue(b.Position.x - a.Position.x) * Direction.x +
                    FixedToFloatValue(b.Position.y - a.Position.y) * Direction.y +
                    FixedToFloatValue(b.Position.z - a.Position.z) * Direction.z;
  const float spacing = std::round(5.0f * gap);
  Spacing = !(spacing > 0.0f) ? 0 : spacing >= 255.0f ? 255 : (uint8_t)spacing;
  LeftLimit = lin(a.LeftLimit, b.LeftLimit);
  RightLimit = lin(a.RightLimit, b.RightLimit);
  LeftOuter = lin(a.LeftOuter, b.LeftOuter);
  RightOuter = lin(a.RightOuter, b.RightOuter);
  LineOffset = lin(a.LineOffset, b.LineOffset);
  for (int i = 0; i < 3; ++i) CrossPoints[i].Lateral = (float)(i - 1);
  for (int i = 0; i < 128; ++i) Echo[i] = (uint8_t)std::lround(a.Echo[i] + f * (float)(b.Echo[i] - a.Echo[i]));
  NodeId = -1;
}

void PathNode::DestroyDeltaLists() {
  IndexList empty;
  for (IndexList& list : DeltaLists) list.Assign(empty);
}

void PathFollower::Reset() {
  Node = -1;
  Lost = 0;
  std::memset(ObjectFlags, 0, sizeof ObjectFlags);
}

int PathFollower::NextNode() const {
  if (!Path || Path->NodeCount <= 0) return 0;
  return Node + 1 >= Path->NodeCount ? 0 : Node + 1;
}

void PathFollower::ApplyNodeDeltas(int node) {
  if (!Path || node < 0 || node >= Path->NodeCount) return;
  for (int k = 0; k < 3; ++k) {
    const IndexList& list = Path->Nodes[node].DeltaLists[k];
    for (int e = 0; e < list.Count; ++e) {
      const int index = (uint16_t)list.Entries[e].Index;
      if (index < ObjectSlots) ObjectFlags[k][index] ^= list.Entries[e].Flags;
    }
  }
}

int PathFollower::FindPosition(const FixedVec& point, int apply) {
  const TrackPath* given = Path;
  Reset();
  Path = given ? given : CurrentWorld ? CurrentWorld->Path : nullptr;
  if (!Path && CurrentWorld && CurrentWorld->ConfigPath) ShowErrorBox("BUG : No path to follow");
  if (Path && CurrentWorld && Path == CurrentWorld->Path && Path->LightImageCount != CurrentWorld->LightSchemeCount) {
    ShowErrorBox("BUG : Path has wrong number of light schemes");
    Lost = 1;
    return -1;
  }
  if (!Path || Path->NodeCount <= 0 || !Path->Nodes) {
    Lost = 1;
    return -1;
  }
  if (apply) {
    for (int k = 0; k < 3; ++k) {
      const IndexList& list = Path->StartLists[k];
      for (int e = 0; e < list.Count; ++e) {
        const int index = (uint16_t)list.Entries[e].Index;
        if (index < ObjectSlots) ObjectFlags[k][index] = list.Entries[e].Flags;
      }
    }
  }
  const int count = Path->NodeCount;
  const int last = (Path->Flags & TrackPath::Closed) ? count - 1 : count - 2;
  for (int i = 0; i <= last; ++i) {
    if (apply) ApplyNodeDeltas(i);
    const int n = i + 1 < count ? i + 1 : 0;
    const PathNode& a = Path->Nodes[i];
    if (DistancePastNode(a, point) < 0.0f || DistancePastNode(Path->Nodes[n], point) >= 0.0f) continue;
    const float side = SideOffset(a, point);
    if (side > a.LeftLimit - Margin && side < a.RightLimit + Margin) {
      Node = i;
      return i;
    }
  }
  if (apply) AddMessage("Follower could not find position", &TextPalette.LightRed, -1);
  Lost = 1;
  return -1;
}

int PathFollower::EnsurePosition(const FixedVec& position) {
  if (Lost) return 1;
  if (Node < 0) FindPosition(position, 1);
  return Lost;
}

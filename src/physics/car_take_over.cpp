// A car that changes hands between this computer and received states: the
// tyres' heat is kept in sixteen segments while the car is driven here and
// in one while it follows received states.
#include <cstdint>

#include "physics/car.h"
#include "world/world.h"

namespace {

void ScaleTyreAreas(Axle* axles, float factor) {
  for (int i = 0; i < 2; ++i) {
    axles[i].LaneArea *= factor;
    axles[i].SidewallArea *= factor;
  }
}

// Metres along a unit direction from a path node to a 16.16 position.
float Along(const PathNode& node, const FixedVec& p) {
  const double dx = ((int64_t)p.x - node.Position.x) / 65536.0, dy = ((int64_t)p.y - node.Position.y) / 65536.0,
               dz = ((int64_t)p.z - node.Position.z) / 65536.0;
  return (float)(dx * node.Direction.x + dy * node.Direction.y + dz * node.Direction.z);
}

// The follower keeps its node while the car is near it: at most the margin
// past the next node, behind its own node or beyond its road limits.
constexpr float KeepMargin = 20.0f;  // metres

void KeepOrFindPathNode(PathFollower* f, const FixedVec& p) {
  if (!f) return;
  const TrackPath* path = f->Path;
  if (f->Node >= 0) {
    int keep = path && f->Node < path->NodeCount;
    if (keep) {
      const PathNode& own = path->Nodes[f->Node];
      const PathNode& next = path->Nodes[f->NextNode()];
      float fraction, lateral;
      path->Locate(f->Node, p, &fraction, &lateral);
      keep = Along(next, p) <= KeepMargin && -Along(own, p) <= KeepMargin &&
             lateral >= own.LeftLimit - KeepMargin && lateral <= own.RightLimit + KeepMargin;
    }
    if (!keep) f->Reset();
  }
  if (f->Node < 0) f->FindPosition(p, 1);
}

}  // namespace

void Car::EnterTrack() {
  if (!RemoteCar) return;
  RemoteCar = 0;
  Wake = 1;
  RemoteByte = 0;
  ScaleTyreAreas(Axles, 1.0f / 16.0f);
  for (int i = 0; i < WheelCount; ++i) Wheels[i].SpreadHeat();
  if (Placed) {
    PitJob = 1;
    PitState = 4;
  }
  if (HasPitLimiter()) PitLimiter = WorldSpeedLimit();
  TractionOff = StartsWithTractionOff();
  RemotePitStop = 0;
  KeepOrFindPathNode(Follower, Position);
}

void Car::LeaveTrack() {
  if (RemoteCar) return;
  RemoteCar = 1;
  ScaleTyreAreas(Axles, 16.0f);
  for (int i = 0; i < WheelCount; ++i) Wheels[i].GatherHeat();
  PitJob = 0;
  PitState = 4;
  PitLimiter = 0;
  TractionOff = StartsWithTractionOff();
  RemotePitStop = 1;
}

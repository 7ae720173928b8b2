/*
 * Keeps a car's place on the track path up to date at each step. The delayed view values and the
 * driver's head move first, so they run even without a path. The follower then moves at most one
 * node forward or back, chosen by the velocity against the node directions and the distances past
 * the current and next node. When the car lies between those two, an interpolated node gives its
 * path distance, side offset and lane.
 */
#include "race/car_progress.h"

#include <algorithm>
#include <cmath>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "race/car_path_reset.h"
#include "race/lap_data.h"
#include "race/rubber.h"
#include "race/game_session.h"
#include "race/layout_checks.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "world/layout_route.h"
#include "world/world.h"

int RaceRunning = 0;

namespace {

constexpr float HeadTurnTime = 0.15f;

float HeadTarget(int look) {
  switch (look) {
    case 4: return Pi * 0.25f;
    case 5: return Pi * 0.5f;
    case 6: return -Pi * 0.25f;
    case 7: return -Pi * 0.5f;
    default: return 0.0f;
  }
}

void TurnHead(Car& car, float dt) {
  const float target = HeadTarget(car.Inputs.Values[CarInputs::Look]);
  // Planning only on a change of target lets a turn under way finish; planning anew each step
  // would keep restarting it.
  if (target != car.HeadAngle.Target) car.HeadAngle.Plan(target, 0.0f, HeadTurnTime);
  car.HeadAngle.Advance(dt);
  car.LookAngle = car.HeadAngle.Value;
}

// The delayed view values that cameras and name tags follow: each aims
// where the car will be after the camera delay (halved in view mode 0),
// arriving with its velocity, so a jump of the car is smoothed over the delay.
void MoveViewValues(Car& car, float dt) {
  const float delay = (ViewMode == 0 ? 0.5f : 1.0f) * Config::CameraDelay;
  const float target[3] = {FixedToFloatValue(car.Position.x), FixedToFloatValue(car.Position.y),
                           FixedToFloatValue(car.Position.z) + car.CentreOfMass.z};
  const float velocity[3] = {car.Velocity.x, car.Velocity.y, car.Velocity.z};
  for (int a = 0; a < 3; ++a) {
    car.PositionSmooth[a].Plan(target[a] + delay * velocity[a], velocity[a], delay);
    car.PositionSmooth[a].Advance(dt);
  }
}

// Passing a timing node: the finish for 0, split k for k (at most three).
void CrossTimingNodes(Car& car, const TrackPath& path, int node) {
  const int checkpoints = std::min(4, CurrentWorld->GetCheckpointCount());
  for (int k = 0; k < checkpoints; ++k) {
    const int timing = k == 0 ? path.FinishNode : path.SplitNodes[k - 1];
    if (node == timing) CrossSplit(k + 1, &car, 1);
  }
}

void CountHotLapWrongWay(Car& car) {
  if (RaceRunning) {
    car.UpdateWrongWayCount();
    return;
  }
  if (!CurrentRace || !CurrentRace->HotLapMode) return;
  // The test is for equality, so the lap is invalidated as the count reaches 5 and not again at 6
  // or 7.
  if (++car.WrongWayCount == 5) CurrentRace->InvalidateHotLap(3);
}

// Splits the road into eight equal lanes from 0 at the left: with limits -4 and 4, side 1 gives
// floor(8 * 5 / 8), lane 5. The range is held before the cast, since converting an out-of-range
// float to int is undefined.
int LaneOf(float side, float left, float right) {
  if (!(right - left > 0.0f)) return 0;
  const float eighths = std::floor(8.0f * (side - left) / (right - left));
  if (!(eighths >= 0.0f)) return 0;  // also not a number
  return eighths >= 7.0f ? 7 : (int)eighths;
}

}  // namespace

PathFollower* FollowerOnPath(Car& car) {
  PathFollower* f = car.Follower;
  if (!f) return nullptr;
  const TrackPath* path = CurrentWorld ? CurrentWorld->Path : nullptr;
  if (path && (path->NodeCount <= 0 || !path->Nodes)) path = nullptr;
  if (f->Path != path || (path && f->Node >= path->NodeCount)) {
    f->Path = path;
    f->Reset();
  }
  return path ? f : nullptr;
}

void UpdateCarProgress(Car& car, float dt) {
  MoveViewValues(car, dt);
  TurnHead(car, dt);
  if (car.RemoteCar && car.StateStale == -1) return;  // no state received yet
  CheckLayoutCircles(car);
  PathFollower* f = FollowerOnPath(car);
  if (!f || f->EnsurePosition(car.Position)) return;
  const TrackPath& path = *f->Path;
  const PathNode* nodes = path.Nodes;
  const int last = path.NodeCount - 1;
  const int closed = (path.Flags & TrackPath::Closed) != 0;
  int c = f->Node, x = f->NextNode();
  // Must run again after each change of f->Node, or the distances belong to the old pair of nodes.
  auto measure = [&](float* dCur, float* dNext) {
    c = f->Node;
    x = f->NextNode();
    *dCur = DistancePastNode(nodes[c], car.Position);
    *dNext = DistancePastNode(nodes[x], car.Position);
  };
  float dCur, dNext;
  measure(&dCur, &dNext);
  const Vec3& v = car.Velocity;
  const Vec3& dx = nodes[x].Direction;
  const Vec3& dc = nodes[c].Direction;
  if (dx.x * v.x + dx.y * v.y + dx.z * v.z > 0.0f) {
    car.ClearStatusFields();
    if (dNext > 0.0f) {
      if (car.WrongWayCount > 0) --car.WrongWayCount;
      // On an open path the follower stops one short of the last node, so there is still a next
      // node to measure against.
      if (!closed && c == last - 1) {
        if (!car.RemoteCar && dNext > 20.0f) ResetCarToPath(car, nodes[last]);
      } else {
        f->Node = x;
        f->ApplyNodeDeltas(x);
        measure(&dCur, &dNext);
        if (LayoutRoute.PointCount == 0) CrossTimingNodes(car, path, f->Node);
        if (car.LaysRubber && CurrentWorld->Path == &path) UpdateRubber(&car, &CurrentWorld->Path->Nodes[f->Node]);
      }
    }
  } else if (dc.x * v.x + dc.y * v.y + dc.z * v.z < 0.0f) {
    const Matrix3& o = car.Orientation;
    const float facing = o.m[1] * dc.x + o.m[4] * dc.y + o.m[7] * dc.z;
    // Moving backward counts only while the car also faces against the path; reversing with the
    // nose forward does not.
    if (facing < 0.0f && !LayoutRoute.StartPresent)
      ++car.BackwardSteps;
    else if (car.Speed < 1.0f)
      car.ClearStatusFields();
    if (dCur < 0.0f) {
      CountHotLapWrongWay(car);
      // Backing over node c applies the same index as entering c going forward, so this comes
      // before the node steps back.
      f->ApplyNodeDeltas(c);
      if (c > 0 || closed) {
        f->Node = c > 0 ? c - 1 : last;
        measure(&dCur, &dNext);
      } else if (!car.RemoteCar && dCur < -20.0f) {
        ResetCarToPath(car, nodes[0]);
      }
    }
  }
  CheckLayoutGates(car);
  // The negated test also ends the step for a distance that is not a number; path distance, side
  // offset and lane then keep their last values.
  if (!(dCur >= 0.0f && dNext <= 0.0f)) {
    car.WrongWayCount = 0;
    return;
  }
  const float span = dCur - dNext;
  // With dCur 6 and dNext -2 the span is 8 and the fraction 0.75; a span near zero gives 0 instead
  // of a division.
  float fraction = std::fabs(span) > 0.001f ? dCur / span : 0.0f;
  if (!(fraction >= 0.0f)) fraction = 0.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  const PathNode& a = nodes[c];
  const PathNode& b = nodes[x];
  // From the finish node the distance starts at zero whatever a.Distance holds: fraction 0.75 with
  // b.Distance 8 gives 6.
  car.PathDistance = c == path.FinishNode ? fraction * b.Distance : a.Distance + (b.Distance - a.Distance) * fraction;
  PathNode& at = car.PathNodeCopy;
  at.Interpolate(a, b, fraction);
  const float side = SideOffset(at, car.Position);
  car.PathLateral = side;
  car.RoadLane = LaneOf(side, at.LeftLimit, at.RightLimit);
  if (side < at.LeftLimit - 20.0f || side > at.RightLimit + 20.0f) {
    if (!car.RemoteCar) ResetCarToPath(car, at);
    car.WrongWayCount = 0;
  }
  if (car.RafState == 2) WriteRAFFrame(&car);
}

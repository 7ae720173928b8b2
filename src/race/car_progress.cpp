#include "race/car_progress.h"

#include <algorithm>
#include <cmath>

#include "frame/constants.h"
#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "world/world.h"

namespace {

constexpr float HeadTurnTime = 0.15f;
// The drawn position of a remote car glides onto its simulated one in this
// time (s) from the last step: it aims where the car will be then, arriving
// with its velocity.
constexpr float DisplayGlideTime = 0.1f;
// Below this speed (m/s) a car is never going the wrong way.
constexpr float WrongWaySpeed = 1.0f;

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
  if (target != car.HeadAngle.Target) car.HeadAngle.Plan(target, 0.0f, HeadTurnTime);
  car.HeadAngle.Advance(dt);
  car.LookAngle = car.HeadAngle.Value;
}

void MoveDisplayPosition(Car& car, float dt) {
  if (!car.SmoothStarted) return;
  const float target[3] = {FixedToFloatValue(car.Position.x), FixedToFloatValue(car.Position.y),
                           FixedToFloatValue(car.Position.z) + car.CentreOfMass.z};
  const float velocity[3] = {car.Velocity.x, car.Velocity.y, car.Velocity.z};
  for (int a = 0; a < 3; ++a) {
    car.PositionSmooth[a].Plan(target[a] + velocity[a] * (DisplayGlideTime - dt), velocity[a], DisplayGlideTime);
    car.PositionSmooth[a].Advance(dt);
  }
}

// Moves the follower from node to node. Outside a corner a point can lie
// past the end of one segment and before the start of the next: there the
// follower keeps the node it had, so that it does not swing between the two.
// A follower far off its segment searches the whole path again.
void Follow(PathFollower& f, const FixedVec& p, float* fraction, float* lateral) {
  const TrackPath& path = *f.Path;
  path.Locate(f.Node, p, fraction, lateral);
  const int forward = *fraction >= 1.0f;
  for (int moves = 0; moves < path.NodeCount && (forward ? *fraction >= 1.0f : *fraction < 0.0f); ++moves) {
    const int from = f.Node;
    f.Node = forward ? f.NextNode() : (f.Node > 0 ? f.Node - 1 : path.NodeCount - 1);
    path.Locate(f.Node, p, fraction, lateral);
    if (forward ? *fraction < 0.0f : *fraction >= 1.0f) {
      f.Node = from;
      path.Locate(f.Node, p, fraction, lateral);
      break;
    }
  }
  const PathNode& n = path.Nodes[f.Node];
  if (*lateral < n.LeftLimit - PathFollower::Margin || *lateral > n.RightLimit + PathFollower::Margin) {
    f.FindPosition(p, 1);
    if (f.Node >= 0) path.Locate(f.Node, p, fraction, lateral);
    return;
  }
  f.Lost = 0;
}

int LaneOf(const TrackPath& path, int node, float fraction, float lateral) {
  const PathNode& a = path.Nodes[node];
  const PathNode& b = path.Nodes[node + 1 < path.NodeCount ? node + 1 : 0];
  const float t = std::clamp(fraction, 0.0f, 1.0f);
  const float left = a.LeftLimit + (b.LeftLimit - a.LeftLimit) * t;
  const float right = a.RightLimit + (b.RightLimit - a.RightLimit) * t;
  if (!(right > left)) return 3;
  const float eighths = (lateral - left) / (right - left) * 8.0f;
  if (!(eighths >= 0.0f)) return 0;
  return std::min(7, (int)eighths);
}

// Moving faster than WrongWaySpeed within 60 degrees of the path's reverse.
int GoesWrongWay(const Car& car, const PathNode& node) {
  const float speed = Length(car.Velocity);
  return speed > WrongWaySpeed && Dot(car.Velocity, node.Direction) < -0.5f * speed;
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
  MoveDisplayPosition(car, dt);
  TurnHead(car, dt);
  PathFollower* f = FollowerOnPath(car);
  car.WrongWay = 0;
  if (!f || f->EnsurePosition(car.Position)) return;
  const TrackPath* path = f->Path;
  float fraction = 0.0f, lateral = 0.0f;
  Follow(*f, car.Position, &fraction, &lateral);
  if (f->Node < 0) return;
  car.RoadLane = LaneOf(*path, f->Node, fraction, lateral);
  car.WrongWay = (uint8_t)GoesWrongWay(car, path->Nodes[f->Node]);
  if (car.WrongWay && CurrentRace && CurrentRace->HotLapMode) CurrentRace->InvalidateHotLap(3);
}

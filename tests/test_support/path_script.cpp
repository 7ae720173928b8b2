/*
 * Turns a car's place on the track path into throttle, brake and steering. DriveAlongPath installs
 * FollowPath as the drive callback of the local computer drivers, with a script as its context;
 * the callback asks AimAlongPath for the inputs and hands them to CarDrive::SetInputs. The path
 * position comes from the car's Follower, so without one the car just brakes.
 */
#include "test_support/path_script.h"

#include <cmath>
#include <cstdint>

#include "physics/car.h"
#include "race/ai_driver.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "test_support/car_drive.h"
#include "world/pit_lane_zone.h"
#include "world/world.h"

namespace {

// Whether the path point lies alongside the pit lane zone.
bool AlongPitLane(const PitLaneZone& zone, const FixedVec& p, float margin) {
  // Turns the offset from the zone's centre into distances along and across its heading, in
  // metres.
  const float dx = (float)(p.x - zone.X) / 65536.0f, dy = (float)(p.y - zone.Y) / 65536.0f;
  const float along = dx * std::cos(zone.Heading) + dy * std::sin(zone.Heading);
  const float across = -dx * std::sin(zone.Heading) + dy * std::cos(zone.Heading);
  return std::fabs(along) < zone.HalfLength + margin && std::fabs(across) < 40.0f;
}

}  // namespace

void AimAlongPath(const Car* car, const PathScript& script, uint32_t step, float* throttle, float* brake, float* steer) {
  const Race& race = *CurrentRace;
  const PathFollower* f = car->Follower;
  *throttle = 0.0f;
  *brake = 1.0f;
  *steer = 0.0f;
  // StartDelay counts as 100 steps a unit: a delay of 3 holds the brake for steps 0 to 299.
  if (step < (uint32_t)race.StartDelay * 100 || !f || !f->Path || f->Node < 0) return;
  const TrackPath& path = *f->Path;
  const int n = path.NodeCount;
  // Nodes 2 m apart give 6 nodes. Spacing of 0.5 m or less falls back to 4, and very wide spacing
  // is raised to 1 below so that the aim is never the current node.
  int ahead = path.NodeSpacing > 0.5f ? (int)std::lround(12.0f / path.NodeSpacing) : 4;
  if (ahead < 1) ahead = 1;
  const PathNode& now = path.Nodes[f->Node];
  const PathNode& aim = path.Nodes[(f->Node + ahead) % n];
  // Four times as far as the aim, about 48 m, to leave room for slowing down. The index wraps
  // round the closed path.
  const PathNode& bend = path.Nodes[(f->Node + 4 * ahead) % n];
  const int inPitLane = script.Speeder && car->LapsDone == 0 && script.Zone && AlongPitLane(*script.Zone, aim.Position, 15.0f);
  const float side = inPitLane ? -12.0f : 0.0f;  // the pit lane runs left of the road
  // (Direction.y, -Direction.x) points right of the path, so -12 shifts left: heading +y, the aim
  // moves 12 m towards -x.
  const float tx = (float)(aim.Position.x - car->Position.x) / 65536.0f + aim.Direction.y * side;
  const float ty = (float)(aim.Position.y - car->Position.y) / 65536.0f - aim.Direction.x * side;
  const float fx = car->Orientation.m[1], fy = car->Orientation.m[4];
  const float length = std::hypot(tx, ty);
  // The sine of the angle to the aim, positive when it lies left, which matches the sign of steer.
  // With the factor 2.5, full lock comes at 0.4, about 24 degrees.
  const float cross = length > 0.0f ? (fx * ty - fy * tx) / length : 0.0f;
  *steer = std::fmax(-1.0f, std::fmin(1.0f, 2.5f * cross));
  // The cosine of the turn between here and the bend point; above 0.96, a turn under about 16
  // degrees, counts as straight.
  const float straight = now.Direction.x * bend.Direction.x + now.Direction.y * bend.Direction.y;
  const float target = inPitLane ? script.SpeedingSpeed : straight > 0.96f ? script.StraightSpeed : script.BendSpeed;
  // Throttle is full from about 3.3 m/s too slow. Up to 1 m/s too fast the car coasts, which keeps
  // it from switching between pedals.
  const float error = target - car->Speed;
  *throttle = error > 0.0f ? std::fmin(1.0f, 0.3f * error) : 0.0f;
  *brake = error < -1.0f ? 0.5f : 0.0f;
}

namespace {

void FollowPath(AIDriver* driver, Car* car, uint32_t step) {
  float throttle, brake, steer;
  AimAlongPath(car, *static_cast<const PathScript*>(driver->Context), step, &throttle, &brake, &steer);
  CarDrive::SetInputs(*car, throttle, brake, steer);
}

}  // namespace

const PitLaneZone* FindPitZone(const World& world) {
  for (int i = 0; i < world.PitZoneCount && i < World::MaxPitZones; ++i)
    if (world.PitZones[i]) return world.PitZones[i];
  return nullptr;
}

void DriveAlongPath(Race& race, PathScript* scripts) {
  for (int i = 0; i < race.SlotCount; ++i) {
    AIDriver* driver = race.Slots[i].Driver;
    if (!driver || race.Slots[i].Info.Kind != PlayerInfo::LocalAI) continue;
    driver->Drive = FollowPath;
    // Indexed by slot, not by driver: a computer driver in slot 2 takes scripts[2] even if slot 1
    // is skipped. The array must outlive the driving, since only its address is kept.
    driver->Context = &scripts[i];
  }
}

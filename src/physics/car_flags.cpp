// The blue flag (a faster car about to lap this one) and the yellow flag
// (this car is a hazard on the road), counted every 32 steps and reported to
// the host when a count passes its mark.
#include "physics/car.h"
#include "physics/car_race_packets.h"
#include "physics/vec3_ops.h"
#include "race/race.h"
#include "world/world.h"

namespace {

// The car's place across the road at its path node.
struct RoadPlace {
  int Node;
  float Lateral;
  int OnRoad;
};

RoadPlace PlaceOf(const Car& car, const TrackPath& path) {
  RoadPlace p{car.Follower ? car.Follower->Node : -1, 0.0f, 0};
  if (p.Node < 0 || p.Node >= path.NodeCount) return RoadPlace{-1, 0.0f, 0};
  float fraction;
  path.Locate(p.Node, car.Position, &fraction, &p.Lateral);
  const PathNode& n = path.Nodes[p.Node];
  p.OnRoad = p.Lateral >= n.LeftLimit && p.Lateral <= n.RightLimit;
  return p;
}

int InPitZone(const Car& car) { return CurrentWorld->FindPitLaneZone(car.Position.x, car.Position.y) != nullptr; }

// Whether another car on the road and not slow is 1..most path nodes behind.
int FastCarBehind(const Car& other, const TrackPath& path, int myNode, int most) {
  const RoadPlace o = PlaceOf(other, path);
  if (o.Node < 0 || !o.OnRoad || !(other.Speed > other.GetSlowSpeed())) return 0;
  const int behind = ((myNode - o.Node) % path.NodeCount + path.NodeCount) % path.NodeCount;
  return behind >= 1 && behind <= most;
}

int BlueFlagCar(const Car& car, const Race& race, const TrackPath& path, int myNode) {
  if (race.SessionState == 2) {
    if (car.LapsDone != 0) return 0;
    for (int i = 0; i < race.SlotCount && i < Race::MaxSlots; ++i) {
      const Car* other = CarInSlot(race, i);
      if (other && other != &car && other->LapsDone > 0 && FastCarBehind(*other, path, myNode, 12)) return 1;
    }
    return 0;
  }
  for (int i = 0; i < race.OrderCount && i < Race::MaxSlots; ++i) {
    const int s = race.Order[i];
    if (s < 0 || s >= race.SlotCount) continue;
    const Car* other = CarInSlot(race, s);
    if (other && other != &car && other->LapsDone > car.LapsDone && !other->Finished &&
        FastCarBehind(*other, path, myNode, 8))
      return 1;
  }
  return 0;
}

// Whether the car stands in the way: on the road, or coming back onto it
// within about 3 s, and turned across the road or slow along it.
int IsHazard(const Car& car, const TrackPath& path, const RoadPlace& place) {
  const PathNode& n = path.Nodes[place.Node];
  const Vec3 along{n.Direction.x, n.Direction.y, 0.0f};
  const Vec3 right{n.Direction.y, -n.Direction.x, 0.0f};
  if (!place.OnRoad) {
    if (car.Stopped) return 0;
    const float sideways = Dot(car.Velocity, right);
    const float sidewaysAcceleration = car.Mass > 0.0f ? Dot(car.SmoothForce, right) / car.Mass : 0.0f;
    const float coming = place.Lateral + 3.0f * (sideways + 1.5f * sidewaysAcceleration);
    if (!(coming >= n.LeftLimit && coming <= n.RightLimit)) return 0;
  }
  const Vec3 heading{car.Orientation.m[1], car.Orientation.m[4], car.Orientation.m[7]};
  return Dot(heading, along) < 0.5f || Dot(car.Velocity, along) < car.GetSlowSpeed();
}

// Counts towards top while the condition holds, else towards 0; a packet
// when the count reaches `on` rising or `off` falling.
void CountFlag(uint8_t& count, uint8_t& bits, int holds, int top, int on, int off, int id, int flag, int send) {
  if (holds) {
    if (count >= top) return;
    if (++count != on) return;
  } else {
    if (count == 0) return;
    if (--count != off) return;
  }
  bits = (uint8_t)(holds ? bits | flag : bits & ~flag);
  QueueShortPacket(70, id, holds ? 1 : 0, flag);
  if (send) SendGameBlock(0);
}

}  // namespace

void Car::StepFlags() {
  const Race* race = CurrentRace;
  const World* world = CurrentWorld;
  if (RemoteCar || !race || !world || !world->Path || world->Path->NodeCount <= 0) return;
  // Both flags look every 32 steps, at offsets 0 and 16.
  if (StepCount & 15) return;
  RacePlayer* slot = FindRaceSlot();
  if (!slot) return;
  const TrackPath& path = *world->Path;
  // 1. Blue: the car's own state decides with the cars behind it.
  if ((StepCount & 31) == 0 && NoPendingVoteAction() && race->StartDelaysOn) {
    const RoadPlace place = PlaceOf(*this, path);
    const int holds = place.Node >= 0 && place.OnRoad && !InPitZone(*this) && Speed > GetSlowSpeed() &&
                      BlueFlagCar(*this, *race, path, place.Node);
    CountFlag(BlueCount, FlagBits, holds, 7, 5, 2, slot->Info.PlayerId, 1, 1);
  }
  // 2. Yellow.
  const int32_t start = (race->StartDelaysOn ? race->StartDelay * 100 : 0) + 1200;
  if ((StepCount & 31) == 16 && StepCount > start && NoPendingVoteAction()) {
    const RoadPlace place = PlaceOf(*this, path);
    const int holds = place.Node >= 0 && !InPitZone(*this) && IsHazard(*this, path, place);
    CountFlag(YellowCount, FlagBits, holds, 4, 3, 1, slot->Info.PlayerId, 2, 0);
  }
}

// A whole race through the real session on a generated venue: three cars
// driven by a script that follows the track path start on the grid, wait
// for the lights, lap the circuit with their splits timed, and finish in
// order; one speeds through the pit lane, and its penalty reaches the
// results through the game packets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "physics/car.h"
#include "race/game_session.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "test_support/session_screen.h"
#include "ui/message_lines.h"
#include "world/pit_lane_zone.h"
#include "world/venue_fixture.h"
#include "world/world.h"

namespace {

World* Venue = nullptr;

// How a scripted car drives: its speed on the straights and whether it
// runs through the pit lane (at SpeedingSpeed) on its first lap.
struct PathScript {
  float StraightSpeed;
  int Speeder;
  float SpeedingSpeed;
  const PitLaneZone* Zone;
};

const PitLaneZone* FindPitZone(const World& world) {
  for (int i = 0; i < world.PitZoneCount; ++i)
    if (world.PitZones[i]) return world.PitZones[i];
  return nullptr;
}

// Whether the path point lies alongside the pit lane zone.
bool AlongPitLane(const PitLaneZone& zone, const FixedVec& p, float margin) {
  const float dx = (float)(p.x - zone.X) / 65536.0f, dy = (float)(p.y - zone.Y) / 65536.0f;
  const float along = dx * std::cos(zone.Heading) + dy * std::sin(zone.Heading);
  const float across = -dx * std::sin(zone.Heading) + dy * std::cos(zone.Heading);
  return std::fabs(along) < zone.HalfLength + margin && std::fabs(across) < 40.0f;
}

// Steers at a point 12 m ahead on the path (aside in the pit lane), holds a
// speed for the bend ahead, and stands on the brake until the green light.
void FollowPath(AIDriver* driver, Car* car, uint32_t step) {
  const PathScript& script = *static_cast<const PathScript*>(driver->Context);
  const Race& race = *CurrentRace;
  const PathFollower* f = car->Follower;
  if (step < (uint32_t)race.StartDelay * 100 || !f || !f->Path || f->Node < 0) {
    CarDrive::SetInputs(*car, 0.0f, 1.0f, 0.0f);
    return;
  }
  const TrackPath& path = *f->Path;
  const int n = path.NodeCount;
  const int spacing = path.NodeSpacing > 0.5f ? (int)std::lround(12.0f / path.NodeSpacing) : 4;
  const PathNode& now = path.Nodes[f->Node];
  const PathNode& aim = path.Nodes[(f->Node + (spacing < 1 ? 1 : spacing)) % n];
  const PathNode& bend = path.Nodes[(f->Node + 4 * (spacing < 1 ? 1 : spacing)) % n];
  float side = 0.0f;
  const int inPitLane = script.Speeder && car->LapsDone == 0 && script.Zone && AlongPitLane(*script.Zone, aim.Position, 15.0f);
  if (inPitLane) side = -12.0f;  // the pit lane runs left of the road
  const float tx = (float)(aim.Position.x - car->Position.x) / 65536.0f + aim.Direction.y * side;
  const float ty = (float)(aim.Position.y - car->Position.y) / 65536.0f - aim.Direction.x * side;
  const float fx = car->Orientation.m[1], fy = car->Orientation.m[4];
  const float length = std::hypot(tx, ty);
  const float cross = length > 0.0f ? (fx * ty - fy * tx) / length : 0.0f;
  const float steer = std::fmax(-1.0f, std::fmin(1.0f, 2.5f * cross));
  const float straight = now.Direction.x * bend.Direction.x + now.Direction.y * bend.Direction.y;
  float target = straight > 0.96f ? script.StraightSpeed : 13.0f;
  if (inPitLane) target = script.SpeedingSpeed;
  const float error = target - car->Speed;
  CarDrive::SetInputs(*car, error > 0.0f ? std::fmin(1.0f, 0.3f * error) : 0.0f, error < -1.0f ? 0.5f : 0.0f, steer);
}

void PrepareVenueRace(Race& race) {
  CurrentWorld = Venue;
  race.RaceLength = 2;
}

std::vector<std::string> ShownTexts() {
  std::vector<std::string> texts;
  for (const MessageLine& m : ShownMessages)
    if (m.Text[0]) texts.emplace_back(m.Text);
  return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

TEST(RaceEndToEnd, ThreeCarsLapTheVenueAndFinishInOrder) {
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(world);
  ASSERT_NE(world->Path, nullptr);
  Venue = world.get();
  const PitLaneZone* zone = FindPitZone(*world);
  ASSERT_NE(zone, nullptr);
  {
    SessionScreen screen(3, 0, -1, 0, 0, PrepareVenueRace);
    Race& race = *screen.Record;
    ASSERT_NE(screen.Session, nullptr);
    EXPECT_EQ(race.StartDelay, 7) << "3 players: 3 / 2 + 6 s";
    // Slot 0 starts at the front and would win; it speeds through the pit lane.
    PathScript scripts[3] = {{20.0f, 1, 25.0f, zone}, {20.0f, 0, 0.0f, zone}, {20.0f, 0, 0.0f, zone}};
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(screen.CarAt(i), nullptr);
      EXPECT_GE(screen.CarAt(i)->Follower->Node, 0) << "placed on the path";
      race.Slots[i].Driver->Drive = FollowPath;
      race.Slots[i].Driver->Context = &scripts[i];
    }
    screen.RunToStep(race.StartDelay * 100 - 50, {16});
    for (int i = 0; i < 3; ++i) EXPECT_LT(screen.CarAt(i)->Speed, 0.5f) << "waiting at the red lights";
    EXPECT_NE(CurrentWorld->LightState, 4);
    screen.RunToStep(race.StartDelay * 100 + 200, {16});
    EXPECT_EQ(CurrentWorld->LightState, 4) << "green";
    EXPECT_EQ(RaceRunning, 1);
    // The race: until every car has finished and the results are confirmed.
    int orderChecked = 0;
    for (uint32_t step = screen.Step() / 128 * 128; TheSession && step < 40000; step += 128) {
      screen.RunToStep(step + 128, {16});
      if (race.StepCounter % 128 == 0 && race.ResultCount == 0 && race.OrderCount == 3) {
        // Most laps lead; on a lap the car farther round the path.
        const Car* a = screen.CarAt(race.Order[0]);
        const Car* b = screen.CarAt(race.Order[2]);
        EXPECT_GE(a->LapsDone, b->LapsDone);
        ++orderChecked;
      }
      if (race.ResultCount == 3 && !race.ResultsPending) break;
    }
    EXPECT_GT(orderChecked, 10) << "the order is rebuilt every 128 steps";
    ASSERT_EQ(race.ResultCount, 3);
    const std::vector<std::string> shown = ShownTexts();
    // Laps and splits timed in hundredths from the green light.
    for (int i = 0; i < 3; ++i) {
      const Car* car = screen.CarAt(i);
      EXPECT_EQ(car->Finished, 1);
      EXPECT_EQ(car->LapsDone, 2);
      EXPECT_GT(car->BestLap, 3000) << i;
      EXPECT_LT(car->SplitTimes[0], car->SplitTimes[1]);
      EXPECT_LT(car->SplitTimes[1], car->SplitTimes[3]);
    }
    // The speeder's penalty came as packet 66 and added 30 s: behind the others.
    EXPECT_EQ(screen.CarAt(0)->PenaltyDue, 5);
    EXPECT_STREQ(race.Results[2].Name, "Car0");
    EXPECT_EQ(race.Results[2].ResultFlags & ~(RaceResult::Confirmed | RaceResult::Announced), RaceResult::Added30);
    EXPECT_EQ(race.Results[2].Time, screen.CarAt(0)->TotalTime + 3000);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(race.Results[i].Laps, 2);
      EXPECT_NE(race.Results[i].ResultFlags & RaceResult::Confirmed, 0);
      if (i) EXPECT_LE(race.Results[i - 1].Time, race.Results[i].Time);
    }
    for (int i = 0; i < 3; ++i)
      std::printf("%d. %s %d laps %.2f s, best %.2f s, flags %d\n", i + 1, race.Results[i].Name, race.Results[i].Laps,
                  race.Results[i].Time / 100.0, race.Results[i].BestLap / 100.0, race.Results[i].ResultFlags);
    const std::string winner = race.Results[0].Name;
    EXPECT_TRUE(Has(shown, winner + "^8 won the race")) << "announced";
    EXPECT_TRUE(Has(shown, std::string(race.Results[1].Name) + "^8 finished 2nd") ||
                Has(shown, std::string(race.Results[1].Name) + "^8's final position is 2nd"));
    EXPECT_EQ(RaceRunning, 0) << "the first finish ends the running phase";
  }
  CurrentWorld = nullptr;
  Venue = nullptr;
}

}  // namespace

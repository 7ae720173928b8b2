/*
 * Starts whole sessions through SessionScreen and checks the state that a start, a join or a car
 * change leaves behind. The setup function handed to SessionScreen adjusts the race before it
 * starts; later calls to StartRace repeat the start, with a third argument of 1 for a join and the
 * steps already run as the fourth. Session, world, view and configuration are reached through
 * globals, so tests that replace them put them back or clear them before their local objects
 * disappear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "race/game_session.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "test_support/session_screen.h"
#include "world/venue_fixture.h"
#include "world/world.h"

namespace {

void LapRace(Race& race) { race.RaceLength = 3; }

TEST(RaceStart, TheLightsWaitHalfThePlayersPlusSixSeconds) {
  // Half the players is rounded down: 7 / 2 + 6 = 9. The last row shows that a lesson with two
  // players still follows the formula.
  const struct {
    int cars, lesson, delay;
  } cases[] = {{1, 0, 6}, {7, 0, 9}, {12, 0, 12}, {2, 1, 7}};
  for (const auto& c : cases) {
    LessonState = c.lesson;
    SessionScreen rig(c.cars, 0, -1, 0, 0, LapRace);
    ASSERT_NE(rig.Session, nullptr) << c.cars;
    EXPECT_EQ(rig.Record->StartDelay, c.delay) << c.cars;
    // A lap race starts at the first red: the lights count the delay down.
    EXPECT_EQ(CurrentWorld->LightState, 0) << c.cars;
    EXPECT_EQ(CurrentWorld->LightRaceLength, 3) << c.cars;
  }
  // A lesson of one player keeps the delay it set; a join keeps the host's.
  LessonState = 1;
  {
    SessionScreen rig(1, 0, -1, 0, 0, [](Race& race) {
      race.RaceLength = 3;
      race.StartDelay = 2;
    });
    EXPECT_EQ(rig.Record->StartDelay, 2);
    // One player would give 6 by the formula, so an 11 that survives the call proves that joining
    // does not compute the delay again.
    rig.Record->StartDelay = 11;
    StartRace(rig.Session, 0, 1, 500);
    EXPECT_EQ(rig.Record->StartDelay, 11);
  }
  LessonState = 0;
  {
    // The 40 is overwritten by 5 / 2 + 6 = 8, since outside a lesson a value set beforehand does
    // not count.
    SessionScreen rig(5, 0, -1, 0, 0, [](Race& race) { race.StartDelay = 40; });
    EXPECT_EQ(rig.Record->StartDelay, 8);
    EXPECT_EQ(CurrentWorld->LightState, 4) << "practice: green at once";
    rig.Record->StartDelay = 13;
    StartRace(rig.Session, 0, 1, 500);
    EXPECT_EQ(rig.Record->StartDelay, 13) << "joining";
  }
}

TEST(RaceStart, ThePathStartCountsBackFromTheFinishRoundThePath) {
  SessionScreen rig(1);
  PathNode nodes[25];
  TrackPath path;
  for (int i = 0; i < 25; ++i) {
    nodes[i].Position = FixedVec{0, FloatToFixed(10.0f * (float)i), 0};
    nodes[i].Direction = Vec3{0.0f, 1.0f, 0.0f};
    nodes[i].LeftOuter = -6.0f;
    nodes[i].RightOuter = 10.0f;  // a quarter of the sum: 1 m right
  }
  // One node points along negative x, so the sideways offset and the heading are also tested where
  // the path does not run along y.
  nodes[3].Direction = Vec3{-1.0f, 0.0f, 0.0f};
  path.Nodes = nodes;
  path.NodeCount = 25;
  path.Flags = TrackPath::Closed;
  TrackPath* saved = CurrentWorld->Path;
  CurrentWorld->Path = &path;
  const struct {
    // Each grid place lies ten nodes further back, wrapped at 25: from finish 8, place 7 gives 8 -
    // 70 + 75 = 13. Without a finish node the count starts at node 0, so place 1 gives 15.
    int finish, grid, node;
  } cases[] = {{-1, 0, 0}, {-1, 1, 15}, {8, 0, 8}, {8, 1, 23}, {8, 3, 3}, {8, 7, 13}};
  for (const auto& c : cases) {
    path.FinishNode = c.finish;
    FixedVec point;
    float heading;
    ASSERT_EQ(GetPathStart(&point, &heading, c.grid), 1);
    const Vec3& d = nodes[c.node].Direction;
    // The start lies 1 m to the right of the node, and right of direction (x, y) is (y, -x). At
    // node 3 that gives y = 30 + 1 = 31.
    EXPECT_NEAR(FixedToFloatValue(point.y), 10.0f * (float)c.node - d.x, 1e-4f) << c.grid;
    EXPECT_NEAR(FixedToFloatValue(point.x), d.y, 1e-4f) << c.grid;
    EXPECT_NEAR(heading, std::atan2(-d.x, d.y), 1e-6f) << c.grid;
  }
  CurrentWorld->Path = nullptr;
  FixedVec point;
  float heading;
  EXPECT_EQ(GetPathStart(&point, &heading, 0), 0);
  // The test path is a local object, so the session's own path must be back before the rig is torn
  // down.
  CurrentWorld->Path = saved;
}

// The viewed car is the first local human's, else a remote human's, else
// the first computer driver's.
TEST(RaceStart, TheViewedCarIsChosenByKind) {
  SessionScreen rig(4);
  Race& race = *rig.Record;
  // With no local human there is no local car, although some car is still viewed. When all four
  // are remote computer drivers, the view falls back to slot 0.
  const struct {
    uint8_t kinds[4];
    int viewed, local;
  } cases[] = {
      {{PlayerInfo::LocalAI, PlayerInfo::RemoteAI, PlayerInfo::LocalHuman, PlayerInfo::LocalHuman}, 2, 2},
      {{PlayerInfo::RemoteAI, PlayerInfo::LocalAI, PlayerInfo::RemoteHuman, PlayerInfo::LocalAI}, 2, -1},
      {{PlayerInfo::RemoteAI, PlayerInfo::LocalAI, PlayerInfo::RemoteAI, PlayerInfo::LocalAI}, 1, -1},
      {{PlayerInfo::RemoteAI, PlayerInfo::RemoteAI, PlayerInfo::RemoteAI, PlayerInfo::RemoteAI}, 0, -1},
  };
  uint8_t saved[4];
  for (int i = 0; i < 4; ++i) saved[i] = race.Slots[i].Info.Kind;
  for (const auto& c : cases) {
    for (int i = 0; i < 4; ++i) race.Slots[i].Info.Kind = c.kinds[i];
    StartRace(rig.Session, 0, 0, 0);
    EXPECT_EQ(rig.Session->ViewedCar, rig.CarAt(c.viewed)) << c.viewed;
    EXPECT_EQ(rig.Session->LocalCar, c.local < 0 ? nullptr : rig.CarAt(c.local)) << c.viewed;
  }
  for (int i = 0; i < 4; ++i) race.Slots[i].Info.Kind = saved[i];
  // Started once more with the original kinds, so the session's car pointers agree with the slots
  // again.
  StartRace(rig.Session, 0, 0, 0);
}

// A start numbers the grid by slot; a join keeps the numbers and takes the
// step counter the race has run.
TEST(RaceStart, GridNumbersAndTheJoinOffset) {
  SessionScreen rig(3, 0, -1, 0, 0, LapRace);
  Race& race = *rig.Record;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(race.Slots[i].GridNumber, i);
  // Numbers that differ from the slot indices, so that a join which renumbered the grid would be
  // noticed.
  race.Slots[0].GridNumber = 5;
  race.Slots[2].GridNumber = 1;
  StartRace(rig.Session, 0, 1, 700);
  EXPECT_EQ(race.StepCounter, 700u);
  EXPECT_EQ(race.Slots[0].GridNumber, 5);
  EXPECT_EQ(race.Slots[2].GridNumber, 1);
  EXPECT_EQ(rig.CarAt(0)->StepCount, 700);
  FixedVec place;
  float heading;
  CurrentWorld->GetStartPosition(&place, &heading, 5);
  // A start position at the origin is taken as none given, and the placement checks are then
  // skipped.
  if (place.x || place.y) {
    EXPECT_EQ(race.StartPositions[5][0], place.x);
    EXPECT_NEAR(FixedToFloatValue(rig.CarAt(0)->Position.y), FixedToFloatValue(place.y), 0.5f) << "at its own number's place";
  }
  StartRace(rig.Session, 0, 0, 0);
  EXPECT_EQ(race.StepCounter, 0u);
  EXPECT_EQ(race.Slots[0].GridNumber, 0) << "a new start renumbers";
}

TEST(RaceStart, TheLowestFreeGridNumber) {
  Race race;
  race.SlotCount = 24;
  // Slots 0 to 22 hold their own index and slot 23 holds none, which leaves 23 as the one free
  // number. The second argument names a slot to leave out of the search, with -1 for none.
  for (int i = 0; i < 24; ++i) race.Slots[i].GridNumber = i < 23 ? i : -1;
  EXPECT_EQ(NextFreeGridNumber(race, 23), 23);
  race.Slots[23].GridNumber = 23;
  EXPECT_EQ(NextFreeGridNumber(race, -1), -1) << "all 24 taken";
  EXPECT_EQ(NextFreeGridNumber(race, 7), 7) << "the slot's own number does not count";
  // A number beyond the 24 places occupies none of them, so the 4 this slot gave up is free again.
  race.Slots[4].GridNumber = 30;
  EXPECT_EQ(NextFreeGridNumber(race, -1), 4);
}

// A player who joins the running race gets a car, the lowest free number
// and a place in the physics step; leaving frees the car and the view.
TEST(RaceStart, AddingAndRemovingACarInTheRunningRace) {
  SessionScreen rig(2, 1, -1, 0, 0, LapRace);
  Race& race = *rig.Record;
  rig.Frame(500);
  // The two numbers are swapped, and the newcomer must get 2 because 0 and 1 are both in use.
  race.Slots[0].GridNumber = 1;
  race.Slots[1].GridNumber = 0;
  PlayerInfo p{};
  snprintf(p.Name, sizeof p.Name, "Late");
  p.Kind = PlayerInfo::LocalHuman;
  RacePlayer* slot = race.AddPlayer(p);
  ASSERT_NE(slot, nullptr);
  // The new slot needs a car to load, so it borrows the choice of slot 0.
  snprintf(slot->Choice.CarName, sizeof slot->Choice.CarName, "%s", race.Slots[0].Choice.CarName);
  ASSERT_EQ(AddCarToRunningRace(2), 1);
  Car* late = rig.CarAt(2);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(race.Slots[2].GridNumber, 2);
  EXPECT_EQ(rig.Session->Physics.Count, 3);
  EXPECT_EQ(rig.Session->LocalCar, late);
  EXPECT_EQ(rig.Session->ViewedCar, late);
  // The late car takes over the race's step count instead of starting from zero.
  EXPECT_EQ(late->StepCount, (int32_t)race.StepCounter);
  RemoveCarFromGame(2);
  EXPECT_EQ(race.Slots[2].Car, nullptr);
  EXPECT_EQ(rig.Session->Physics.Count, 2);
  EXPECT_EQ(rig.Session->LocalCar, nullptr);
  EXPECT_NE(rig.Session->ViewedCar, late) << "another car is viewed";
  rig.Frame(100);
  EXPECT_NE(TheSession, nullptr) << "the race goes on";
}

// The setup functions below are plain functions without captures, so the venue reaches them
// through this pointer. It must be set before a SessionScreen is built with them.
World* Venue = nullptr;

void QualifyOnVenue(Race& race) {
  CurrentWorld = Venue;
  race.SessionState = 2;
  race.QualifyingLength = 10;
}

void RaceOnVenue(Race& race) {
  CurrentWorld = Venue;
  race.RaceLength = 3;
}

// Online qualifying on a venue with a pit lane: every car starts in its pit
// box, the handbrake on; a race starts them on the grid.
TEST(RaceStart, OnlineQualifyingStartsInThePits) {
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(world);
  // The pit positions used below need a venue that has them.
  ASSERT_GT(world->PitCount, 0);
  Venue = world.get();
  for (int qualifying : {1, 0}) {
    SessionScreen rig(3, 1, -1, 0, 0, qualifying ? QualifyOnVenue : RaceOnVenue);
    for (int i = 0; i < 3; ++i) {
      const Car* car = rig.CarAt(i);
      ASSERT_NE(car, nullptr);
      FixedVec place;
      float heading;
      if (qualifying) Venue->GetPitPosition(&place, &heading, i);
      else Venue->GetStartPosition(&place, &heading, i);
      EXPECT_NEAR(FixedToFloatValue(car->Position.x), FixedToFloatValue(place.x), 1.0f) << qualifying << " " << i;
      EXPECT_NEAR(FixedToFloatValue(car->Position.y), FixedToFloatValue(place.y), 1.0f) << qualifying << " " << i;
      EXPECT_EQ(car->Handbrake, qualifying ? 1.0f : 0.0f);
      EXPECT_EQ(car->StartedOnGrid, qualifying ? 0 : 1);
      EXPECT_GE(car->Follower->Node, 0) << "its follower placed on the path";
    }
  }
  // The unique_ptr frees the world at the end of the test, so neither global may go on pointing at
  // it.
  CurrentWorld = nullptr;
  Venue = nullptr;
}

TEST(RaceStart, PathModeLocalCarAndSpectating) {
  SessionScreen rig(2);
  Race& race = *rig.Record;
  race.Slots[0].Info.Kind = PlayerInfo::LocalHuman;
  const int saved = Config::UpdatePath, savedView = Config::DriverPosView;
  const struct {
    // Setting 0 updates the path for nobody, 1 for both drivers and 2 for the human alone.
    int setting, human, computer;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 0}};
  for (const auto& c : cases) {
    Config::UpdatePath = c.setting;
    UpdateCarPathMode(0);
    UpdateCarPathMode(1);
    EXPECT_EQ(rig.CarAt(0)->UpdatesPath, c.human) << c.setting;
    EXPECT_EQ(rig.CarAt(1)->UpdatesPath, c.computer) << c.setting;
  }
  Config::UpdatePath = saved;
  for (int eye : {0, 1}) {
    Config::DriverPosView = eye;
    SetLocalCar(1);
    EXPECT_EQ(rig.Session->LocalCar, rig.CarAt(1));
    EXPECT_EQ(rig.Session->ViewedCar, rig.CarAt(1));
    // Taking a local car also chooses the view, mode 4 with DriverPosView on and mode 3 with it
    // off.
    EXPECT_EQ(ViewMode, eye ? 4 : 3);
  }
  Config::DriverPosView = savedView;
  // Spectating gives up the local car and switches to view mode 2.
  SpectateLocalCar();
  EXPECT_EQ(rig.Session->LocalCar, nullptr);
  EXPECT_EQ(ViewMode, 2);
}

}  // namespace

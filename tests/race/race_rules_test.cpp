/*
 * Checks the rules applied while a race runs: decoding its length, ending it, counting laps at
 * splits, judging wheels off the path and taking penalties from packets. RaceRig publishes its
 * race and world through CurrentRace and CurrentWorld, so functions that receive no race, such as
 * IsFinishLap, are steered by setting the rig's fields. Some settings, such as HostRaceLength and
 * ShowSplits, are globals that outlive a test, so tests that change them set them again
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "net/game_blocks.h"
#include "net/join_request.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "race/race.h"
#include "race/race_length.h"
#include "world/world.h"

namespace {

struct RaceRig {
  Race race;
  World world;
  Car cars[3];
  RaceRig() {
    race.SlotCount = 3;
    for (int i = 0; i < 3; ++i) {
      race.Slots[i].Car = &cars[i];
      snprintf(race.Slots[i].Info.Name, sizeof race.Slots[i].Info.Name, "Driver %d", i);
    }
    CurrentRace = &race;
    CurrentWorld = &world;
  }
  // The cars are destroyed before the race that points at them, so the slots are emptied first.
  ~RaceRig() {
    for (auto& s : race.Slots) s.Car = nullptr;
    CurrentRace = nullptr;
    CurrentWorld = nullptr;
  }
};

TEST(RaceRules, TheLengthCodingGivesLapsHoursAndTexts) {
  Race race;
  // Codes to 100 are laps one for one, then each step adds ten: 150 gives 100 + 50 * 10 = 600.
  // From 191 to 238 they are hours, code minus 190. Higher codes read as practice but still report
  // a lap count of 1, unlike code 0.
  const struct {
    int code, laps, hours, lapCount;
    const char* text;
  } table[] = {{0, 0, 0, 0, "practice"},         {1, 1, 0, 1, "race 1 lap"},        {100, 100, 0, 100, "race 100 laps"},
               {101, 110, 0, 110, "race 110 laps"}, {150, 600, 0, 600, "race 600 laps"}, {190, 1000, 0, 1000, "race 1000 laps"},
               {191, 0, 1, 1, "race 1 hour"},      {238, 0, 48, 1, "race 48 hours"},   {239, 0, 0, 1, "practice"},
               {255, 0, 0, 1, "practice"}};
  for (const auto& row : table) {
    race.RaceLength = (uint8_t)row.code;
    EXPECT_EQ(GetRaceLaps(row.code), row.laps) << row.code;
    EXPECT_EQ(GetRaceHours(row.code), row.hours) << row.code;
    EXPECT_EQ(race.GetLapCount(), row.lapCount) << row.code;
    char text[32];
    FormatRaceLengthText(text, sizeof text, row.code);
    EXPECT_STREQ(text, row.text) << row.code;
  }
  char text[32];
  const char* qualify[] = {"no qualify", "qual 1 min", "qual 20 mins"};
  const int minutes[] = {0, 1, 20};
  for (int i = 0; i < 3; ++i) {
    FormatQualifyText(text, sizeof text, minutes[i]);
    EXPECT_STREQ(text, qualify[i]);
  }
  EXPECT_STREQ(FormatWindText(0), "no wind");
  EXPECT_STREQ(FormatWindText(1), "low wind");
  EXPECT_STREQ(FormatWindText(2), "high wind");
  HostRaceLength = 150;
  EXPECT_EQ(GetSettingLaps(), 600);
  HostRaceLength = 193;
  EXPECT_EQ(GetSettingHours(), 3);
  HostRaceLength = 5;
}

TEST(RaceRules, TimedRaceEndsForTheLeaderOnceTheTimeIsUp) {
  RaceRig rig;
  // Times are in hundredths, so two hours are 7200 * 100 = 720000.
  rig.race.RaceLength = 192;  // two hours
  rig.cars[1].LapsDone = 10;
  EXPECT_EQ(IsFinishLap(9, 720000, &rig.cars[0]), 0) << "another car has more laps";
  EXPECT_EQ(IsFinishLap(10, 720000, &rig.cars[0]), 1) << "another car has as many: this one ends it";
  EXPECT_EQ(IsFinishLap(11, 719999, &rig.cars[0]), 0) << "time not up";
  EXPECT_EQ(IsFinishLap(11, 720000, &rig.cars[0]), 1);
  rig.cars[1].Finished = 1;
  EXPECT_EQ(IsFinishLap(9, 720000, &rig.cars[0]), 1) << "finished cars do not count";
  rig.race.RaceLength = 240;  // beyond the coding: no race to finish
  EXPECT_EQ(IsFinishLap(11, 720000, &rig.cars[0]), 0);
  // In a lap race the lap number alone decides; the time passed is 0 and does not matter.
  rig.race.RaceLength = 12;
  EXPECT_EQ(IsFinishLap(11, 0, &rig.cars[0]), 0);
  EXPECT_EQ(IsFinishLap(12, 0, &rig.cars[0]), 1);
}

TEST(RaceRules, CrossSplitCountsRemoteLapsAndStartsTheSplitDisplay) {
  RaceRig rig;
  rig.world.CheckpointCount = 2;
  Car& remote = rig.cars[1];
  remote.RemoteCar = 1;
  remote.TimingState = 3;
  CrossSplit(1, &remote, 0);
  EXPECT_EQ(remote.LapsDone, 0);
  CrossSplit(2, &remote, 1);
  EXPECT_EQ(remote.LapsDone, 0);
  // For the remote car a lap is added by split 1 with a third argument of 1; the two calls before
  // vary one of these and add nothing.
  CrossSplit(1, &remote, 1);
  EXPECT_EQ(remote.LapsDone, 1);
  EXPECT_EQ(remote.TimingState, 3) << "a remote car's timing is its own";

  Car& local = rig.cars[0];
  rig.race.RaceLength = 5;
  local.StartRaceTiming();
  CrossSplit(2, &local, 0);
  EXPECT_EQ(local.SplitTimer, 4000);
  // Zeroed by hand so that a repeated crossing would be seen if it started the display again.
  local.SplitTimer = 0;
  CrossSplit(2, &local, 0);  // already passed: not counted
  EXPECT_EQ(local.SplitTimer, 0);
  // With the display off, the crossing must still count the lap but leave the timer at 0.
  ShowSplits = 0;
  CrossSplit(1, &local, 0);
  ShowSplits = 1;
  EXPECT_EQ(local.LapsDone, 1);
  EXPECT_EQ(local.SplitTimer, 0);
}

TEST(RaceRules, WheelsOffThePath) {
  Car car;
  Wheel wheels[4];
  car.Wheels = wheels;
  car.WheelCount = 4;
  // Kinds 3 and 4 count as on the path. The result is a flag and not a count: two wheels off in
  // the second row give 1, one wheel off in the third gives 0.
  const int kinds[][4] = {{0, 0, 0, 0}, {3, 4, 0, 0}, {3, 4, 3, 0}, {4, 4, 4, 4}};
  const int expected[] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    for (int w = 0; w < 4; ++w) wheels[w].SurfaceKind = kinds[i][w];
    EXPECT_EQ(CountWheelsOffPath(&car), expected[i]) << i;
  }
  // The wheels are a local array, so the car lets go of them before it is destroyed.
  car.Wheels = nullptr;
  car.WheelCount = 0;
}

}  // namespace

namespace {

// Packet 66 {66, player id, kind, 0} sets the penalty its car serves; an
// unknown player or kind changes nothing.
TEST(RaceRules, APenaltyPacketSetsThePlayersPenaltyKind) {
  RaceRig rig;
  InstallGamePacketHandlers();
  for (int i = 0; i < 3; ++i) rig.race.Slots[i].Info.PlayerId = (uint8_t)(10 + i);
  const struct {
    uint8_t id, kind;
    int slot;  // the car that takes it, -1 none
  } cases[] = {{11, 2, 1}, {12, 6, 2}, {10, 5, 0}, {13, 3, -1}, {11, 7, -1}, {0, 1, -1}};
  for (const auto& c : cases) {
    for (Car& car : rig.cars) car.PenaltyDue = 0;
    // The leading 4 is the number of bytes that follow it in the block.
    const uint8_t block[5] = {4, 66, c.id, c.kind, 0};
    ProcessGameBlock(0, sizeof block, block);
    // Every car is checked, so a penalty landing on the wrong one also fails.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.cars[i].PenaltyDue, i == c.slot ? c.kind : 0) << (int)c.id << " " << (int)c.kind;
  }
}

}  // namespace

/*
 * Checks what a car's pit lane step does as the car enters, speeds through and leaves the lane,
 * and which reports it sends elsewhere on the track. A test places the rig's car, sets its state,
 * runs Step and reads the penalty, pit state, message and packets. Step's argument says whether
 * the stopped flag changed in that step. The last test runs the whole car step instead, to show
 * that it reaches the same code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "car_race_rig.h"
#include "test_support/car_drive.h"
#include "test_support/last_message.h"

namespace {

const float Limit = 80.0f * 0.2777778f;  // the zone's 80 km/h in m/s

// Speeding kinds: 1 lighter, 3 heavier; 5 and 6 the same late in a race.
void SetUpSpeeding(PitLaneRig& rig, int kind) {
  // Late means the last three laps: with 7 of 10 done three remain, with 6 done four remain.
  const int late = kind >= 5;
  rig.race.RaceLength = 10;
  rig.car.LapsDone = late ? 7 : 6;
  // The two kinds divide at 20 km/h over the limit, about 5.56 m/s, so 1 m/s over gives the
  // lighter kind and 10 m/s over the heavier.
  rig.car.Speed = kind == 1 || kind == 5 ? Limit + 1.0f : Limit + 10.0f;
}

TEST(CarPitLane, SpeedingKindByHowFastAndHowLate) {
  struct Case {
    float over;        // m/s above the limit
    int laps, length;  // laps done, race length (0 practice)
    uint8_t session;
    int penalty;
  } cases[] = {
      {0.0f, 0, 10, 0, 0},           // at the limit: nothing
      {0.01f, 0, 10, 0, 1},          // lighter kind
      {5.555556f, 0, 10, 0, 1},      // exactly 20 km/h over: still the lighter kind
      {5.56f, 0, 10, 0, 3},          // above it
      {1.0f, 6, 10, 0, 1},           // four laps to go: not late
      {1.0f, 7, 10, 0, 5},           // the last three laps
      {10.0f, 7, 10, 0, 6},
      {1.0f, 7, 10, 2, 1},           // qualifying is no race session
      {10.0f, 7, 0, 0, 3},           // practice
  };
  // Being late adds a kind of its own only in a race session of known length: 7 laps of 10 gives 5
  // or 6, while the same laps in qualifying or practice give 1 or 3.
  for (const Case& c : cases) {
    PitLaneRig rig;
    rig.car.PitState = 1;
    rig.race.RaceLength = (uint8_t)c.length;
    rig.race.SessionState = c.session;
    rig.car.LapsDone = (uint16_t)c.laps;
    rig.car.Speed = Limit + c.over;
    rig.Step();
    EXPECT_EQ(rig.car.SpeedingPenalty, c.penalty) << c.over << " over, " << c.laps << " laps";
    if (c.penalty) {
      ASSERT_EQ(rig.Packets().size(), 1u);
      // The third byte is the new penalty; 0 there reports that none is left.
      EXPECT_EQ(rig.Packets()[0], Bytes({66, CarRaceRig::PlayerId, c.penalty, 0}));
    } else {
      EXPECT_TRUE(rig.Packets().empty());
    }
  }
}

// A penalty still due changes what speeding brings. With a drive-through due (2), the late lighter
// kind gives 1 instead of 5; with a stop-go due (4), even the lighter kind gives 3. A 0 in the
// last column means that nothing new is given.
TEST(CarPitLane, PenaltyGivenForSpeedingByKindPenaltyDueAndPenaltyGiven) {
  struct Case {
    int kind, due, given, penalty;  // penalty: the new SpeedingPenalty; given kept when unchanged
  } cases[] = {
      {1, 0, 0, 1}, {1, 1, 0, 0}, {1, 2, 0, 1}, {1, 3, 0, 0}, {1, 4, 0, 3}, {1, 5, 0, 0}, {1, 6, 0, 0},
      {3, 0, 0, 3}, {3, 1, 0, 3}, {3, 2, 0, 3}, {3, 3, 0, 0}, {3, 4, 0, 3}, {3, 6, 0, 3},
      {5, 0, 0, 5}, {5, 1, 0, 0}, {5, 2, 0, 1}, {5, 3, 0, 0}, {5, 4, 0, 3}, {5, 5, 0, 0},
      {6, 0, 0, 6}, {6, 1, 0, 3}, {6, 2, 0, 3}, {6, 3, 0, 0}, {6, 4, 0, 3}, {6, 5, 0, 6}, {6, 6, 0, 0},
      // Against a penalty already given: only a more severe kind counts.
      {1, 0, 1, 1}, {5, 0, 1, 1}, {3, 0, 1, 3}, {6, 0, 5, 6}, {1, 0, 3, 3}, {6, 0, 3, 3}, {1, 0, 6, 6},
  };
  for (const Case& c : cases) {
    PitLaneRig rig;
    rig.car.PitState = 1;
    rig.car.PenaltyDue = (uint8_t)c.due;
    rig.car.SpeedingPenalty = (uint8_t)c.given;
    SetUpSpeeding(rig, c.kind);
    rig.Step();
    // Only a penalty that differs from the one already held counts as news. Kind 3 on top of 1
    // becomes 3 with one packet; kind 1 on top of 3 stays 3 with none.
    const int changed = c.penalty != 0 && c.penalty != c.given;
    const int expected = changed ? c.penalty : c.given;
    EXPECT_EQ(rig.car.SpeedingPenalty, expected) << "kind " << c.kind << " due " << c.due << " given " << c.given;
    EXPECT_EQ(rig.Packets().size(), changed ? 1u : 0u) << "kind " << c.kind << " due " << c.due;
  }
}

TEST(CarPitLane, DriveThroughDueAndLightSpeedingStaysOneWithOnePacket) {
  PitLaneRig rig;
  rig.car.PitState = 1;
  rig.car.PenaltyDue = 2;
  SetUpSpeeding(rig, 1);
  // The car is over the limit in all three steps, but the penalty it holds after the first keeps
  // the other two quiet.
  rig.Step();
  rig.Step();
  rig.Step();
  EXPECT_EQ(rig.car.SpeedingPenalty, 1);
  ASSERT_EQ(rig.Packets().size(), 1u);
  EXPECT_EQ(rig.Packets()[0], Bytes({66, CarRaceRig::PlayerId, 1, 0}));
}

// Any due value from 1 to 4 puts the car in state 3, even when the message says there is no
// purpose; 0 and 5 enter silently in state 1.
TEST(CarPitLane, EnteringShowsThePenaltyToServe) {
  struct Case {
    int due;
    int pitState;
    const char* message;
  } cases[] = {
      {0, 1, ""},
      {1, 3, "ENTERED pit lane for no purpose"},
      {3, 3, "ENTERED pit lane for no purpose"},
      {2, 3, "ENTERED pit lane for drive-through penalty"},
      {4, 3, "ENTERED pit lane for stop-go penalty"},
      {5, 1, ""},
  };
  for (const Case& c : cases) {
    PitLaneRig rig;
    rig.car.PenaltyDue = (uint8_t)c.due;
    // Outside the zone, so the next placement at -49 is an entry and not a car that was already
    // there.
    rig.PlaceCar(0.0f, -60.0f);
    rig.Step();
    EXPECT_EQ(rig.car.PitState, 0);
    rig.PlaceCar(0.0f, -49.0f);
    rig.Step();
    EXPECT_EQ(rig.car.PitState, c.pitState) << c.due;
    EXPECT_STREQ(LastMessageText(), c.message);
    // Emptied so that a message repeated by the next step would show.
    ClearMessages();
    rig.PlaceCar(0.0f, 10.0f);
    rig.Step();
    EXPECT_EQ(rig.car.PitState, c.pitState);
    EXPECT_STREQ(LastMessageText(), "") << "shown once, on entering";
    EXPECT_TRUE(rig.Packets().empty());
  }
}

TEST(CarPitLane, LeavingWithADriveThroughDueReportsItAtOnce) {
  for (int due : {2, 4, 0}) {
    PitLaneRig rig;
    rig.car.PenaltyDue = (uint8_t)due;
    // The first step, with the car where the rig put it, marks it as in the lane; without it the
    // move to y = 51 would not be a departure.
    rig.Step();
    rig.PlaceCar(0.0f, 51.0f);
    rig.Step();
    EXPECT_EQ(rig.car.PitState, 0);
    if (due == 2) {
      ASSERT_EQ(rig.Packets().size(), 1u);
      // Driving through has served the penalty, so the report carries 0. A stop-go cannot be
      // served this way and sends nothing.
      EXPECT_EQ(rig.Packets()[0], Bytes({66, CarRaceRig::PlayerId, 0, 0}));
      EXPECT_EQ(PacketLog::BlocksSent(), 1);
    } else {
      EXPECT_TRUE(rig.Packets().empty()) << due;
    }
    rig.Step();
    EXPECT_EQ(rig.Packets().size(), due == 2 ? 1u : 0u) << "only on leaving";
  }
}

TEST(CarPitLane, MovingOffWithALightByteSetSendsTheStartPacket) {
  struct Case {
    uint8_t light0, light1;
    uint8_t stopped;  // after the change
    size_t packets;
  } cases[] = {{255, 255, 0, 0}, {3, 255, 0, 1}, {255, 0, 0, 1}, {3, 3, 1, 0}};
  // 255 in both bytes means no light is set. One other value in either byte is enough, but the
  // change must be to moving: a car that has just stopped sends nothing.
  for (const Case& c : cases) {
    PitLaneRig rig;
    rig.PlaceCar(300.0f, 0.0f);
    rig.car.LightFlash[0] = c.light0;
    rig.car.LightFlash[1] = c.light1;
    rig.car.Stopped = c.stopped;
    rig.Step(1);
    ASSERT_EQ(rig.Packets().size(), c.packets);
    if (c.packets) {
      EXPECT_EQ(rig.Packets()[0], Bytes({71, 0, 0, 0}));
    }
    rig.Step(0);
    EXPECT_EQ(rig.Packets().size(), c.packets) << "only on the change";
  }
}

TEST(CarPitLane, DelayedReportsGoWhenTheirCountdownsRunOut) {
  PitLaneRig rig;
  rig.PlaceCar(300.0f, 0.0f);
  // A countdown is lowered first and reports on reaching zero, so 2 sends in the second step and 3
  // in the third. At zero it rests, and the last two steps add nothing.
  rig.car.ReportCountdown[0] = 2;
  rig.car.ReportCountdown[1] = 3;
  rig.car.ReportValues[0] = 0x01020304;
  rig.car.ReportValues[1] = -1;
  rig.car.ReportValues[2] = 5;
  rig.car.SessionReportValue = 0x0A0B;
  rig.Step();
  EXPECT_TRUE(rig.Packets().empty());
  rig.Step();
  ASSERT_EQ(rig.Packets().size(), 1u);
  EXPECT_EQ(rig.Packets()[0], With32(With32(With32(Bytes({69, CarRaceRig::PlayerId, 0, 0}), 0x01020304), -1), 5));
  rig.Step();
  ASSERT_EQ(rig.Packets().size(), 2u);
  EXPECT_EQ(rig.Packets()[1], With32(Bytes({56, CarRaceRig::PlayerId, 0, 0}), 0x0A0B));
  rig.Step(), rig.Step();
  EXPECT_EQ(rig.Packets().size(), 2u);
}

TEST(CarPitLane, TheCountdownsStandStillWhileAPlayerConnects) {
  PitLaneRig rig;
  rig.PlaceCar(300.0f, 0.0f);
  rig.car.ReportCountdown[0] = 1;
  rig.car.ReportCountdown[1] = 1;
  // Both countdowns are one step from their reports, so a single step that failed to hold them
  // would show at once.
  PlayerConnecting = 1;
  rig.Step(), rig.Step();
  EXPECT_TRUE(rig.Packets().empty());
  EXPECT_EQ(rig.car.ReportCountdown[0], 1);
  EXPECT_EQ(rig.car.ReportCountdown[1], 1);
  PlayerConnecting = 0;
  rig.Step();
  EXPECT_EQ(rig.Packets().size(), 2u);
}

// Three causes for a packet are set up together: speeding, moving off with a light byte set, and a
// countdown at its end. The penalty is still given without a slot, but none of the three is
// reported.
TEST(CarPitLane, NoRaceSlotNoPackets) {
  PitLaneRig rig;
  rig.race.Slots[0].Car = nullptr;
  rig.car.PitState = 1;
  rig.car.Speed = Limit + 10.0f;
  rig.car.LightFlash[0] = 1;
  rig.car.Stopped = 0;
  rig.car.ReportCountdown[0] = 1;
  rig.Step(1);
  EXPECT_EQ(rig.car.SpeedingPenalty, 3);
  EXPECT_TRUE(rig.Packets().empty());
}

// The car step itself watches the pit lane: a car accelerating hard through
// a 30 km/h lane is penalised once.
TEST(CarPitLane, TheCarStepPenalisesSpeedingInThePitLane) {
  CarDrive drive;
  Car* car = drive.AddCar(0, 0.0f, 0.0f);
  ASSERT_NE(car, nullptr);
  PitLaneZone zone{0, FloatToFixed(60.0f), 0.0f, 1.0f, 50.0f, 6.0f, 30};
  World& world = drive.Scene.Flat->Track;
  world.PitZones[0] = &zone;
  world.PitZoneCount = 1;
  world.PitZoneRadiusSq = 1.0e6f;
  drive.Scene.RaceRecord.SlotCount = 1;
  drive.Scene.RaceRecord.Slots[0].Car = car;
  drive.Scene.RaceRecord.Slots[0].Info.PlayerId = 3;
  PacketLog::Queued().clear();
  OnlinePacketHook = PacketLog::Hook;
  drive.Step(100);  // settling on the springs
  CarDrive::SetInputs(*car, 1.0f, 0.0f, 0.0f, 1);
  drive.Step();
  CarDrive::SetInputs(*car, 1.0f, 0.0f, 0.0f);
  int entered = -1;
  for (int i = 0; i < 1000 && car->SpeedingPenalty == 0; ++i) {
    drive.Step();
    // Noted inside the loop because the loop ends as soon as a penalty is given.
    if (entered < 0 && car->PitState == 1) entered = i;
  }
  // Undone before the ASSERT below, which would return early. The zone is declared after the drive
  // and dies first, so the world must stop counting it.
  OnlinePacketHook = nullptr;
  drive.Scene.RaceRecord.Slots[0].Car = nullptr;
  world.PitZoneCount = 0;
  EXPECT_GE(entered, 0);
  // The car passes the limit gradually and is caught just above it, far from the 20 km/h excess of
  // the heavier kind.
  EXPECT_EQ(car->SpeedingPenalty, 1);
  EXPECT_GT(car->Speed, 30.0f * 0.2777778f);
  ASSERT_EQ(PacketLog::Queued().size(), 1u);
  EXPECT_EQ(PacketLog::Queued()[0], Bytes({66, 3, 1, 0}));
}

}  // namespace

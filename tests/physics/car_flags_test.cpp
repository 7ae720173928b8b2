/*
 * Checks how a car's flag step raises and lowers its blue and yellow flag counts, and which
 * packets it queues on the way. FlagRig starts with the other car one lap ahead and five nodes
 * behind, so the blue flag conditions already hold and a test changes only what it is about.
 * FlagStep sets the step number by hand and the counts are read afterwards. That number matters:
 * the blue count moves on multiples of 32, the yellow one 16 steps later.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "car_race_rig.h"

namespace {

// A straight path up the y axis, 40 nodes 10 m apart, the road 5 m either
// side; the race's slow speed 20 m/s (slow below 10 m/s). The rig's car is
// slot 0 (player 7), another car slot 1, second in the race order.
struct FlagRig : CarRaceRig {
  enum { NodeCount = 40 };
  PathNode nodes[NodeCount];
  TrackPath path;
  Car other;

  FlagRig() {
    for (int i = 0; i < NodeCount; ++i) {
      nodes[i].Position = FixedVec{0, FloatToFixed(10.0f * (float)i), 0};
      nodes[i].LeftLimit = -5.0f;
      nodes[i].RightLimit = 5.0f;
    }
    path.Nodes = nodes;
    path.NodeCount = NodeCount;
    path.NodeSpacing = 10.0f;
    world.Path = &path;
    race.SlotCount = 2;
    race.Slots[1].Car = &other;
    race.Slots[1].Info.PlayerId = 9;
    race.Order[0] = 1;
    race.Order[1] = 0;
    race.OrderCount = 2;
    // Blue flags are counted only with this on. The yellow tests switch it off, so the lapping car
    // behind adds no packets of its own.
    race.StartDelaysOn = 1;
    race.SlowSpeed = 20;
    race.RaceLength = 20;
    for (Car* c : {&car, &other}) {
      c->TopSpeedEstimate = 80.0f;
      c->Follower->Path = &path;
    }
    Place(car, 20, 0.0f, 30.0f);
    Place(other, 15, 0.0f, 40.0f);
    car.LapsDone = 2;
    other.LapsDone = 3;
  }
  // The other car is destroyed before the base rig that holds the race, so its slot must not keep
  // pointing at it.
  ~FlagRig() { race.Slots[1].Car = nullptr; }

  // At node n, x metres across (right of the path), heading turned by
  // `turn` radians from the path, moving at `speed` along the heading.
  static void Place(Car& c, int n, float x, float speed, float turn = 0.0f) {
    // The car sits halfway between node n and the next: node 20 gives y = 205.
    c.Position = FixedVec{FloatToFixed(x), FloatToFixed(10.0f * (float)n + 5.0f), 0};
    c.Follower->Node = n;
    // The heading is (-sin, cos): no turn points up the path and a positive turn goes to the left.
    const float co = std::cos(turn), si = std::sin(turn);
    c.Orientation = Matrix3{{co, -si, 0.0f, si, co, 0.0f, 0.0f, 0.0f, 1.0f}};
    c.Velocity = Vec3{-si * speed, co * speed, 0.0f};
    c.Speed = std::fabs(speed);
    c.Stopped = c.Speed < 0.8f;
  }
  void FlagStep(int32_t step) {
    car.StepCount = step;
    car.StepFlags();
  }
};

// The two thresholds lie apart, so a count that wavers between 3 and 4 sends nothing. The rise
// reports at the fifth flag step, and the fall from 7 reaches 2 at its fifth step as well. In the
// packet the third byte is on or off and the fourth is 1 for blue, 2 for yellow.
TEST(CarFlags, BlueCountRisesToSevenAndFallsWithPacketsAtFiveAndTwo) {
  FlagRig rig;
  const int expectedRise[] = {1, 2, 3, 4, 5, 6, 7, 7};
  for (int k = 0; k < 8; ++k) {
    rig.FlagStep(32 * (k + 1));
    rig.FlagStep(32 * (k + 1) + 5);  // not a flag step
    EXPECT_EQ(rig.car.BlueCount, expectedRise[k]);
    EXPECT_EQ(rig.Packets().size(), k >= 4 ? 1u : 0u) << k;
  }
  EXPECT_EQ(rig.Packets()[0], Bytes({70, CarRaceRig::PlayerId, 1, 1}));
  EXPECT_EQ(PacketLog::BlocksSent(), 1);
  rig.other.LapsDone = 2;  // no longer lapping this car
  const int expectedFall[] = {6, 5, 4, 3, 2, 1, 0, 0};
  for (int k = 0; k < 8; ++k) {
    // 1024 is 32 x 32, so these are blue flag steps again.
    rig.FlagStep(1024 + 32 * k);
    EXPECT_EQ(rig.car.BlueCount, expectedFall[k]);
    EXPECT_EQ(rig.Packets().size(), k >= 4 ? 2u : 1u) << k;
  }
  EXPECT_EQ(rig.Packets()[1], Bytes({70, CarRaceRig::PlayerId, 0, 1}));
  EXPECT_EQ(PacketLog::BlocksSent(), 2);
}

// The other car must be 1 to 8 nodes behind in a race and up to 12 in qualifying. The distance
// wraps at the line: node 2 against node 38 of 40 is 2 - 38 + 40 = 4 behind. In qualifying this
// car must have no lap done and the other at least one.
TEST(CarFlags, WhoCountsForTheBlueFlag) {
  struct Case {
    const char* what;
    uint8_t session;
    int myLaps, otherLaps;
    int myNode, otherNode;
    float otherX, otherSpeed;
    int otherFinished;
    int counts;
  } cases[] = {
      {"lapping, 5 behind", 0, 2, 3, 20, 15, 0, 40, 0, 1},
      {"8 behind", 0, 2, 3, 20, 12, 0, 40, 0, 1},
      {"9 behind", 0, 2, 3, 20, 11, 0, 40, 0, 0},
      {"alongside", 0, 2, 3, 20, 20, 0, 40, 0, 0},
      {"ahead", 0, 2, 3, 20, 21, 0, 40, 0, 0},
      {"behind across the line", 0, 2, 3, 2, 38, 0, 40, 0, 1},
      {"same laps", 0, 2, 2, 20, 15, 0, 40, 0, 0},
      {"finished", 0, 2, 3, 20, 15, 0, 40, 1, 0},
      {"off the road", 0, 2, 3, 20, 15, 6, 40, 0, 0},
      {"slow", 0, 2, 3, 20, 15, 0, 9, 0, 0},
      {"qualifying: out lap, 12 behind", 2, 0, 1, 20, 8, 0, 40, 0, 1},
      {"qualifying: 13 behind", 2, 0, 1, 20, 7, 0, 40, 0, 0},
      {"qualifying: this car has a lap", 2, 1, 1, 20, 15, 0, 40, 0, 0},
      {"qualifying: the other has none", 2, 0, 0, 20, 15, 0, 40, 0, 0},
  };
  for (const Case& c : cases) {
    FlagRig rig;
    rig.race.SessionState = c.session;
    rig.car.LapsDone = (uint16_t)c.myLaps;
    rig.other.LapsDone = (uint16_t)c.otherLaps;
    rig.other.Finished = (uint8_t)c.otherFinished;
    FlagRig::Place(rig.car, c.myNode, 0.0f, 30.0f);
    FlagRig::Place(rig.other, c.otherNode, c.otherX, c.otherSpeed);
    // One flag step from zero, so the count itself is the yes or no.
    rig.FlagStep(64);
    EXPECT_EQ(rig.car.BlueCount, c.counts) << c.what;
  }
}

TEST(CarFlags, TheLappedCarsOwnStateGatesTheBlueFlag) {
  struct Case {
    const char* what;
    float x, speed;
    int inPits, startDelays;
    int count;  // from 3
  } cases[] = {
      {"on the road", 0, 30, 0, 1, 4}, {"off the road", 6, 30, 0, 1, 2}, {"slow", 0, 9, 0, 1, 2},
      {"in the pit lane", 0, 30, 1, 1, 2}, {"no start delays: not counted", 0, 30, 0, 0, 3},
  };
  for (const Case& c : cases) {
    FlagRig rig;
    // The zone is centred on y = 205, where node 20 puts the car.
    PitLaneZone zone{0, FloatToFixed(205.0f), 0.0f, 1.0f, 20.0f, 10.0f, 60};
    if (c.inPits) {
      rig.world.PitZones[0] = &zone;
      rig.world.PitZoneCount = 1;
      rig.world.PitZoneCentreY = zone.CentreY;
      rig.world.PitZoneRadiusSq = 1000.0f;
    }
    rig.race.StartDelaysOn = (uint8_t)c.startDelays;
    // Starting from 3 leaves room both ways: 4 means counted, 2 means not counted, and 3 means the
    // flag was not looked at.
    rig.car.BlueCount = 3;
    FlagRig::Place(rig.car, 20, c.x, c.speed);
    rig.FlagStep(64);
    EXPECT_EQ(rig.car.BlueCount, c.count) << c.what;
  }
}

TEST(CarFlags, YellowCountRisesToFourAndFallsWithPacketsAtThreeAndOne) {
  FlagRig rig;
  rig.race.StartDelaysOn = 0;
  FlagRig::Place(rig.car, 20, 0.0f, 30.0f, 3.14159265f);  // the wrong way round
  const int32_t first = 1232;                              // 38 x 32 + 16, past 12 s
  const int expected[] = {1, 2, 3, 4, 4, 3, 2, 1, 0, 0};
  for (int k = 0; k < 10; ++k) {
    // Facing the right way again removes the hazard, and the count falls from here.
    if (k == 5) FlagRig::Place(rig.car, 20, 0.0f, 30.0f);
    rig.FlagStep(first + 32 * k);
    rig.FlagStep(first + 32 * k + 16);  // a blue-flag step
    EXPECT_EQ(rig.car.YellowCount, expected[k]) << k;
    EXPECT_EQ(rig.Packets().size(), k >= 7 ? 2u : k >= 2 ? 1u : 0u) << k;
  }
  EXPECT_EQ(rig.Packets()[0], Bytes({70, CarRaceRig::PlayerId, 1, 2}));
  EXPECT_EQ(rig.Packets()[1], Bytes({70, CarRaceRig::PlayerId, 0, 2}));
  // Unlike the blue flag's packets, the yellow ones are queued without a block being sent.
  EXPECT_EQ(PacketLog::BlocksSent(), 0);
}

TEST(CarFlags, WhatCountsAsAYellowFlagHazard) {
  const float deg = 3.14159265f / 180.0f;
  struct Case {
    const char* what;
    float x, speed, turn, sideways;  // sideways: velocity to the right, m/s
    int32_t step;
    int hazard;
  } cases[] = {
      {"on the road, driving on", 0, 30, 0, 0, 1232, 0},
      {"turned 59 degrees", 0, 30, 59 * deg, 0, 1232, 0},
      {"turned 61 degrees", 0, 30, 61 * deg, 0, 1232, 1},
      {"slow along the road", 0, 8, 0, 0, 1232, 1},
      {"off the road, stopped", 7, 0, 0, 0, 1232, 0},
      {"off the road, slow, staying off", 7, 5, 0, 0, 1232, 0},
      {"off the road, slow, coming back", 7, 5, 0, -1.0f, 1232, 1},
      {"off the road, fast, coming back", 7, 30, 0, -1.0f, 1232, 0},
      {"before 12 s", 0, 8, 0, 0, 1200, 0},
  };
  // The heading limit lies between 59 and 61 degrees. Off the road, a car is a hazard only if it
  // is both slow and moving back towards the path. Step 1200 is itself a yellow flag step (37 x 32
  // + 16), so only the 12 s limit rules it out.
  for (const Case& c : cases) {
    FlagRig rig;
    rig.race.StartDelaysOn = 0;
    FlagRig::Place(rig.car, 20, c.x, c.speed, c.turn);
    // Added after Place, so Speed keeps the table's value and only the direction of travel
    // changes. At x = 7, a sideways -1 leads back to the road.
    rig.car.Velocity.x += c.sideways;
    rig.FlagStep(c.step);
    EXPECT_EQ(rig.car.YellowCount, c.hazard) << c.what;
  }
}

TEST(CarFlags, NoSlotOrNoPathNoFlags) {
  // Each pass takes away one condition from a rig that would otherwise count to 1 on this step:
  // the car's race slot, the path, or the car being a local one.
  for (int missing : {0, 1, 2}) {
    FlagRig rig;
    if (missing == 0) rig.race.Slots[0].Car = nullptr;
    if (missing == 1) rig.world.Path = nullptr;
    if (missing == 2) rig.car.RemoteCar = 1;
    rig.FlagStep(64);
    EXPECT_EQ(rig.car.BlueCount, 0) << missing;
  }
}

}  // namespace

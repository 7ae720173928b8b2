/*
 * Checks what happens around a car's physics step: when condition records and impact packets are
 * queued online, where a car out of bounds is put back, when a hot lap is spoilt and what the
 * speedometer shows. Most packet tests call the queueing functions directly on a rig's car and
 * read what PacketLog's hook collected. The others run whole steps through CarDrive and look at
 * the car afterwards. The online mode and the hook are globals, so they must be reset before a
 * test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "car_race_rig.h"
#include "physics/car_step_tail.h"
#include "test_support/car_drive.h"

namespace {

// Picks out packets by size, because a full car step may queue other kinds beside the 52-byte
// condition record.
std::vector<std::vector<uint8_t>> OfLength(const std::vector<std::vector<uint8_t>>& packets, size_t length) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& p : packets)
    if (p.size() == length) out.push_back(p);
  return out;
}

// Puts the rig's car into slot `index` of `count`.
void MoveToSlot(CarRaceRig& rig, int index, int count) {
  // Slot 0 is cleared first: index 0 then gets its car back below, and a higher index does not
  // leave the car in two slots. The rig gave the player id to slot 0 alone, so it is set again
  // too.
  rig.race.Slots[0].Car = nullptr;
  rig.race.SlotCount = count;
  rig.race.Slots[index].Car = &rig.car;
  rig.race.Slots[index].Info.PlayerId = CarRaceRig::PlayerId;
}

TEST(ConditionRecord, GoesOutAtTheSlotsTurn) {
  // A slot's turn returns after 1024 steps, shifted by its place in the field: slot 2 of 3 sends
  // at 1024 * 2 / 3 = 682, rounded down, and again at 682 + 1024 = 1706. With a pit job the period
  // is 256 and the first turn is 682 - 2 * 256 = 170.
  const struct {
    int slot, slots, pitJob;
    std::vector<int> steps;  // of 0..2047
  } cases[] = {
      {0, 1, 0, {0, 1024}},
      {2, 3, 0, {682, 1706}},
      {23, 24, 0, {980, 2004}},
      {2, 3, 5, {170, 426, 682, 938, 1194, 1450, 1706, 1962}},  // every 256 steps in a pit stop
  };
  for (const auto& c : cases) {
    CarRaceRig rig;
    OnlineMode = ONLINE_GUEST;
    MoveToSlot(rig, c.slot, c.slots);
    rig.car.PitJob = c.pitJob;
    std::vector<int> sent;
    for (int step = 0; step < 2048; ++step) {
      rig.car.StepCount = step;
      const size_t before = rig.Packets().size();
      QueuePeriodicCondition(rig.car);
      if (rig.Packets().size() != before) sent.push_back(step);
    }
    EXPECT_EQ(sent, c.steps) << "slot " << c.slot << " of " << c.slots;
    // The loop leaves the car's condition as it was, so a record built now must equal those queued
    // earlier.
    uint8_t record[52];
    rig.car.BuildConditionRecord(record, CarRaceRig::PlayerId);
    for (const auto& p : rig.Packets()) EXPECT_EQ(p, std::vector<uint8_t>(record, record + 52));
  }
}

TEST(ConditionRecord, SuppressedOfflineForRemoteCarsWithoutASlotAndAfterThePitStopSentIt) {
  const struct {
    const char* what;
    int online, remote, slot, sent;
  } cases[] = {
      {"offline", 0, 0, 1, 0},
      {"remote", 1, 1, 1, 0},
      {"no slot", 1, 0, 0, 0},
      {"pit stop sent it", 1, 0, 1, 1},
  };
  for (const auto& c : cases) {
    CarRaceRig rig;
    OnlineMode = c.online ? ONLINE_HOST : ONLINE_NONE;
    rig.car.RemoteCar = c.remote;
    if (!c.slot) rig.race.Slots[0].Car = nullptr;
    rig.car.ConditionSent = (uint8_t)c.sent;
    // Step 0 is the turn of slot 0 of 1, so a record would go out here if the case's one condition
    // did not hold it back.
    rig.car.StepCount = 0;
    QueuePeriodicCondition(rig.car);
    EXPECT_TRUE(rig.Packets().empty()) << c.what;
  }
}

TEST(ConditionRecord, GoesOutWhenAWheelsDamageChanges) {
  CarDrive drive;
  Car* car = drive.AddCar(0);
  ASSERT_NE(car, nullptr);
  CarRaceRig rig(car);
  OnlineMode = ONLINE_HOST;
  car->StepCount = 7;  // not the slot's turn
  // Off the turn, this first call also shows that a new car's undamaged wheels do not count as a
  // change.
  QueuePeriodicCondition(*car);
  EXPECT_TRUE(rig.Packets().empty());
  car->Wheels[2].DamageState[1] = 2;
  QueuePeriodicCondition(*car);
  ASSERT_EQ(rig.Packets().size(), 1u);
  EXPECT_EQ(rig.Packets()[0][0], 2);
  EXPECT_EQ(rig.Packets()[0][1], CarRaceRig::PlayerId);
  QueuePeriodicCondition(*car);  // unchanged since
  EXPECT_EQ(rig.Packets().size(), 1u);
  car->Wheels[2].DamageState[1] = 0;  // repaired: a change too
  QueuePeriodicCondition(*car);
  EXPECT_EQ(rig.Packets().size(), 2u);
}

TEST(ConditionRecord, TheCarStepSendsItOnItsTurn) {
  CarDrive drive;
  Car* car = drive.AddCar(0);
  ASSERT_NE(car, nullptr);
  Race& race = drive.Scene.RaceRecord;
  race.SlotCount = 1;
  race.Slots[0].Car = car;
  race.Slots[0].Info.PlayerId = 9;
  PacketLog::Queued().clear();
  OnlinePacketHook = PacketLog::Hook;
  OnlineMode = ONLINE_GUEST;
  car->StepCount = 1021;
  drive.Step(4);  // the steps 1021..1024
  // The globals are put back before the assertions, since a failing ASSERT returns from the test
  // at once.
  OnlineMode = ONLINE_NONE;
  OnlinePacketHook = nullptr;
  ResetGameBlock();
  const auto records = OfLength(PacketLog::Queued(), 52);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0][0], 2);
  EXPECT_EQ(records[0][1], 9);
  race.Slots[0].Car = nullptr;
}

TEST(ImpactPacket, CarriesTheStoredImpact) {
  CarRaceRig rig;
  const CarImpact impact{3, 200, 0xA5C2};
  QueueImpactPacket(rig.car, impact);
  EXPECT_TRUE(rig.Packets().empty()) << "offline";
  OnlineMode = ONLINE_HOST;
  QueueImpactPacket(rig.car, impact);
  ASSERT_EQ(rig.Packets().size(), 1u);
  EXPECT_EQ(rig.Packets()[0], Bytes({57, CarRaceRig::PlayerId, 0, 0, 3, 200, 0xC2, 0xA5}));
  rig.race.Slots[0].Car = nullptr;
  QueueImpactPacket(rig.car, impact);
  EXPECT_EQ(rig.Packets().size(), 1u) << "no slot";
}

// A straight road along +y from y = -100 m, nodes 10 m apart, 5 m either side.
struct StraightPath {
  PathNode nodes[50];
  TrackPath path;
  StraightPath() {
    for (int i = 0; i < 50; ++i) {
      // Node 12 lies at -100 + 120 = 20 m and node 13 at 30 m, so a car placed at y = 23 has node
      // 13 ahead of it.
      nodes[i].Position = FixedVec{0, FloatToFixed(-100.0f + 10.0f * (float)i), 0};
      nodes[i].LeftLimit = -5.0f;
      nodes[i].RightLimit = 5.0f;
    }
    // The path refers to the array inside this same object, so a copied StraightPath would still
    // use the first one's nodes.
    path.Nodes = nodes;
    path.NodeCount = 50;
    path.NodeSpacing = 10.0f;
  }
};

TEST(OutOfBounds, TheCarIsPutBackOnThePathAtTheNextNode) {
  const struct {
    const char* what;
    float x, z, speed, expectX;  // expectX < -50: the road's right edge less the half width
  } cases[] = {
      {"above 80 m", 2.0f, 100.0f, 0.0f, 2.0f},
      {"below -20 m", -1.5f, -30.0f, 0.0f, -1.5f},
      {"above 200 m/s", 1.0f, 0.0f, 250.0f, 1.0f},  // z 0: as placed
      {"beside the road", 9.0f, 100.0f, 0.0f, -99.0f},
  };
  for (const auto& c : cases) {
    CarDrive drive;
    StraightPath straight;
    drive.Scene.Flat->Track.Path = &straight.path;
    Car* car = drive.AddCar(0, c.x, 23.0f);
    ASSERT_NE(car, nullptr);
    if (c.z != 0.0f) car->Position.z = FloatToFixed(c.z);
    car->Velocity = Vec3{0.0f, c.speed, 0.0f};
    drive.Step(1);
    EXPECT_EQ(car->RemovedFromRace, 0) << c.what;
    EXPECT_EQ(car->Follower->Node, 13) << c.what;  // the node after 12 (y = 20 m)
    // The half width is known only once the car exists, so the table marks this case with -99 and
    // the value is worked out here.
    const float expectX = c.expectX < -50.0f ? 5.0f - car->HalfWidth : c.expectX;
    EXPECT_NEAR(FixedToFloatValue(car->Position.x), expectX, 0.05f) << c.what;
    EXPECT_NEAR(FixedToFloatValue(car->Position.y), 30.0f, 0.05f) << c.what;
    EXPECT_LT(std::fabs(FixedToFloatValue(car->Position.z)), 1.0f) << c.what;
    EXPECT_LT(car->Speed, 0.5f) << c.what;
    EXPECT_NEAR(car->Orientation.m[4], 1.0f, 1e-3f) << c.what;  // facing along the road
    EXPECT_FALSE(CarDrive::HasNaN(*car)) << c.what;
  }
}

TEST(OutOfBounds, WithoutAPathOrOffItTheCarIsRemoved) {
  // A car 9 m from the centre line is still put back in the test above; at 80 m it is removed,
  // just as it is without a path.
  for (int withPath = 0; withPath < 2; ++withPath) {
    CarDrive drive;
    StraightPath straight;
    if (withPath) drive.Scene.Flat->Track.Path = &straight.path;
    Car* car = drive.AddCar(0, withPath ? 80.0f : 0.0f, 23.0f);  // 80 m aside: lost
    ASSERT_NE(car, nullptr);
    car->Position.z = FloatToFixed(100.0f);
    drive.Step(1);
    EXPECT_EQ(car->RemovedFromRace, 1) << withPath;
  }
}

TEST(OutOfBounds, AResetKeepsARemovedCarRemoved) {
  CarDrive drive;
  StraightPath straight;
  drive.Scene.Flat->Track.Path = &straight.path;
  Car* car = drive.AddCar(0, 0.0f, 23.0f);
  ASSERT_NE(car, nullptr);
  // The reset still moves the car to node 13 but leaves this flag alone, so being put back does
  // not bring a car into the race again.
  car->RemovedFromRace = 1;
  car->Position.z = FloatToFixed(100.0f);
  drive.Step(1);
  EXPECT_NEAR(FixedToFloatValue(car->Position.y), 30.0f, 0.05f);
  EXPECT_EQ(car->RemovedFromRace, 1);
}

TEST(CarStepEnd, AHotLapIsSpoiltWithThreeWheelsOffTheRoad) {
  for (int kind : {0, 3, 4}) {
    CarDrive drive;
    drive.Scene.Flat->Road->Kind = (uint8_t)kind;
    Car* car = drive.AddCar(0);
    ASSERT_NE(car, nullptr);
    Race& race = drive.Scene.RaceRecord;
    race.HotLapMode = 1;
    drive.Step(2);
    // Validity 2 means spoilt and 1 valid. Kinds 3 and 4 spoil the next lap along with the current
    // one.
    const int spoilt = kind != 0;
    EXPECT_EQ(race.CurrentLapValid, spoilt ? 2 : 1) << kind;
    EXPECT_EQ(race.NextLapValid, spoilt ? 2 : 1) << kind;
  }
}

TEST(CarStepEnd, TheSpeedometerFollowsTheWheels) {
  CarDrive drive;
  Car* car = drive.AddCar(0);
  ASSERT_NE(car, nullptr);
  const DriveCommand script[] = {{100, 0.0f, 0.0f, 0.0f, 0, 0}, {300, 0.5f, 0.0f, 0.0f, 1, 0}, {100, 0.0f, 0.0f, 0.0f, 0, 0}};
  drive.Run(script, 3);  // settle, drive off in first, coast
  // The tolerance below is a share of the speed, 0.15 at 3 m/s, so a car that had hardly moved
  // would prove little.
  ASSERT_GT(car->Speed, 3.0f);
  EXPECT_NEAR(car->SpeedoSpeed, car->Speed, 0.05f * car->Speed);
}

}  // namespace

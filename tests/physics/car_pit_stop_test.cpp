/*
 * Checks a pit stop from coming to rest beside a box to moving off again. PitStopRig hands a car
 * from CarDrive to a PitLaneRig; Stop begins the stop, Wait passes the time and MoveOff ends it. A
 * car in the lane is in state 1, or 3 if it was shown a notice on entering. Stopping leads from 1
 * to 2 while jobs run and then to 4, but from 3 straight to 4. Steps are hundredths of a second,
 * and StepCount must advance by hand because the pit code measures time by it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "car_race_rig.h"
#include "physics/vehicle_types.h"
#include "test_support/car_drive.h"
#include "test_support/last_message.h"

namespace {

// A built-in car in the pit lane beside a pit box at (1, 0); its tyres fresh
// and sound, the tank nearly empty. Steps are driven by hand: StepCount and
// the stopped flag as the car step would leave them.
struct PitStopRig {
  CarDrive drive;
  Car* car;
  WorldObject box;
  // Declared last so that it is destroyed first, while the car and the box it points to still
  // exist.
  std::unique_ptr<PitLaneRig> rig;

  PitStopRig() {
    car = drive.AddCar(0, 0.0f, 0.0f);
    rig = std::make_unique<PitLaneRig>(car);
    box.X = FloatToFixed(1.0f);
    rig->world.PitBoxes[0] = &box;
    rig->world.PitBoxCount = 1;
    for (int i = 0; i < car->WheelCount; ++i) {
      Wheel& w = car->Wheels[i];
      // With no damage, wear or impacts there is nothing to repair, so a test sees only the jobs
      // it sets up itself, and refuelling.
      memset(w.DamageState, 0, sizeof w.DamageState);
      memset(w.WearIndex, 7, sizeof w.WearIndex);
    }
    car->ImpactCount = 0;
    car->Fuel = 10.0f;
    // A stop is accepted only after step 2000, so this start is well clear of it.
    car->StepCount = 5000;
    car->Stopped = 0;
    car->Speed = 0.0f;
  }
  // A nonzero axle index is the front. If no wheel matches, the first one is returned.
  Wheel& WheelAt(int front, int right) {
    for (int i = 0; i < car->WheelCount; ++i)
      if ((car->Wheels[i].AxleIndex != 0) == front && (car->Wheels[i].Side > 0.0f) == right) return car->Wheels[i];
    return car->Wheels[0];
  }
  // The car comes to rest: the stopped flag changes this step.
  void Stop() {
    car->Stopped = 1;
    // Set before the step because the length of the stop is later taken from here.
    car->StoppedStep = car->StepCount;
    rig->Step(1);
  }
  void MoveOff() {
    // StoppedStep is left alone: the step needs the old value to work out StopDuration, and then
    // moves it on to the present.
    car->Stopped = 0;
    rig->Step(1);
  }
  void Wait(int steps) {
    for (int i = 0; i < steps; ++i) {
      ++car->StepCount;
      rig->Step(0);
    }
  }
};

// The box must be less than 2.5 m away: 2.49 starts a stop and 2.5 does not. States 2 and 4 mean
// that a stop is running or done, so neither starts another.
TEST(CarPitStop, StartsOnlyWhenStoppingNearABoxLateEnoughAndNotAlreadyStopped) {
  struct Case {
    float x;  // the car's distance from the box along x (the box is at x = 1)
    int32_t step;
    int pitState;
    int startedJob, pitStateAfter;
  } cases[] = {
      {1.0f + 2.49f, 5000, 1, 1, 2}, {1.0f - 2.4f, 5000, 1, 1, 2}, {1.0f + 2.5f, 5000, 1, 0, 1},
      {1.0f, 2000, 1, 0, 1},         {1.0f, 2001, 1, 1, 2},        {1.0f, 5000, 2, 0, 2},
      {1.0f, 5000, 4, 0, 4},         {1.0f, 5000, 3, 1, 4},  // entered with a notice: the stop serves it
  };
  for (const Case& c : cases) {
    PitStopRig s;
    s.rig->PlaceCar(c.x, 0.0f);
    s.car->StepCount = c.step;
    s.car->PitState = c.pitState;
    s.Stop();
    EXPECT_EQ(s.car->PitJob, c.startedJob) << c.x << " at step " << c.step << " state " << c.pitState;
    EXPECT_EQ(s.car->PitState, c.pitStateAfter) << c.x << " at step " << c.step << " state " << c.pitState;
  }
  PitStopRig s;
  s.rig->PlaceCar(1.0f, 0.0f);
  s.car->Stopped = 1;
  // The flag is set but did not change in this step, and only the change begins a stop.
  s.rig->Step(0);
  EXPECT_EQ(s.car->PitJob, 0) << "standing still is no stop";
}

TEST(CarPitStop, AStopWithAPenaltyDueServesItWithoutJobs) {
  for (int due : {2, 4}) {
    PitStopRig s;
    s.car->PenaltyDue = (uint8_t)due;
    s.rig->Step();
    EXPECT_EQ(s.car->PitState, 3);
    s.Stop();
    EXPECT_EQ(s.car->PitJob, 1);
    EXPECT_EQ(s.car->PitState, 4);
    EXPECT_EQ(s.car->PitStops, 0);
    const float fuel = s.car->Fuel;
    // Thirty seconds, long enough for several jobs and for fuel to flow if either were allowed.
    s.Wait(3000);
    EXPECT_EQ(s.car->PitJob, 1) << "no jobs while serving";
    EXPECT_FLOAT_EQ(s.car->Fuel, fuel);
  }
}

TEST(CarPitStop, SixJobsTakeThreeSecondsEachBeforeRefuelling) {
  PitStopRig s;
  s.WheelAt(1, 0).DamageState[DamageSuspension] = 2;  // 4
  s.WheelAt(1, 0).WearIndex[1] = 0;                   // 5
  s.WheelAt(1, 1).DamageState[DamageToe] = 1;         // 6
  s.WheelAt(0, 0).DamageState[DamageLowerArm] = 3;    // 10
  s.car->ImpactCount = 9;                             // 14 and 15
  s.Stop();
  // Bit n stands for job n. Job 1 is there in every stop, and 17 is refuelling.
  EXPECT_EQ(s.car->PitJobs, 1u << 1 | 1u << 4 | 1u << 5 | 1u << 6 | 1u << 10 | 1u << 14 | 1u << 15 | 1u << 17);
  EXPECT_EQ(s.car->PitState, 2);
  EXPECT_EQ(s.car->PitStops, 1);
  // The damage is gone as soon as the car stops; the jobs that follow only take up the time.
  EXPECT_EQ(s.WheelAt(1, 0).DamageState[DamageSuspension], 0) << "repaired";
  const int32_t start = s.car->StepCount;
  struct Change {
    int32_t after;
    int job;
  } changes[] = {{100, 4}, {400, 5}, {700, 6}, {1000, 10}, {1300, 14}, {1600, 15}, {1900, 17}};
  for (const Change& c : changes) {
    // Waits until one step before the change, so that the checks catch both sides of it. From 100
    // to 400 that is 400 - 1 - 100 = 299 steps, then one more.
    s.Wait(c.after - 1 - (s.car->StepCount - start));
    EXPECT_NE(s.car->PitJob, c.job) << c.after;
    EXPECT_FLOAT_EQ(s.car->Fuel, 10.0f);
    s.Wait(1);
    EXPECT_EQ(s.car->PitJob, c.job) << c.after;
  }
  s.Wait(1);
  EXPECT_GT(s.car->Fuel, 10.0f) << "refuelling";
}

TEST(CarPitStop, RefuellingStopsAtTheTargetWithItsMessage) {
  PitStopRig s;
  // The strategy value is a percentage of the tank, so the target is half the capacity.
  s.rig->race.Slots[0].Info.Strategy[1] = 50;
  const float target = s.car->FuelCapacity * 0.5f;
  ASSERT_GT(target, 10.0f);
  const float rate = VehicleTypeOf(s.car->TypeIndex).RefuelRate;
  s.Stop();
  s.Wait(100);
  ASSERT_EQ(s.car->PitJob, 17);
  EXPECT_FLOAT_EQ(s.car->RefuelTarget, target);
  int steps = 0;
  while (s.car->PitState == 2 && steps < 100000) {
    s.Wait(1);
    ++steps;
  }
  // The rate is per second and a step is 0.01 s. The last step may be a partial one, hence the
  // tolerance of one.
  EXPECT_NEAR(steps, (target - 10.0f) / (0.01f * rate), 1.0f);
  EXPECT_FLOAT_EQ(s.car->Fuel, target);
  EXPECT_EQ(s.car->PitState, 4);
  char expected[64];
  snprintf(expected, sizeof expected, "Finished refuelling : %.1f litres", target);
  EXPECT_STREQ(LastMessageText(), expected);
  // A further second shows that the finished state adds no fuel.
  s.Wait(100);
  EXPECT_FLOAT_EQ(s.car->Fuel, target);
}

TEST(CarPitStop, AFullEnoughTankFinishesAtOnce) {
  PitStopRig s;
  // At 60 percent the tank is above its 50 percent target. Job 17 is missing from the list, yet
  // the car still passes through it after the first 100 steps, and the message gives the fuel
  // actually in the tank.
  s.car->Fuel = s.car->FuelCapacity * 0.6f;
  s.rig->race.Slots[0].Info.Strategy[1] = 50;
  s.Stop();
  EXPECT_EQ(s.car->PitJobs, 1u << 1) << "nothing to fill";
  s.Wait(99);
  EXPECT_EQ(s.car->PitState, 2);
  s.Wait(1);
  EXPECT_EQ(s.car->PitJob, 17);
  EXPECT_EQ(s.car->PitState, 4);
  char expected[64];
  snprintf(expected, sizeof expected, "Finished refuelling : %.1f litres", s.car->FuelCapacity * 0.6f);
  EXPECT_STREQ(LastMessageText(), expected);
}

TEST(CarPitStop, StopGoIsServedByTenSecondsAtRest) {
  struct Case {
    // The penalty is lifted from exactly 1000 steps at rest; at 999 it becomes 3.
    int steps;
    int penaltyAfter;
  } cases[] = {{999, 3}, {1000, 0}, {1500, 0}};
  for (const Case& c : cases) {
    PitStopRig s;
    s.car->PenaltyDue = 4;
    s.rig->Step();
    s.Stop();
    ASSERT_EQ(s.car->PitState, 4);
    s.Wait(c.steps);
    // Leaves only the packet that moving off sends.
    s.rig->ClearPackets();
    s.MoveOff();
    EXPECT_EQ(s.car->PitJob, 0);
    EXPECT_EQ(s.car->StopDuration, c.steps);
    EXPECT_EQ(s.car->StoppedStep, s.car->StepCount);
    EXPECT_EQ(s.car->SpeedingPenalty, c.penaltyAfter) << c.steps;
    ASSERT_EQ(s.rig->Packets().size(), 1u);
    EXPECT_EQ(s.rig->Packets()[0], Bytes({66, CarRaceRig::PlayerId, c.penaltyAfter, 0}));
  }
}

TEST(CarPitStop, OnlineTheStopGoesToTheHost) {
  PitStopRig s;
  OnlineMode = ONLINE_GUEST;
  CarSetup chosen = *s.car->Setup;
  // One flipped bit is enough to make the chosen setup differ from the one on the car.
  chosen.Axles[0].Toe ^= 1;
  for (int changed : {0, 1}) {
    s.rig->race.Slots[0].Choice.Setup = changed ? chosen : *s.car->Setup;
    s.rig->ClearPackets();
    s.car->PitState = 1;
    s.car->PitJob = 0;
    s.car->Fuel = 10.0f;
    s.Stop();
    EXPECT_EQ(s.car->PitStops, 0);
    EXPECT_EQ(s.car->ConditionSent, 1);
    // Bit 16 is set only when the setup changes. The setup then follows in a second packet, with a
    // header of 4 bytes before it.
    EXPECT_EQ(s.car->PitJobs >> 16 & 1u, (unsigned)changed);
    ASSERT_EQ(s.rig->Packets().size(), 1u + changed);
    EXPECT_EQ(s.rig->Packets()[0], Bytes({60, CarRaceRig::PlayerId, !changed, 0}));
    if (changed) {
      std::vector<uint8_t> setup(4 + sizeof(CarSetup), 0);
      setup[0] = 67;
      setup[1] = CarRaceRig::PlayerId;
      std::memcpy(setup.data() + 4, &chosen, sizeof(CarSetup));
      EXPECT_EQ(s.rig->Packets()[1], setup);
    }
    EXPECT_EQ(PacketLog::BlocksSent(), 1);
    // Long enough to finish refuelling, after which exactly one more packet has come.
    s.Wait(100000);
    EXPECT_EQ(s.car->PitState, 4);
    ASSERT_EQ(s.rig->Packets().size(), 2u + changed);
    EXPECT_EQ(s.rig->Packets().back().size(), 52u) << "the condition record once refuelled";
    s.MoveOff();
    EXPECT_EQ(s.car->ConditionSent, 0) << "leaving the box gives the periodic condition record back";
    s.car->StepCount += 10;
  }
}

TEST(CarPitStop, TheCarIsHeldOnTheBrakeWithTheClutchOpenDuringAStop) {
  PitStopRig s;
  s.car->AutoGears = 0;
  struct Case {
    int pitJob, pitState, remote, remoteStop;
    float brake;
    int clutchHeld;
  } cases[] = {
      {0, 0, 0, 0, 0.0f, 0}, {1, 2, 0, 0, 0.125f, 1}, {17, 2, 0, 0, 0.125f, 1},
      {1, 4, 0, 0, 0.125f, 0}, {0, 4, 1, 1, 0.125f, 0}, {0, 0, 1, 0, 0.0f, 0},
  };
  // The clutch is held only in state 2, while the brake is on for the whole stop. A remote car has
  // no job of its own, so its RemotePitStop flag holds the brake instead.
  for (const Case& c : cases) {
    s.car->PitJob = c.pitJob;
    s.car->PitState = c.pitState;
    s.car->RemoteCar = c.remote;
    s.car->RemotePitStop = (uint8_t)c.remoteStop;
    // The same car is used for every case, so what the last one left must not carry over.
    s.car->Brake = 0.0f;
    s.car->ClutchRampLeft = 0.0f;
    CarDrive::SetInputs(*s.car, 0.0f, 0.0f, 0.0f);
    s.car->StepControls(0.01f);
    EXPECT_FLOAT_EQ(s.car->Brake, c.brake) << c.pitJob << " " << c.pitState;
    EXPECT_EQ(s.car->ClutchRampLeft == s.car->ClutchRampTime, c.clutchHeld == 1) << c.pitJob << " " << c.pitState;
  }
  s.car->RemoteCar = 0;
  CarDrive::SetInputs(*s.car, 0.0f, 0.9f, 0.0f);
  // The stop's 0.125 is a lower bound and not a fixed value, so a driver pressing harder keeps
  // 0.9.
  s.car->Brake = 0.9f;
  s.car->PitJob = 1;
  s.car->StepControls(0.01f);
  EXPECT_NEAR(s.car->Brake, 0.9f, 1e-4f) << "a harder brake is kept";
}

}  // namespace

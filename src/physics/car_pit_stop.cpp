// Pit stops: the start at a pit box, the jobs shown one after another,
// refuelling, and leaving (which may serve a stop-go penalty).
#include <algorithm>
#include <cstring>

#include "physics/car.h"
#include "physics/car_race_packets.h"
#include "physics/vehicle_types.h"
#include "race/race.h"
#include "ui/message_lines.h"
#include "world/world.h"

namespace {

enum { RefuelJob = 17, StopGoSteps = 1000 };
// Tyres at or below this share of wear are changed in a stop (per cent).
constexpr int PitTyreWearLimit = 30;

int NearPitBox(const World& world, const FixedVec& p) {
  for (int i = 0; i < world.PitBoxCount && i < World::MaxPitBoxes; ++i) {
    const WorldObject* box = world.PitBoxes[i];
    if (!box) continue;
    const double dx = ((int64_t)p.x - box->X) / 65536.0, dy = ((int64_t)p.y - box->Y) / 65536.0;
    if (dx * dx + dy * dy < 6.25) return 1;
  }
  return 0;
}

// The job bit of a wheel: by axle and side, or by axle alone on types 4 and 10.
int WheelJobBit(const Car& car, const Wheel& w) {
  // The bit returned stands for the wheel's damage and the next one for its tyre: a front right
  // wheel uses 6 and 7.
  const int front = w.AxleIndex != 0;
  if (car.TypeIndex == 4 || car.TypeIndex == 10) return front ? 2 : 8;
  const int right = w.Side > 0.0f;
  return front ? (right ? 6 : 4) : (right ? 12 : 10);
}

int WheelDamaged(const Wheel& w) {
  for (int k = DamageSuspension; k <= DamageToe; ++k)
    if (w.DamageState[k]) return 1;
  return 0;
}

}  // namespace

// PitJob runs from 0 (no stop) through 1 and the jobs up to 16 to 17, refuelling. PitState is 2
// while work goes on and 4 once it is over.
void Car::StepPitStop(RacePlayer* slot, int stoppedChanged, float dt) {
  const Race* race = CurrentRace;
  const int online = IsOnline();
  const int silenced = race && race->MessagesSilenced;
  // 1-2. The start.
  if (stoppedChanged && Stopped && PitJob == 0 && PitState != 2 && PitState != 4 && StepCount > 2000 &&
      CurrentWorld && NearPitBox(*CurrentWorld, Position)) {
    PitJob = 1;
    PitStopStep = StepCount;
    // No work is done in these cases. PitState 4 refuses another start until StepPitLane clears it
    // outside the lane, while PitJob 1 lets moving off run the leaving part, which judges a
    // stop-go penalty.
    if (PenaltyDue == 2 || PenaltyDue == 4 || PitState == 3) {
      PitState = 4;
      return;
    }
    // The job list must be complete before Repair below, which clears the damage and ImpactCount
    // that it is built from.
    uint32_t jobs = 1u << 1;
    for (int i = 0; i < WheelCount; ++i) {
      const Wheel& w = Wheels[i];
      const int b = WheelJobBit(*this, w);
      if (WheelDamaged(w)) jobs |= 1u << b;
      if (w.IsTyreWorn(PitTyreWearLimit)) jobs |= 1u << (b + 1);
    }
    const int setupChanged = slot && Setup && !CarSetup::Equals(&slot->Choice.Setup, Setup);
    if (setupChanged) jobs |= 1u << 16;
    if (Fuel < GetRefuelTarget(slot)) jobs |= 1u << 17;
    if (ImpactCount > 2) jobs |= 1u << 14;
    if (ImpactCount > 8) jobs |= 1u << 15;
    PitJobs = jobs;
    // Offline the repair happens at once and the jobs that follow are only a display; online the
    // choice is queued as packets instead.
    if (!online) {
      ++PitStops;
      if (slot) Repair(PitTyreWearLimit);
    } else if (slot) {
      ConditionSent = 1;
      QueueShortPacket(60, slot->Info.PlayerId, !setupChanged, 0);
      if (setupChanged) {
        uint8_t packet[124] = {67, slot->Info.PlayerId};
        memcpy(packet + 4, &slot->Choice.Setup, sizeof(CarSetup));
        QueueGamePacket(packet, sizeof packet);
      }
      SendGameBlock(0);
    }
    PitState = 2;
    // A step is 0.01 s, so the first job lasts one second and each later one three.
    PitJobStep = StepCount + 100;
    return;
  }
  // 4. Leaving.
  if (stoppedChanged && !Stopped && PitJob != 0) {
    PitJob = 0;
    // The stop's own record has gone; the periodic one takes over again.
    ConditionSent = 0;
    StopDuration = StepCount - StoppedStep;
    StoppedStep = StepCount;
    if (PenaltyDue == 4) {
      // 1000 steps are ten seconds: a stop of 999 steps leaves penalty 3, one of 1000 clears it.
      SpeedingPenalty = StopDuration >= StopGoSteps ? 0 : 3;
      if (slot) QueueShortPacket(66, slot->Info.PlayerId, SpeedingPenalty, 0);
    }
    return;
  }
  // 3. The jobs, then refuelling.
  if (PitJob == 0 || PitState != 2) return;
  if (PitJob < RefuelJob && StepCount >= PitJobStep) {
    // With bits 1, 6 and 17 set, the search goes from job 1 to 6, then past 16, which starts
    // refuelling. Bit 17 is not looked at here; the fuel level decides.
    int next = PitJob + 1;
    while (next <= 16 && !(PitJobs >> next & 1u)) ++next;
    PitJobStep = StepCount + 300;
    if (next <= 16) {
      PitJob = next;
      return;
    }
    PitJob = RefuelJob;
    RefuelTarget = GetRefuelTarget(slot);
    if (Fuel >= RefuelTarget) {
      if (!silenced) AddMessageFloat("Finished refuelling : %.1f litres", Fuel, &LightGrey);
      PitState = 4;
    }
    return;
  }
  // Once the tank has reached the target this returns on later steps, so the message and the
  // record below go out once.
  if (PitJob != RefuelJob || !(Fuel < RefuelTarget)) return;
  // The minimum makes the last portion land exactly on the target, which the next test relies on.
  Fuel = std::min(RefuelTarget, Fuel + dt * VehicleTypeOf(TypeIndex).RefuelRate);
  if (Fuel < RefuelTarget) return;
  if (!silenced) AddMessageFloat("Finished refuelling : %.1f litres", Fuel, &LightGrey);
  PitState = 4;
  if (online && slot) {
    uint8_t record[52];
    BuildConditionRecord(record, slot->Info.PlayerId);
    QueueGamePacket(record, sizeof record);
  }
}

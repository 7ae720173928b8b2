// The car's timing lines: splits, laps, the qualifying end and the finish.
#include <algorithm>

#include "physics/car.h"
#include "physics/car_race_packets.h"
#include "race/ai_driver.h"
#include "race/lap_data.h"
#include "race/race.h"
#include "remote/tessel.h"
#include "ui/text_table.h"
#include "world/world.h"

void Car::ResetTimingState() {
  RaceStartFlag = 1;
  TimingState = 1;
  RaceTime = RaceStartStep = LapStartStep = 0;
  Finished = ResultFinal = 0;
  LapsDone = LapsShown = 0;
  LapTime = PrevLapDelta = PrevLapTime = TotalTime = 0;
  for (int32_t& t : SplitTimes) t = 0;
  PenaltyDue = SpeedingPenalty = 0;
  PitStops = ConditionSent = 0;
  BlueCount = YellowCount = 0;
  LastLineFinish = 0;
  TimePenalty = 0;
  StatusText = nullptr;
}

void Car::StartRaceTiming() {
  const Race* race = CurrentRace;
  LapStartStep = RaceStartStep = race && race->RaceLength != 0 ? race->StartDelay * 100 : 0;
  StepCount = race ? race->StepCounter : 0;
  RaceStartFlag = 1;
  if (!race || race->SessionState != 2) {
    TimingState = 2;
    TimingChanged = 1;
  }
}

void Car::MarkFinished() {
  Finished = 1;
  if (!StatusText) StatusText = Text(T_3a_cpfinish);
}

void Car::MarkQualifyingOver() {
  Finished = 1;
  RaceWord = 0;
  StatusText = Text(T_3a_endoqual);
}

void Car::AdvanceLapState() {
  if (LapState == 1 || LapState == 3) ++LapState;
}

RacePlayer* Car::FindRaceSlot() const {
  Race* race = CurrentRace;
  if (!race) return nullptr;
  for (int i = 0; i < race->SlotCount && i < Race::MaxSlots; ++i)
    if (race->Slots[i].Car == this) return &race->Slots[i];
  return nullptr;
}

float Car::GetRefuelTarget(const RacePlayer* slot) const {
  const float share = slot ? (float)slot->Info.Strategy[1] / 100.0f : 1.0f;
  return share < 1.0f ? FuelCapacity * share : FuelCapacity;
}

float Car::GetSlowSpeed() const {
  const float setting = CurrentRace ? (float)CurrentRace->SlowSpeed : 255.0f;
  return 0.5f * std::min(setting, TopSpeedEstimate);
}

namespace {

// In qualifying, once its length has run out, the car's qualifying is over.
void CheckQualifyingEnd(Car& car, const Race& race) {
  if (race.SessionState == 2 && (int32_t)(race.StepCounter - race.StartDelay * 100u) > race.QualifyingLength * 6000)
    car.MarkQualifyingOver();
}

}  // namespace

int Car::CrossTimingLine(int line) {
  Race* race = CurrentRace;
  if (!race) return 0;
  // 1. A finished car times nothing more in a timed route or outside a race.
  if (Finished && (race->TimedRouteActive || !IsRaceSession())) return 0;
  RacePlayer* slot = FindRaceSlot();
  if (!slot) return 0;
  const int slotIndex = (int)(slot - race->Slots);
  const int online = IsOnline();
  const int checkpoints = CurrentWorld ? CurrentWorld->GetCheckpointCount() : 0;
  // 2. A split.
  if (line != 1) {
    if (line != TimingState) return 0;
    LapTime = StepCount - LapStartStep;
    RaceTime = StepCount - RaceStartStep;
    if (online) {
      uint8_t packet[8] = {38, slot->Info.PlayerId, (uint8_t)(TimingState + 1), 0};
      PutLittle32(packet + 4, LapTime);
      QueueGamePacket(packet, sizeof packet);
      SendGameBlock(0);
    } else {
      Tessel::SendSplit(slotIndex, line, LapTime);
      AdvanceLapState();
    }
    LastLineFinish = 0;
    if (TimingState == checkpoints) race->SetNextLapValid(CountWheelsOffPath(this));
    SplitTimes[std::clamp(line - 2, 0, 3)] = LapTime;
    TimingChanged = 1;
    ++TimingState;
    return 1;
  }
  // 3. The first crossing after the start begins the lap distance and fuel count.
  if (RaceStartFlag) {
    RaceStartFlag = 0;
    LapDistance = 0.0;
    LastFuel = Fuel;
  }
  // 4. Not every split passed: at most the first timed lap starts.
  if (TimingState != checkpoints + 1) {
    if (!IsRaceSession() && TimingState == 1) {
      RaceTime = StepCount - RaceStartStep;
      race->AdvanceLapValidity();
      LapStartStep = RaceStartStep = StepCount;
      TimingState = 2;
      TimingChanged = 1;
      if (RafState) RafState = OpenRAF(this) ? 2 : 0;
      CheckQualifyingEnd(*this, *race);
    }
    return 0;
  }
  // 5. A complete lap.
  if (LastFuel != 0.0f && LastFuel > Fuel) {
    ++FuelLaps;
    FuelLapSum += LastFuel - Fuel;
  }
  LastFuel = Fuel;
  // The change from the previous lap's time (LapTime itself holds the last
  // split's time by now).
  LapTime = StepCount - LapStartStep;
  PrevLapDelta = LapTime - PrevLapTime;
  PrevLapTime = LapTime;
  RaceTime = StepCount - RaceStartStep;
  LapValid = race->CurrentLapValid;
  SplitTimes[3] = LapTime;
  if (RafState == 1)
    RafState = OpenRAF(this) ? 2 : 0;
  else if (RafState == 2)
    CloseRAF(this);
  CheckQualifyingEnd(*this, *race);
  if (!online && race->SessionState == 2) race->SubmitLapTime(slotIndex, LapTime, 0);
  if (BestLap < 0 || LapTime < BestLap) BestLap = LapTime;
  LastLapDistance = LapDistance;
  LapDistance = 0.0;
  LastLineFinish = 1;
  BestLapRecord& best = race->BestLap;
  if (race->HotLapMode && race->CurrentLapValid == 1 &&
      (best.Lap == 0 || best.SplitCount != checkpoints || best.Splits[3] > LapTime)) {
    best.SplitCount = checkpoints;
    best.Lap = LapsDone + 1;
    for (int i = 0; i < 4; ++i) best.Splits[i] = SplitTimes[i];
  }
  race->AdvanceLapValidity();
  if (slot->Driver) slot->Driver->RequestReoptimise();
  if (CurrentWorld) CurrentWorld->LapFlag = 1;
  TimingState = 2;
  TimingChanged = 1;
  LapStartStep = StepCount;
  if (!ResultFinal) TotalTime = StepCount - RaceStartStep;
  ++LapsDone;
  // 6. The finish.
  if (IsRaceSession()) {
    if (!race->TimedRouteActive) {
      // A result already entered ends everybody's race at the line.
      if (!Finished && (race->ResultCount > 0 || IsFinishLap(LapsDone, TotalTime, this))) {
        MarkFinished();
        if (!online) race->SubmitFinish(slotIndex, TotalTime, LapsDone);
      }
    } else if (LapsDone == race->GetLapCount()) {
      MarkFinished();
      if (!online) race->SubmitLapTime(slotIndex, BestLap, TotalTime + TimePenalty);
    }
  }
  // 7. Online the lap is sent to the others; offline it is reported and shown.
  if (online) {
    uint8_t packet[12] = {39, slot->Info.PlayerId, (uint8_t)LapsDone, (uint8_t)(LapsDone >> 8)};
    PutLittle32(packet + 4, LapTime);
    PutLittle32(packet + 8, TotalTime);
    QueueGamePacket(packet, sizeof packet);
    SendGameBlock(0);
    return 1;
  }
  Tessel::SendLap("", slotIndex, LapTime);  // offline: no user names
  LapsShown = LapsDone;
  return 1;
}

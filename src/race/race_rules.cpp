// The race's lap rules and results as the cars report them.
#include <cstring>

#include "frame/crc.h"

#include "physics/car.h"
#include "race/ai_driver.h"
#include "race/race.h"
#include "remote/tessel.h"

void Race::InvalidateHotLap(int reason) {
  if (CurrentLapValid == 1) CurrentLapValid = 2;
  if (reason != 3 && NextLapValid == 1) NextLapValid = 2;
}

int Race::AdvanceLapValidity() {
  CurrentLapValid = NextLapValid;
  NextLapValid = 0;
  return CurrentLapValid;
}

int Race::GetLapCount() const {
  if (RaceLength > 190) return 1;
  if (RaceLength > 100) return 10 * RaceLength - 900;
  return RaceLength;
}

void Race::SubmitFinish(int slotIndex, int32_t totalTime, int laps) {
  Car* car = CarInSlot(*this, slotIndex);
  if (!car || ResultCount >= MaxResults) return;
  RaceResult entry{};
  const PlayerInfo& info = Slots[slotIndex].Info;
  std::memcpy(entry.Name, info.Name, sizeof entry.Name);  // name and plate
  std::memcpy(entry.CarCode, car->CarCode, 3);
  entry.Laps = (uint16_t)laps;
  entry.Flags = info.Flags;
  entry.Time = totalTime;
  entry.BestLap = car->BestLap;
  entry.PitStops = car->PitStops;
  switch (car->PenaltyDue) {
    case 1: case 2: entry.ResultFlags |= RaceResult::DisqualifiedDrive; break;
    case 3: case 4: entry.ResultFlags |= RaceResult::DisqualifiedStop; break;
    case 5: entry.Time += 3000; entry.ResultFlags |= RaceResult::Added30; break;
    case 6: entry.Time += 4500; entry.ResultFlags |= RaceResult::Added45; break;
    default: break;
  }
  int at = ResultCount;
  while (at > 0 && (Results[at - 1].Laps < entry.Laps ||
                    (Results[at - 1].Laps == entry.Laps && Results[at - 1].Time > entry.Time))) {
    Results[at] = Results[at - 1];
    --at;
  }
  Results[at] = entry;
  ++ResultCount;
  car->ResultFinal = 1;
}

void Race::SubmitLapTime(int slotIndex, int32_t lapTime, int32_t totalTime) {
  int i = 0;
  while (i < LapTimeCount && LapTimes[i].Slot != slotIndex) ++i;
  if (i == LapTimeCount) {
    if (LapTimeCount >= MaxResults) return;
    ++LapTimeCount;
  } else if (LapTimes[i].LapTime <= lapTime) {
    return;
  }
  LapTimes[i] = LapTimeEntry{slotIndex, lapTime, totalTime};
  if (Tessel::IsReporting()) Tessel::SendLap(1, slotIndex, lapTime);
}

void ConfirmPendingResults(Race& race) {
  for (int i = 0; i < race.ResultCount && i < Race::MaxResults; ++i) race.Results[i].ResultFlags |= RaceResult::Confirmed;
  race.ResultsPending = 0;
}

void Race::StepAIDrivers() {
  for (int i = 0; i < SlotCount && i < MaxSlots; ++i) {
    AIDriver* driver = Slots[i].Driver;
    Car* car = CarInSlot(*this, i);
    if (!driver || !car || Slots[i].Info.Kind != PlayerInfo::LocalAI) continue;
    if (driver->Drive) {
      driver->Drive(driver, car, StepCounter);
      continue;
    }
    if (driver->DrivenCar != car) {
      driver->DrivenCar = car;
      driver->Reset();
    }
    driver->Step(0.01f);
  }
}

void Race::UpdateOrder() {
  int count = 0;
  for (int i = 0; i < SlotCount && i < MaxSlots; ++i) {
    const Car* car = CarInSlot(*this, i);
    if (!car) continue;
    int at = count++;
    for (; at > 0; --at) {
      const Car* ahead = CarInSlot(*this, Order[at - 1]);
      if (ahead->LapsDone > car->LapsDone || (ahead->LapsDone == car->LapsDone && ahead->TotalTime <= car->TotalTime)) break;
      Order[at] = Order[at - 1];
    }
    Order[at] = (uint8_t)i;
  }
  OrderCount = (uint8_t)count;
}

uint32_t Race::StateChecksum() {
  uint32_t reg = 0;
  const Race* race = CurrentRace;
  for (int i = 0; race && i < race->SlotCount; ++i) {
    const Car* car = CarInSlot(*race, i);
    if (!car) continue;
    reg = CrcAddBytes(reg, &car->Position, sizeof car->Position);
    reg = CrcAddBytes(reg, &car->Orientation, sizeof car->Orientation);
    reg = CrcAddBytes(reg, &car->Velocity, sizeof car->Velocity);
    reg = CrcAddBytes(reg, &car->AngularMomentum, sizeof car->AngularMomentum);
  }
  return reg;
}

void NotifyObjectHit(const FixedVec&, float) {}

int IsRaceSession() { return CurrentRace && CurrentRace->RaceLength != 0 && CurrentRace->SessionState != 2; }

int CountWheelsOffPath(const Car* car) {
  int on = 0;
  for (int i = 0; i < car->WheelCount; ++i) on += car->Wheels[i].SurfaceKind == 3 || car->Wheels[i].SurfaceKind == 4;
  return on < 3 ? 1 : 0;
}

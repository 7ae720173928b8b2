#include "race/race.h"

#include "physics/car.h"
#include "remote/tessel.h"

Race* CurrentRace = nullptr;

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

Car* CarInSlot(const Race& race, int slotIndex) {
  if (slotIndex < 0 || slotIndex >= race.SlotCount || slotIndex >= Race::MaxSlots) return nullptr;
  RigidBody* body = race.Slots[slotIndex].Car;
  return body && body->GetKind() == 1 ? static_cast<Car*>(body) : nullptr;
}

void Race::SubmitFinish(int slotIndex, int32_t totalTime, int laps) {
  Car* car = CarInSlot(*this, slotIndex);
  if (!car || ResultCount >= MaxResults) return;
  RaceResult entry{slotIndex, laps, totalTime, 0};
  switch (car->PenaltyDue) {
    case 1: case 2: entry.Unserved = 1; break;
    case 3: case 4: entry.Unserved = 2; break;
    case 5: entry.Time += 3000; break;
    case 6: entry.Time += 4500; break;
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

void NotifyObjectHit(const FixedVec& position, float radius) {}

int IsRaceSession() { return CurrentRace && CurrentRace->RaceLength != 0 && CurrentRace->SessionState != 2; }

int CountWheelsOffPath(const Car* car) {
  int on = 0;
  for (int i = 0; i < car->WheelCount; ++i) on += car->Wheels[i].SurfaceKind == 3 || car->Wheels[i].SurfaceKind == 4;
  return on < 3 ? 1 : 0;
}

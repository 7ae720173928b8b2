// The race's lap rules: hot-lap validity, the lap count, the start reset
// and the race order.
#include <cstdio>
#include <cstring>

#include "frame/crc.h"
#include "net/online_session.h"
#include "race/path_follower.h"
#include "race/race_length.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "world/world.h"

#include "physics/car.h"
#include "race/ai_driver.h"
#include "race/race.h"
#include "remote/tessel.h"

// Validity is 1 while a lap counts and 2 once spoiled. Only a change from 1 to 2 prints a message,
// so further incidents in a spoiled lap stay silent.
void Race::InvalidateHotLap(int reason) {
  int changed = 0;
  if (CurrentLapValid == 1) CurrentLapValid = 2, changed = 1;
  // Reason 3 spoils the current lap alone; the others spoil the next one too.
  if (reason != 3 && NextLapValid == 1) NextLapValid = 2, changed = 1;
  if (!changed || reason < 0 || reason > 3) return;
  static const TextId words[4] = {T_3a_hli_grnd, T_3a_hli_wall, T_3a_hli_obje, T_3a_hli_wron};
  char text[128];
  std::snprintf(text, sizeof text, Text(T_3a_htlpinvl), Text(words[reason]));
  AddInfoMessage(text);
}

int Race::AdvanceLapValidity() {
  CurrentLapValid = NextLapValid;
  NextLapValid = 0;
  return CurrentLapValid;
}

void Race::ClearHotLapBest() { BestLap = BestLapRecord{}; }

// Codes above 190 count as one lap here, where GetRaceLaps would give 0.
int Race::GetLapCount() const { return RaceLength > 190 ? 1 : GetRaceLaps(RaceLength); }

void Race::Reset(int keep) {
  for (int i = 0; i < SlotCount && i < MaxSlots; ++i) Slots[i].ResetControls();
  HotLapMode = CurrentLapValid = NextLapValid = 0;
  OrderCount = 0;
  ResultsPending = 0;
  if (HotLapOption && OnlineMode == ONLINE_NONE && SlotCount == 1 && Slots[0].Info.Kind == PlayerInfo::LocalHuman) {
    HotLapMode = 1;
    // Only the next lap starts valid, so the stretch before the first AdvanceLapValidity does not
    // count as a hot lap.
    NextLapValid = 1;
  }
  if (!keep && !LayoutStartActive) ClearResults();
}

void Race::SendOdometers() {
  for (int i = 0; i < SlotCount && i < MaxSlots; ++i)
    if (Car* car = CarInSlot(*this, i)) car->SendOdometer(&Slots[i].Info);
}

void Race::StepAIDrivers() {
  for (int i = 0; i < SlotCount && i < MaxSlots; ++i) {
    AIDriver* driver = Slots[i].Driver;
    Car* car = CarInSlot(*this, i);
    if (!driver || !car || Slots[i].Info.Kind != PlayerInfo::LocalAI) continue;
    // A driver with its own Drive function bypasses the built-in stepping and the DrivenCar check.
    if (driver->Drive) {
      driver->Drive(driver, car, StepCounter);
      continue;
    }
    // A change of car resets the driver before its first step with the new one.
    if (driver->DrivenCar != car) {
      driver->DrivenCar = car;
      driver->Reset();
    }
    driver->Step(0.01f);
  }
}

// Nodes past the finish node, round the path; -1 while the car's place is unknown.
static int DistancePastFinish(const Car& car, const TrackPath& path) {
  if (!car.Follower || car.Follower->Node < 0) return -1;
  // Adding NodeCount keeps the remainder from going negative: with 500 nodes and the finish at 10,
  // node 5 gives 495, nearly a full lap.
  return (car.Follower->Node - path.FinishNode + path.NodeCount) % path.NodeCount;
}

// Sorts by insertion: more laps first, then the greater distance past the finish. Without a path
// or a race session the order stays empty.
void Race::UpdateOrder() {
  OrderCount = 0;
  const TrackPath* path = CurrentWorld ? CurrentWorld->Path : nullptr;
  if (!path || !IsRaceSession() || path->NodeCount <= 0 || path->FinishNode < 0) return;
  int count = 0;
  int distance[MaxSlots];
  for (int i = 0; i < SlotCount && i < MaxSlots; ++i) {
    const Car* car = CarInSlot(*this, i);
    if (!car) continue;
    distance[i] = DistancePastFinish(*car, *path);
    int at = 0;
    for (; at < count; ++at) {
      const Car* listed = CarInSlot(*this, Order[at]);
      // Listed slots were handled in earlier rounds, so their distances are already set. An
      // unknown place, -1, ranks behind known ones on the same lap, and ties keep slot order.
      if (listed->LapsDone < car->LapsDone || (listed->LapsDone == car->LapsDone && distance[Order[at]] < distance[i]))
        break;
    }
    for (int k = count; k > at; --k) Order[k] = Order[k - 1];
    Order[at] = (uint8_t)i;
    ++count;
  }
  OrderCount = (uint8_t)count;
}

// Chains the raw bytes of each car's motion state in slot order, so changing the field or slot
// order changes the result. It reads CurrentRace, not this object, and gives 0 without one.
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
  // The result is a flag, not a count: two wheels on kinds 3 or 4 give 1, three give 0.
  return on < 3 ? 1 : 0;
}

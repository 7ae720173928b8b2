// The one results table: finishes and lap times entered at their places,
// confirmed once nobody can pass them any more, and announced.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "race/race.h"
#include "remote/tessel.h"
#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"

namespace {

// The name part of a result or a player (the first 24 bytes), terminated.
void CopyName(char* out25, const char* name) {
  // Reads 24 bytes whatever the name's length, so the source must be a field at least that long.
  std::memcpy(out25, name, 24);
  out25[24] = 0;
}

void AddNamedMessage(const char* format, const char* name, const Colour4* colour) {
  char text[128];
  std::snprintf(text, sizeof text, format, name);
  AddMessage(text, colour, -1);
}

int IsLocalHumanSlot(const Race& race, int slot) {
  return slot >= 0 && slot < race.SlotCount && race.Slots[slot].Info.Kind == PlayerInfo::LocalHuman;
}

int IsDisqualified(const RaceResult& r) { return (r.ResultFlags & RaceResult::DisqualifyingMask) != 0; }

// Whether some car still racing could pass the entry.
int IsStillOpen(const Race& race, const RaceResult& r) {
  // Finished cars and empty slots cannot pass anybody. An entry with 8 laps stays open while an
  // unfinished car has done 8 or more, since that car may still finish ahead of it.
  for (int i = 0; i < race.SlotCount && i < Race::MaxSlots; ++i) {
    const Car* car = CarInSlot(race, i);
    if (!car || car->Finished) continue;
    if (car->LapsDone >= r.Laps) return 1;
    // Added time can let a car one lap short get ahead, so a penalised entry with 10 laps also
    // waits for cars on 9.
    if ((r.ResultFlags & RaceResult::TimePenaltyMask) && car->LapsDone + 1 == r.Laps) return 1;
  }
  return 0;
}

}  // namespace

void RaceResult::Set(const PlayerInfo& info, const char* carCode, int32_t time, int32_t bestLap, uint8_t resultFlags,
                     int laps, uint8_t pitStops) {
  // Clearing first leaves CarCode zero when no code is given.
  std::memset(this, 0, sizeof *this);
  std::memcpy(Name, info.Name, sizeof Name);  // name and plate
  Name[sizeof Name - 1] = 0;
  if (carCode) std::memcpy(CarCode, carCode, 3);
  Flags = info.Flags;
  Time = time;
  BestLap = bestLap;
  ResultFlags = resultFlags;
  Laps = (uint16_t)laps;
  PitStops = pitStops;
}

// Settles any penalty due, places the entry, marks the car finished and starts the wait for
// confirmation. An empty slot or a full table changes nothing.
void Race::SubmitFinish(int slotIndex, int32_t totalTime, int laps) {
  Car* car = CarInSlot(*this, slotIndex);
  if (!car || ResultCount >= MaxPlayers() || ResultCount >= MaxResults) return;
  RaceRunning = 0;
  uint8_t flags = 0;
  // Added time goes into the total before the entry is placed, so the order below already reflects
  // it.
  switch (car->PenaltyDue) {
    case 1: case 2: flags = RaceResult::DisqualifiedDrive; car->StatusText = Text(T_3a_dsqulcap); break;
    case 3: case 4: flags = RaceResult::DisqualifiedStop; car->StatusText = Text(T_3a_dsqulcap); break;
    case 5: totalTime += 3000; flags = RaceResult::Added30; break;
    case 6: totalTime += 4500; flags = RaceResult::Added45; break;
    default: break;
  }
  if (OnlineMode != ONLINE_NONE && MustPitRule && !(flags & RaceResult::DisqualifyingMask) && car->PitStops == 0) {
    flags |= RaceResult::MissedPitStop;
    car->StatusText = Text(T_3a_dsqulcap);
  }
  RaceResult entry;
  entry.Set(Slots[slotIndex].Info, car->CarCode, totalTime, car->BestLap, flags, laps, car->PitStops);
  // Disqualified entries go to the end. Others go before the first entry that is disqualified, has
  // fewer laps, or has equal laps and a longer time: 10 laps in 60000 goes ahead of 10 laps in
  // 60500 and of 9 laps in 55000. An exact tie stays behind the earlier entry.
  int at = ResultCount;
  if (!(flags & RaceResult::DisqualifyingMask) && ResultCount > 0) {
    for (at = 0; at < ResultCount; ++at) {
      const RaceResult& r = Results[at];
      if (IsDisqualified(r) || r.Laps < entry.Laps || (r.Laps == entry.Laps && r.Time > entry.Time)) break;
    }
  }
  const int last = ResultCount < MaxResults ? ResultCount : MaxResults - 1;
  // Moves from the end backwards, so no entry is overwritten before it has been copied down.
  for (int i = last; i > at; --i) Results[i] = Results[i - 1];
  Results[at] = entry;
  car->MarkFinished();
  car->ResultFinal = 1;
  // Each new finish restarts the wait of 100 steps for the whole table.
  ConfirmationStep = (int32_t)(StepCounter + 100);
  ResultsPending = 1;
  ++ResultCount;
  // The nested calls below find a count above 1 and return here, so the recursion goes one level
  // deep.
  if (ResultCount != 1) return;
  // The first finish: a car whose reported crossing came later than it is
  // finished with that crossing.
  for (int i = 0; i < SlotCount && i < MaxSlots; ++i) {
    Car* other = CarInSlot(*this, i);
    if (!other || other == car || other->Finished || other->LapsDone == 0) continue;
    if (other->TotalTime > totalTime) SubmitFinish(i, other->TotalTime, other->LapsDone);
  }
}

// A non-zero total is compared by total time, and only a zero total falls back to the best lap. A
// tie does not beat the entry.
static int Beats(int32_t lap, int32_t total, const RaceResult& r) { return total ? total < r.Time : lap < r.BestLap; }

// Keeps one entry per name, compared without regard to case. A new name is inserted while there is
// room, and a known one is replaced only by a better time.
void Race::SubmitLapTime(int slotIndex, int32_t lapTime, int32_t totalTime) {
  if (slotIndex < 0 || slotIndex >= SlotCount) return;
  int found = -1;
  for (int i = 0; i < ResultCount && found < 0; ++i)
    if (!strncasecmp(Results[i].Name, Slots[slotIndex].Info.Name, 24)) found = i;
  if (found < 0 && ResultCount < MaxPlayers()) {
    InsertLapTime(slotIndex, lapTime, totalTime);
    return;
  }
  if (found >= 0 && Beats(lapTime, totalTime, Results[found])) {
    // The old entry goes first; otherwise the name would stand twice and a full table would refuse
    // the new time.
    for (int i = found; i + 1 < ResultCount; ++i) Results[i] = Results[i + 1];
    --ResultCount;
    InsertLapTime(slotIndex, lapTime, totalTime);
    return;
  }
  if (Tessel::IsReporting()) {
    // A lap that did not enter the table goes out at position 0.
    RaceResult lap;
    const Car* car = CarInSlot(*this, slotIndex);
    lap.Set(Slots[slotIndex].Info, car ? car->CarCode : nullptr, totalTime, lapTime, 0, 0, 0);
    Tessel::SendResult(lap, slotIndex, 0);
  }
}

void Race::InsertLapTime(int slotIndex, int32_t lapTime, int32_t totalTime) {
  if (ResultCount >= MaxPlayers() || ResultCount >= MaxResults || slotIndex < 0 || slotIndex >= SlotCount) return;
  int at = 0;
  while (at < ResultCount && !Beats(lapTime, totalTime, Results[at])) ++at;
  for (int i = ResultCount; i > at; --i) Results[i] = Results[i - 1];
  const Car* car = CarInSlot(*this, slotIndex);
  Results[at].Set(Slots[slotIndex].Info, car ? car->CarCode : nullptr, totalTime, lapTime, 0, 0, 0);
  ++ResultCount;
  if (totalTime) {
    // The last row is tested before the first, so a lone entry gets sound 2 and not 5.
    if (at == ResultCount - 1) PlayInterfaceSound(2);
    else PlayInterfaceSound(at == 0 ? 5 : 6);
  }
  Tessel::SendResult(Results[at], slotIndex, at);
}

void Race::ClearResults() {
  std::memset(Results, 0, sizeof Results);
  ResultCount = 0;
  ConfirmationStep = 0;
}

// One unconfirmed entry is enough to restart the wait; with none, nothing changes.
void Race::ExtendConfirmTime() {
  for (int i = 0; i < ResultCount; ++i)
    if (!(Results[i].ResultFlags & RaceResult::Confirmed)) {
      ConfirmationStep = (int32_t)(StepCounter + 100);
      ResultsPending = 1;
      return;
    }
}

int Race::IsConfirmationDue() const {
  // The signed difference stays right when the step counter wraps. With confirmation due at 600,
  // step 599 gives -1 and step 600 gives 0, which is due.
  return ResultsPending && (int32_t)(StepCounter - (uint32_t)ConfirmationStep) >= 0;
}

// Each unconfirmed entry is either still open, so it is announced once and kept for another pass,
// or becomes final here.
void Race::ConfirmResults() {
  ConfirmationStep = 0;
  ResultsPending = 0;
  int confirmed = 0;
  // In session state 2 or on a timed route, entries are confirmed without waiting for other cars.
  const int openRules = SessionState != 2 && !TimedRouteActive;
  for (int i = 0; i < ResultCount; ++i) {
    RaceResult& r = Results[i];
    if (r.ResultFlags & RaceResult::Confirmed) continue;
    char name[25];
    CopyName(name, r.Name);
    int slot = -1;
    // An entry holds no slot number, so its player is found by name; slot stays -1 if no slot has
    // it.
    for (int s = 0; s < SlotCount && slot < 0; ++s)
      if (!strncasecmp(Slots[s].Info.Name, r.Name, 24)) slot = s;
    if (openRules && !IsDisqualified(r) && IsStillOpen(*this, r)) {
      ResultsPending = 1;
      // The flag keeps the provisional message from repeating on every later pass.
      if (!(r.ResultFlags & RaceResult::Announced)) {
        r.ResultFlags |= RaceResult::Announced;
        // Laps behind the leading entry: 20 against 19 gives 1 and the singular text.
        const int behind = Results[0].Laps - r.Laps;
        char text[128];
        if (behind <= 0) std::snprintf(text, sizeof text, Text(T_3a_x_finish), name);
        else if (behind == 1) std::snprintf(text, sizeof text, Text(T_3g_x_fin1be), name);
        else std::snprintf(text, sizeof text, Text(T_3g_x_finxbe), name, behind);
        AddMessage(text, &LightGrey, -1);
        if (IsLocalHumanSlot(*this, slot)) PlayInterfaceSound(6);
      }
      continue;
    }
    const int announced = (r.ResultFlags & RaceResult::Announced) != 0;
    // The earlier announcement is remembered before its flag is dropped: it selects the confirming
    // words and avoids a second finish sound.
    r.ResultFlags = (uint8_t)((r.ResultFlags | RaceResult::Confirmed) & ~RaceResult::Announced);
    confirmed = 1;
    if (slot < 0) {
      AddMessage(Text(T_3a_unknwfin), &LightRed, -1);
    } else if (!IsDisqualified(r)) {
      AnnounceFinish(slot, i, !announced);
    } else if (!announced) {
      AddNamedMessage(Text(T_3g_x_disqua), name, &LightGrey);
    }
  }
  // Entries still open are looked at again a second later.
  if (ResultsPending) ConfirmationStep = (int32_t)(StepCounter + 100);
  if (confirmed) PlayInterfaceSound(2);
}

// place counts from 0, while GetPlaceText counts from 1. With final 0 the car's status text is
// still set, but no sound is played.
void AnnounceFinish(int slot, int place, int final) {
  Race* race = CurrentRace;
  if (!race || slot < 0 || slot >= race->SlotCount) return;
  char name[25];
  CopyName(name, race->Slots[slot].Info.Name);
  Car* car = CarInSlot(*race, slot);
  char text[128];
  if (race->SlotCount == 1) {
    AddNamedMessage(Text(T_3a_x_finish), name, &Peach);
  } else if (place != 0) {
    std::snprintf(text, sizeof text, final ? Text(T_3a_x_finplc) : Text(T_3g_x_conplc), name, GetPlaceText(place + 1));
    AddMessage(text, &Peach, -1);
  } else {
    AddNamedMessage(Text(T_3a_x_wonrac), name, &LightYellow);
  }
  if (final && race->Slots[slot].Info.Kind == PlayerInfo::LocalHuman)
    PlayInterfaceSound(place == 0 && race->SlotCount > 1 ? 5 : 6);
  if (car && race->SlotCount > 1) car->StatusText = place == 0 ? Text(T_3a_cpwinner) : GetPlaceText(place + 1);
}

const char* GetPlaceText(int place) {
  if (place < 1 || place > MaxPlayers() || place > Race::MaxResults) return Text(T_3a_fnshuncl);
  static const TextId first16 = T_3a_fnsh_1st, from17 = T_3g_fnsh17th;
  // The texts lie in two runs, so the ids in each must stay consecutive: place 16 is first16 + 15
  // and place 17 is from17 itself.
  return place <= 16 ? Text((TextId)(first16 + place - 1)) : Text((TextId)(from17 + place - 17));
}

// Looks for an unconfirmed entry held up by a stopped car and queues a packet about the first such
// car, at most one per call. Returns 1 if it queued one.
int Race::CheckStoppedAfterFinish() {
  if (SessionState == 2 || TimedRouteActive) return 0;
  for (int i = 0; i < ResultCount; ++i) {
    const RaceResult& r = Results[i];
    if (IsDisqualified(r) || (r.ResultFlags & RaceResult::Confirmed)) continue;
    for (int s = 0; s < SlotCount && s < MaxSlots; ++s) {
      const Car* car = CarInSlot(*this, s);
      if (!car || car->Finished || !car->Stopped || car->LapsDone > r.Laps) continue;
      // The car must have stood for more than 800 steps: 800 still waits, 801 counts.
      if (car->StepCount - car->StoppedStep <= 800) continue;
      if (!car->RemoteCar && car->PitJob) continue;  // waiting in the pits
      const uint8_t ask[4] = {17, 9, Slots[s].Info.PlayerId, 1};
      QueueGamePacket(ask, sizeof ask);
      return 1;
    }
  }
  return 0;
}
int MustPitRule = 0;

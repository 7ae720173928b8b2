/*
 * Carries a car's lap progress between computers as packet 74. The sending side fills a record
 * from the car and packs it; the receiving side reads the record back, checks it and writes it
 * into the named player's car. Numbers are stored low byte first by shifts, so the layout does not
 * depend on the machine's byte order.
 */
#include "net/progress_packet.h"

#include <cstring>

#include "physics/car.h"
#include "race/race.h"
#include "world/world.h"

static void Put32(uint8_t* at, int32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = (uint8_t)((uint32_t)v >> (8 * i));
}
static int32_t Get32(const uint8_t* at) {
  return (int32_t)((uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24);
}

void FillCarProgress(const Car& car, int playerId, CarProgressRecord* r) {
  r->PlayerId = (uint8_t)playerId;
  r->NextLine = (uint8_t)car.TimingState;
  r->LapStart = car.LastLineFinish ? 1 : 0;
  r->Laps = car.LapsDone;
  r->LastLap = car.PrevLapTime;
  r->LapStartTime = car.LapStartStep;
  r->LastLapEndTime = car.RaceTime;
}

void PackCarProgress(const CarProgressRecord& r, uint8_t out[CarProgressPacketSize]) {
  // Bytes 4 and 5 are not written below, so this is what makes them zero.
  std::memset(out, 0, CarProgressPacketSize);
  out[0] = 74;
  out[1] = r.PlayerId;
  out[2] = r.NextLine;
  out[3] = r.LapStart;
  out[6] = (uint8_t)r.Laps;
  out[7] = (uint8_t)(r.Laps >> 8);
  Put32(out + 8, r.LastLap);
  Put32(out + 12, r.LapStartTime);
  Put32(out + 16, r.LastLapEndTime);
}

int ReadCarProgress(const uint8_t* p, int length, const Race& race, int checkpoints, CarProgressRecord* r) {
  if (!p || length < CarProgressPacketSize || p[0] != 74) return 0;
  // An unknown player is refused here, which lets HandleCarProgress use the slot index without
  // testing it again.
  if (race.IndexOfPlayerId(p[1]) < 0) return 0;
  if (p[2] < 1 || p[2] > checkpoints + 1) return 0;
  r->PlayerId = p[1];
  r->NextLine = p[2];
  r->LapStart = p[3] ? 1 : 0;
  r->Laps = (uint16_t)(p[6] | p[7] << 8);
  r->LastLap = Get32(p + 8);
  r->LapStartTime = Get32(p + 12);
  r->LastLapEndTime = Get32(p + 16);
  return 1;
}

void ApplyCarProgress(const CarProgressRecord& r, Car& car) {
  car.TimingState = r.NextLine;
  car.LastLineFinish = r.LapStart;
  car.LapsDone = car.LapsShown = r.Laps;
  car.PrevLapTime = r.LastLap;
  car.LapStartStep = r.LapStartTime;
  car.RaceTime = r.LastLapEndTime;
}

void HandleCarProgress(const uint8_t* packet, int length, int conn) {
  Race* race = CurrentRace;
  if (!race) return;
  const int checkpoints = CurrentWorld ? CurrentWorld->GetCheckpointCount() : 0;
  CarProgressRecord r;
  if (!ReadCarProgress(packet, length, *race, checkpoints, &r)) return;
  const int slot = race->IndexOfPlayerId(r.PlayerId);
  // Only the player's own connection, or the host, hands its car on.
  if (race->Slots[slot].Info.Connection != conn && conn != 0) return;
  if (Car* car = CarInSlot(*race, slot)) ApplyCarProgress(r, *car);
}

// An impact of the car step: stored, and online told to the other players.
#include "physics/car.h"
#include "physics/car_race_packets.h"
#include "race/race.h"

int Car::StoreImpact(const CarImpact& impact) {
  if (!AddImpact(impact)) return 0;
  const RacePlayer* slot = IsOnline() ? FindRaceSlot() : nullptr;
  if (slot && NoPendingVoteAction()) {
    const uint8_t packet[8] = {57, slot->PlayerId, 0, 0, impact.Point, impact.Strength, (uint8_t)impact.Direction,
                               (uint8_t)(impact.Direction >> 8)};
    QueueGamePacket(packet, 8);
  }
  return 1;
}

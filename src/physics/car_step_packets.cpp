/*
 * Queues a car's impacts and condition for the other players of an online game. Both functions
 * drop out quietly when offline, while a vote action is pending or when the car has no race slot,
 * because the packet carries the slot's player id.
 */
#include <cstring>

#include "physics/car.h"
#include "physics/car_race_packets.h"
#include "physics/car_step_tail.h"
#include "race/race.h"

void QueueImpactPacket(const Car& car, const CarImpact& impact) {
  if (!IsOnline() || !NoPendingVoteAction()) return;
  const RacePlayer* slot = car.FindRaceSlot();
  if (!slot) return;
  const uint8_t packet[8] = {57, slot->Info.PlayerId, 0, 0, impact.Point, impact.Strength,
                             (uint8_t)(impact.Direction & 0xFF), (uint8_t)(impact.Direction >> 8)};
  QueueGamePacket(packet, sizeof packet);
}

void QueuePeriodicCondition(Car& car) {
  int changed = 0;
  for (int i = 0; i < car.WheelCount && i < Car::MaxWheels; ++i) {
    changed |= memcmp(car.LastDamageBytes[i], car.Wheels[i].DamageState, 4) != 0;
    memcpy(car.LastDamageBytes[i], car.Wheels[i].DamageState, 4);
  }
  if (car.RemoteCar || !IsOnline() || car.ConditionSent || !CurrentRace) return;
  const RacePlayer* slot = car.FindRaceSlot();
  if (!slot) return;
  const int slotIndex = (int)(slot - CurrentRace->Slots);
  const int m = car.PitJob ? 0xFF : 0x3FF;
  // With 4 slots and m at 1023, slot 1 sends when the low ten bits of StepCount equal 1 * 1023 / 4
  // = 255, so the cars take turns.
  if (!changed && (car.StepCount & m) != slotIndex * m / CurrentRace->SlotCount) return;
  if (!NoPendingVoteAction()) return;
  uint8_t record[52];
  car.BuildConditionRecord(record, slot->Info.PlayerId);
  QueueGamePacket(record, sizeof record);
}

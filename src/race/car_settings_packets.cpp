/*
 * Applies two game packets to the player they name. Each handler checks the length before it
 * reads, finds the player's slot from byte 1, and drops the packet when there is no race or no
 * such player. Finite numbers out of range are held to their limits, not refused.
 */
#include "race/car_settings_packets.h"

#include <cmath>
#include <cstring>

#include "net/game_blocks.h"
#include "physics/car.h"
#include "race/race.h"

namespace {

int Held(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Builds the float from little-endian bytes, so neither the packet's alignment nor the host's byte
// order matters.
float FloatAt(const uint8_t* p) {
  uint32_t u = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
  float f;
  memcpy(&f, &u, 4);
  return f;
}

RacePlayer* SlotOf(const uint8_t* packet) {
  Race* race = CurrentRace;
  return race ? race->FindPlayerById(packet[1], nullptr) : nullptr;
}

}  // namespace

void HandleStrategyPacket(const uint8_t* packet, int length, int) {
  if (length < 8) return;
  RacePlayer* slot = SlotOf(packet);
  if (!slot) return;
  uint8_t* s = slot->Info.Strategy;
  s[0] = (uint8_t)Held(packet[4], 5, 100);
  s[1] = (uint8_t)Held(packet[5], 5, 100);
  s[2] = (uint8_t)Held(packet[6], 0, 90);
  s[3] = (uint8_t)Held(packet[7], 0, 100);
}

void HandleLiveSettingsPacket(const uint8_t* packet, int length, int) {
  if (length < 16) return;
  RacePlayer* slot = SlotOf(packet);
  Race* race = CurrentRace;
  Car* car = slot && race ? CarInSlot(*race, (int)(slot - race->Slots)) : nullptr;
  if (!car) return;
  const float rear = FloatAt(packet + 8), front = FloatAt(packet + 12);
  if (!std::isfinite(rear) || !std::isfinite(front)) return;  // refused whole
  float stiffMin, stiffMax, dampMin, dampMax, antiRollMax;
  car->GetSuspensionRanges(&stiffMin, &stiffMax, &dampMin, &dampMax, &antiRollMax);
  car->LiveBrakeBalance = (uint8_t)Held(packet[4], 5, 95);
  // The upper limit is the car's own: with a maximum of 100, 130 becomes 100 and -5 becomes 0.
  // Index 0 is the rear bar, 1 the front.
  car->LiveAntiRoll[0] = std::fmax(0.0f, std::fmin(rear, antiRollMax));
  car->LiveAntiRoll[1] = std::fmax(0.0f, std::fmin(front, antiRollMax));
}

void InstallCarSettingsHandlers() {
  SetGamePacketHandler(56, HandleStrategyPacket);
  SetGamePacketHandler(69, HandleLiveSettingsPacket);
}

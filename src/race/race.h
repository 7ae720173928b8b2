// The race record, as far as the physics reads it.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

class RigidBody;

struct RacePlayer {
  RigidBody* Car;  // null when the slot is empty
};

struct Race {
  enum { MaxSlots = 24 };
  int32_t StepCounter{};  // +1 per fixed step
  int SlotCount{};
  RacePlayer Slots[MaxSlots]{};
  uint8_t HotLapMode{};
  uint8_t TimedRouteActive{};  // the layout holds a timed route with a start object
  uint8_t CurrentLapValid{1}, NextLapValid{1};  // 1 valid, 2 invalid, 0 none

  // Reasons 0 ground, 1 wall, 2 object, 3 wrong way.
  void InvalidateHotLap(int reason);
};

// The one race record, null when none.
extern Race* CurrentRace;

// While a timed route is active: the car that knocked the object is penalised.
void NotifyObjectHit(const FixedVec& position, float radius);

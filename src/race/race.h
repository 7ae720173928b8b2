// The race record, as far as the physics reads it.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

class Car;
class Car;
class RigidBody;
struct AIDriver;
struct CarSetup;

struct RacePlayer {
  RigidBody* Car;      // null when the slot is empty
  AIDriver* Driver;    // the slot's computer driver, null for a human
  uint8_t PlayerId;
  uint8_t ConnectionId;
  uint8_t FuelPercent;        // fuel load a pit stop fills to, per cent of the tank
  const CarSetup* Setup;      // the setup the player chose, null when none
};

// The best lap of a hot-lap race: empty while Lap is 0.
struct BestLapRecord {
  int32_t SplitCount;
  int32_t Lap;
  int32_t Splits[4];
};

// One entry of the results: the slot, its laps and time (steps).
struct RaceResult {
  int32_t Slot;
  int32_t Laps;
  int32_t Time;
  uint8_t Unserved;  // 1 an unserved drive-through, 2 an unserved stop-go
};

// One player's best entry of the qualifying or timed-route results.
struct LapTimeEntry {
  int32_t Slot;
  int32_t LapTime;
  int32_t TotalTime;
};

struct Race {
  enum { MaxSlots = 24 };
  int32_t StepCounter{};  // +1 per fixed step
  int SlotCount{};
  RacePlayer Slots[MaxSlots]{};
  uint8_t HotLapMode{};
  uint8_t TimedRouteActive{};  // the layout holds a timed route with a start object
  uint8_t CurrentLapValid{1}, NextLapValid{1};  // 1 valid, 2 invalid, 0 none
  // 0 no race; 1..100 laps, 101..190 10 x n - 900 laps, above 190 timed
  // (n - 190 hours).
  uint8_t RaceLength{};
  uint8_t SessionState{};    // 2 qualifying
  uint8_t StartDelay{};      // seconds
  uint8_t StartDelaysOn{};
  uint8_t QualifyingLength{};  // minutes
  uint8_t EndFlag{};         // the race is over
  uint8_t SlowSpeed{255};    // m/s; below half of it a car counts as slow
  uint8_t MessagesSilenced{};
  BestLapRecord BestLap{};
  // The race order (slot indices, leader first), read by the blue flag.
  int OrderCount{};
  int8_t Order[MaxSlots]{};
  enum { MaxResults = MaxSlots };
  int ResultCount{};
  RaceResult Results[MaxResults]{};
  int LapTimeCount{};
  LapTimeEntry LapTimes[MaxResults]{};  // best entry per slot

  // Reasons 0 ground, 1 wall, 2 object, 3 wrong way.
  void InvalidateHotLap(int reason);
  // The validity of the next lap becomes the current one's; the next is 0.
  int AdvanceLapValidity();
  // offPath: the answer of CountWheelsOffPath.
  void SetNextLapValid(int offPath) { NextLapValid = (uint8_t)(2 - offPath); }
  int GetLapCount() const;
  // A finishing car enters the results at its place; sets its ResultFinal.
  void SubmitFinish(int slotIndex, int32_t totalTime, int laps);
  // Qualifying and timed-route results: each slot's best entry.
  void SubmitLapTime(int slotIndex, int32_t lapTime, int32_t totalTime);
};

// The one race record, null when none.
extern Race* CurrentRace;

// The car of a race slot: null outside the slots, for an empty slot and for a
// body that is not a car.
Car* CarInSlot(const Race& race, int slotIndex);

// While a timed route is active: the car that knocked the object is penalised.
void NotifyObjectHit(const FixedVec& position, float radius);
// 1 when a race is set and the game is not in qualifying.
int IsRaceSession();
// 1 when fewer than three wheels stand on surface kinds 3 or 4 (off the
// track), else 0.
int CountWheelsOffPath(const Car* car);
// Whether a counted crossing starts the split display.
extern int ShowSplits;
// Handles a crossing of timing line `line` (1 the finish line).
void CrossSplit(int line, Car* car, int countRemoteLaps);

#include "race/race.h"

Race* CurrentRace = nullptr;

void Race::InvalidateHotLap(int reason) {
  if (CurrentLapValid == 1) CurrentLapValid = 2;
  if (reason != 3 && NextLapValid == 1) NextLapValid = 2;
}

void NotifyObjectHit(const FixedVec& position, float radius) {}

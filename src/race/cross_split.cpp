/*
 * Moves a car's timing on at a timing line and starts its split display, while a remote car gets
 * at most a lap counted.
 */
#include "physics/car.h"
#include "race/race.h"
#include "world/world.h"

int ShowSplits = 1;

void CrossSplit(int line, Car* car, int countRemoteLaps) {
  if (car->RemoteCar) {
    const int checkpoints = CurrentWorld ? CurrentWorld->GetCheckpointCount() : 0;
    if (countRemoteLaps && line == 1 && car->TimingState == checkpoints + 1) ++car->LapsDone;
    return;
  }
  if (!car->CrossTimingLine(line) || !ShowSplits) return;
  const Race* race = CurrentRace;
  if (race && race->TimedRouteActive && race->MessagesSilenced && !car->Finished) return;
  car->StartSplitDisplay();
}

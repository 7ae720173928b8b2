// Race rules the network code answers for the cars.
#include <cstring>

#include "net/online_session.h"
#include "physics/car.h"
#include "race/race.h"

int IsFinishLap(int laps, int32_t totalTime, const Car* car) {
  const Race* race = CurrentRace;
  if (!race) return 0;
  if (race->RaceLength <= 190) return laps == race->GetLapCount();
  if (race->RaceLength > 238) return 0;  // no race length has that code
  // A timed race ends once no car still racing has more laps.
  for (int i = 0; i < race->SlotCount && i < Race::MaxSlots; ++i) {
    const Car* other = CarInSlot(*race, i);
    if (!other || other == car) continue;
    if (!other->Finished && other->LapsDone > laps) return 0;
  }
  return totalTime >= (int32_t)(race->RaceLength - 190) * 360000;
}

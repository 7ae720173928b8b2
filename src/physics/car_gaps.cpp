// When the race order shows the time gaps at the last timing line.
#include "physics/car.h"
#include "world/world.h"

namespace {

// The time of the section that ended at the last timing line (hundredths).
int32_t LastSectionTime(const Car& car) {
  const int splits = CurrentWorld ? CurrentWorld->GetCheckpointCount() : 0;
  if (car.TimingState == 2) {  // just after the finish line: the lap's last section
    const int last = splits < 4 ? splits - 1 : 3;
    return car.PrevLapTime - (last >= 0 ? car.SplitTimes[last] : 0);
  }
  const int k = car.TimingState - 3;  // the split crossed last
  if (k < 0 || k > 3) return 0;
  return car.SplitTimes[k] - (k > 0 ? car.SplitTimes[k - 1] : 0);
}

}  // namespace

int Car::GapDisplayActive() const {
  const int32_t t = (StepCount - RaceStartStep) - RaceTime;
  if (t < 1200) return LapsDone >= 1;
  const int32_t section = LastSectionTime(*this);
  return section < t && t - section < 1200;
}

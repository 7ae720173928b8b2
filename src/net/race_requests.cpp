/*
 * Turns the race's step counter into the short countdown text after a start.
 */
#include "net/race_requests.h"

#include <cstdio>

#include "race/race.h"

namespace {

enum { JoinWaitSteps = 1200 };

}  // namespace

const char* GetJoinCountdownText(const char* word) {
  const Race* race = CurrentRace;
  if (!race || race->StepCounter >= JoinWaitSteps) return nullptr;
  static char text[32];
  // Adding 99 rounds up: 1 step left shows 1, 101 show 2.
  snprintf(text, sizeof text, "%s (%u)", word ? word : "", (unsigned)((JoinWaitSteps - race->StepCounter + 99) / 100));
  return text;
}

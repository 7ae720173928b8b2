/*
 * Answers driver and gear-shift queries, and walks AINames as a ring.
 */
#include "screens/screen_services.h"

#include <strings.h>

#include "frame/text_helpers.h"
#include "race/race.h"
#include "screens/driver_names.h"
#include "screens/player_profile.h"


void GetGearShiftOption(int** autoClutch, int** cut, int** blip) { PlayerProfile::GetShiftAids(autoClutch, cut, blip); }

char CurrentAIName[AI_NAME_SIZE] = {};
// Ignores case; no race or a null name gives 0.
int AIDriverInRace(const char* name) {
  const Race* race = CurrentRace;
  for (int i = 0; race && name && i < race->SlotCount; ++i)
    if (!strncasecmp(race->Slots[i].Info.Name, name, sizeof race->Slots[i].Info.Name)) return 1;
  return 0;
}

static int NextAIName = 0;
// If name 11 is picked, the next search starts at 0. When it fails, the current name stays.
int PickNextAIName() {
  for (int n = 0; n < AI_NAME_COUNT; ++n) {
    const int i = (NextAIName + n) % AI_NAME_COUNT;
    if (AIDriverInRace(AINames[i].Name)) continue;
    CopyStringPadded(CurrentAIName, AINames[i].Name, AI_NAME_SIZE);
    NextAIName = (i + 1) % AI_NAME_COUNT;
    return 1;
  }
  return 0;
}

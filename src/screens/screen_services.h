// What typed commands ask of the front-end screens (least form until the
// screens land: the setup screen is never open, no garage exists).
#pragma once

#include "screens/entry_screen.h"

namespace SetupScreen {
// 1 while the setup screen is the current screen and can take commands.
int IsCurrent();
void JoinRace();
void Spectate();
}  // namespace SetupScreen
namespace GarageScreen {
int SetColourScheme(const char* name);
}

// The current car's gear-shift options (auto-clutch, cut, blip); null
// pointers when there is no car.
void GetGearShiftOption(int** autoClutch, int** cut, int** blip);

enum { AI_NAME_COUNT = 12, AI_NAME_SIZE = 36 };
extern char AINames[AI_NAME_COUNT][AI_NAME_SIZE];
extern char CurrentAIName[AI_NAME_SIZE];
// 1 when an AI driver of that name is in the race.
int AIDriverInRace(const char* name);
void PickNextAIName();

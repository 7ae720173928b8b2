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
#include "screens/garage_screen.h"  // GarageScreen::SetColourScheme

// The gear-shift aids (auto-clutch, cut, blip) of the current shift kind,
// kept in the player profile.
void GetGearShiftOption(int** autoClutch, int** cut, int** blip);

// The computer driver that joins next (its name from AINames, driver_names.h).
enum { AI_NAME_SIZE = 36 };
extern char CurrentAIName[AI_NAME_SIZE];
// 1 when an AI driver of that name is in the race.
int AIDriverInRace(const char* name);
// The next of the 12 computer-driver names that no player of the race uses
// becomes the current AI name; 0 when all are in use.
int PickNextAIName();

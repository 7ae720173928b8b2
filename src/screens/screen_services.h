// What typed commands ask of the front-end screens (the garage is a least
// form until it lands).
#pragma once

#include "screens/entry_screen.h"
#include "screens/setup_screen.h"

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

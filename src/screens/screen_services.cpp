#include "screens/screen_services.h"

#include "screens/player_profile.h"

int EntryScreen::OpenSetup() { return 0; }
int SetupScreen::IsCurrent() { return 0; }
void SetupScreen::JoinRace() {}
void SetupScreen::Spectate() {}
int GarageScreen::SetColourScheme(const char*) { return 0; }

void GetGearShiftOption(int** autoClutch, int** cut, int** blip) { PlayerProfile::GetShiftAids(autoClutch, cut, blip); }

char CurrentAIName[AI_NAME_SIZE] = {};
int AIDriverInRace(const char*) { return 0; }
void PickNextAIName() {}

#include "screens/screen_services.h"

int SetupScreen::IsCurrent() { return 0; }
void SetupScreen::JoinRace() {}
void SetupScreen::Spectate() {}
int GarageScreen::SetColourScheme(const char*) { return 0; }

static int GearOptions[3] = {};
void GetGearShiftOption(int** autoClutch, int** cut, int** blip) {
  *autoClutch = &GearOptions[0];
  *cut = &GearOptions[1];
  *blip = &GearOptions[2];
}

char AINames[AI_NAME_COUNT][AI_NAME_SIZE] = {};
char CurrentAIName[AI_NAME_SIZE] = {};
int AIDriverInRace(const char*) { return 0; }
void PickNextAIName() {}

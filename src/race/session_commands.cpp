/*
 * Gives two flags their zero start; its four functions do nothing or return 0.
 */
#include "race/session_commands.h"

#include "frame/globals.h"
#include "race/race.h"

int RecordingMPR = 0;
int HideInGameTexts = 0;

void AddMPRMessage(const char*) {}
int LocalPlayerInRace() { return 0; }
int RacePlayerIds(uint8_t*, int) { return 0; }
void RefreshRaceSetup() {}

// What typed commands ask of the race session (least form until the session
// lands: there is no session, no view and no replay being recorded).
#pragma once
#include <cstdint>

// 0..4 follow, helicopter, camera, driver, custom (race/session_camera.cpp);
// returns the index, 0 without a session or for a value above 4.
int SetViewMode(int index);
// Chat into the multiplayer replay being recorded (nothing is recorded
// until multiplayer replays land; single-player ones: race/single_replay.h).
void AddMPRMessage(const char* text);
extern int RecordingMPR;
// 1 when a player of this computer is in the race.
int LocalPlayerInRace();
// The player ids of the race, at most max; returns the count.
int RacePlayerIds(uint8_t* ids, int max);
// The race setup picks up the changed car, setup or colours.
void RefreshRaceSetup();
// Set by the hidetext command.
extern int HideInGameTexts;

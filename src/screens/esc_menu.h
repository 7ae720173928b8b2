// The small menu Esc opens over a running race, a test drive or a replay:
// options, pits or garage, join, spectate, the replay, lap data, restart or
// qualify, end the race or leave. The menu changes nothing itself: the row
// chosen runs its action once the menu has closed.
#pragma once
#include "frame/screen.h"

struct EscMenu {
  enum { RaceKind = 0, InstantReplayKind = 1, LoadedReplayKind = 2 };
  enum { Resume = 0, Options = 1, Pits = 2, Replay = 3, Start = 4, EndRace = 5, Leave = 6, Spectate = 7, Join = 8,
         LapData = 9, Qualify = 10 };
  Screen Head;
  int Kind;
  int Choice;
  int Shown;  // drawn once: keys count from then on

  static Screen* Create(Screen* parent, int kind);
  static Screen* Update(Screen* screen);
  static void Input(Screen* screen, int kind, void* event);
};

// Opens the menu of the session's kind over the session's screen.
void OpenEscMenu();
// 1 while a replay-test-drive restart is asked for (the session reads it).
extern int ReplayTestDrive;

// The game and misc option pages. Game: replay saving, the restart order,
// the computer drivers' names and the function-key messages, the language.
// Misc: frame pacing, sound lag, computer-driver choices, the path update,
// gearshift debounce, steering smoothing, skin downloads, multiplayer
// drawing, dynamic level of detail and a few display flags.
#pragma once
#include "frame/screen.h"
#include "ui/file_list.h"

struct GamePage {
  Screen Head;
  int Tab;  // 0 "AI names", 1 "F1 to F8", 2 "CTRL +", 3 "ALT +"
  char Labels[12][24];
  FileList Languages;

  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
};

struct MiscPage {
  Screen Head;
  int FrameRate;   // shown: 1000 / "Min Frame Time "
  int Sync;        // "Vertical Sync " when the page last looked

  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
};

// The frame-rate arrows on "Min Frame Time " (ms): raise (1) or lower (0)
// the frame rate.
int StepMinFrameTime(int ms, int raise);

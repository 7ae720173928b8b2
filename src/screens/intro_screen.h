// The intro, the first screen: the logo on black while the last used venue
// loads and the sound starts; then the first-start pages or the entry screen.
#pragma once
#include "frame/screen.h"

struct IntroScreen {
  Screen Head;
  int Elapsed;    // ms in the current state
  int State;      // 0 start, 2 wait for the track, 3 sound started, 4 leaving, 6 close
  int LeaveEarly;
  int NoTrack;
  const char* SavedBackground;

  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
  // Starts loading "Map Name " with its configuration, direction and light
  // scheme; a venue that cannot be started leaves no world. Then state 2.
  static void LoadTrack(IntroScreen* intro);
};

// The logo picture and the product lines: mode 0 the address and version
// lines, 3 the logo alone, 4 the logo and the version line.
void DrawIntroLogo(uint32_t colour, int mode);
// The world being loaded or loaded; 1 while a time-sliced load still runs.
// A failed load frees the world (a failure counts as finished).
int StepWorldLoad();

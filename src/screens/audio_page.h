// The audio option page: volumes, when music plays, the music player's
// track and its in-game channels.
#pragma once
#include "frame/screen.h"

struct AudioPage {
  Screen Head;
  int RebuildIn;  // frames until the interface voices are made again at the new volume (0 none)
  float LastBeeps;
  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
};

// 1 while the music playing was chosen by hand ("Select").
extern int MusicChosenByHand;

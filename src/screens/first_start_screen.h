// The first run's pages: player, agreement, garage, controls and five tips,
// with "back" and "next"; the entry screen follows, "exit" shows the credits.
#pragma once
#include <cstdint>

#include "frame/screen.h"

struct FirstStartScreen {
  Screen Head;
  int Step;  // 0 player, 1 agreement, 2 garage, 3 controls, 4 tips, 5 done, -1 cancelled
  int Move;  // +1, -1 or 0

  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
};

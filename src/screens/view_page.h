// The view option page: field of view, head movement under acceleration,
// the default driver view, the settings of the current view kind and the
// look controls.
#pragma once
#include "frame/screen.h"

struct ViewPage {
  Screen Head;
  int Kind;  // view kind when the page opened: 1 and 2 external, 3 in car, 4 custom
  char Title[64];
  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
};

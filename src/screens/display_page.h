// The display option page (on-screen displays, text size, position list and
// the colours of clocks, central text and dashboards) and its interface
// sub-page (the colours and opacities of the interface).
#pragma once
#include "frame/screen.h"

struct DisplayPage {
  Screen Head;
  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
};

struct InterfacePage {
  Screen Head;
  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
};

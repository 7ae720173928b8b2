// The screen option page: the display mode list, mouse clipping and the
// modes that SHIFT + F9..F12 switch to.
#pragma once
#include "frame/screen.h"

struct ScreenPage {
  Screen Head;
  enum { MaxRows = 128, ShownRows = 17 };
  int ModeCount;     // rows of the list (one per size and depth)
  int RowMode[MaxRows];  // the first mode index of each row
  int SeveralRates;  // one size and depth with several refresh rates
  int FirstRow;      // scroll position
  char RowText[MaxRows][48];
  int ShownBits;     // "Screen Options " bit 2 when the list was built
  int AskedKey;      // the F key a question is about
  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
  static void BuildModeList(ScreenPage* page);
};

// The options screen: the column of page buttons, the open page, the
// previous and next arrows and OK. It opens at the page last looked at and
// keeps it in "Options ".
#pragma once
#include "frame/screen.h"

enum OptionsPageNumber {
  OPTIONS_CLOSE = 0, OPTIONS_AUDIO = 1, OPTIONS_GRAPHICS = 2, OPTIONS_VIEW = 3, OPTIONS_PLAYER = 4,
  OPTIONS_CONTROLS = 5, OPTIONS_GAME = 6, OPTIONS_MISC = 7, OPTIONS_DISPLAY = 9, OPTIONS_SCREEN = 10,
};

struct OptionsScreen {
  Screen Head;
  int PendingPage;  // opened next frame; 0 closes the screen

  // Opens at the remembered page as a child of the screen that asks.
  static Screen* Create(Screen* parent, int flag);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
  static void SelectPage(OptionsScreen* s, int page);
  static void OpenPage(OptionsScreen* s);
  static void StepPage(OptionsScreen* s, int forward);
};

// The page open now (0 while the options screen is closed) and whether the
// options screen is open.
extern int OptionsOpenPage;
extern int OptionsScreenOpen;

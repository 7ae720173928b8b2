#include "screens/intro_screen.h"

#include <cstdlib>

// A bare screen until the front end exists: its background, the default input,
// and a frame function that keeps it until it is closed.
static Screen* IntroFrame(Screen* screen) {
  if (!screen->Alive) {
    free(screen);
    return nullptr;
  }
  Screen::RunChild(screen);
  Screen::CheckBlocked(screen);  // closes the screen when the program is leaving
  return screen;
}

Screen* IntroScreen::Create(Screen* parent) {
  Screen* s = (Screen*)calloc(1, sizeof(Screen));
  if (!s) return nullptr;
  Screen::Init(s, parent, IntroFrame, DefaultScreenInput, "intro", 0);
  SetCurrentScreen(s);
  return s;
}

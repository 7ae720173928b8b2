#include "screens/intro_screen.h"

#include <cstdlib>

#include "frame/debug_log.h"
#include "sound/music_player.h"
#include "sound/sound_system.h"

// A bare screen until the front end exists: its background, the default input,
// the sound start, the menu music, and a frame function that keeps it until
// it is closed.
static Screen* IntroFrame(Screen* screen) {
  if (!screen->Alive) {
    free(screen);
    return nullptr;
  }
  static int soundStarted;
  if (!soundStarted) {
    soundStarted = 1;
    WriteDebugLog("init sound");
    SoundStartup();
    Radio::LoadFile("data\\ogg\\radio.rad");
  }
  Radio::Poll(0);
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

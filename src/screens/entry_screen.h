// The entry screen, the main menu: the logo, the choices, "Exit program?",
// the "autoexec" script, and the queued replay requests.
#pragma once
#include <cstdint>

#include "frame/screen.h"

struct EntryScreen {
  Screen Head;
  int SessionUnder;
  int RequestState;  // 0 idle, 1 queued, 2 open now, 3 loading the track, 4 waiting for a child, 5 start
  int RequestKind;   // 0 single-player replay, 1 multiplayer replay
  int AfterChild;    // 1 the setup screen when the track screen closes, 2 the same for hot lapping
  int ChildRan;
  uint32_t RestartTime;
  char RequestName[64];

  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
  static void OnChoice(Screen* owner, intptr_t unused, intptr_t value);
  static int CanQueueRequest();
  static int QueueRequest(const char* name, int multiplayer);
  static int OpenSetup();
};

extern EntryScreen* TheEntryScreen;

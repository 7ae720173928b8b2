// The multiplayer menu behind the entry screen's "Multiplayer": the way to
// the list of games, joining a game and hosting one. It stays under the
// online screens for the whole visit and, when the user leaves, waits for
// every connection attempt still running before it closes.
#pragma once
#include <cstdint>

#include "frame/screen.h"

struct MultiScreen {
  Screen Head;
  char StatusTitle[32];
  int WindowedForLink;  // this menu switched the display to a window
  int Closing;          // leaving: waiting for the connect slots
  int HostAfterTrack;   // the track screen of "Start new game" is up

  static Screen* Create(Screen* parent);
  static Screen* Update(Screen* screen);
  static void OnRow(Screen* screen, intptr_t unused, intptr_t choice);
};

// Set by the game frame when the first synchronisation with a host failed:
// the menu opens the join screen again to reconnect.
extern int ReconnectRequest;

// "Windowed Link " on and the display in full screen: a window while the
// connection is made, and the menu's flag that asks for full screen again.
void SwitchToWindowForLink(MultiScreen* menu);
// The result of "Enter user name to find".
void OnFindUserName(Screen* menu, const char* name, intptr_t length);

/*
 * Shows the frame rate worked out from the ring of recent frame times, and sets the top of the
 * message area before the overlay is drawn.
 */
#include "race/dedicated_interface.h"

#include <cstdio>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "race/game_session.h"
#include "race/interface_text.h"
#include "race/race_interface.h"
#include "screens/options_screen.h"

void FormatFrameRate(char* out, int size) {
  int sum = 0;
  for (int t : FrameTimeRing) sum += t;
  // Sixteen frames of 20 ms sum to 320, and 16000 / 320 gives 50.0; an empty ring gives 0.0
  // instead of a division by zero.
  snprintf(out, (size_t)size, "%.1f", sum > 0 ? 16000.0f / (float)sum : 0.0f);
}

void DrawDedicatedInterface(GameSession* session) {
  if (!Config::ShowFPS || OptionsScreenOpen) return;
  char fps[16];
  FormatFrameRate(fps, sizeof fps);
  SayRight(fps, -0.88f, -0.99f, 0.03f, 0.06f, 0xFFA0A0A0u);
  MessageAreaTop = -0.92f;
  DrawRaceOverlay(session, 1.0f);
}

/*
 * Keeps a fixed array of modes whose top is BackdropModes[BackdropCount], with entry 0 as a base
 * that pops leave in place.
 */
#include "graphics/backdrop_stack.h"

int32_t BackdropModes[16]{};
int32_t BackdropCount = 0;

void ClearBackdropStack() {
  BackdropModes[0] = 0;
  BackdropCount = 0;
}

void PushBackdropMode(int mode) {
  // Pushed modes fill indices 1 to 15; a push beyond that is dropped silently.
  if (BackdropCount >= 15) return;
  BackdropModes[++BackdropCount] = mode;
}

void PopBackdropMode() {
  if (BackdropCount > 0) BackdropCount--;
}

void InsertBackdropMode(int mode) {
  if (TopBackdropMode() == 1) {
    PopBackdropMode();
    PushBackdropMode(mode);
    PushBackdropMode(1);
  } else {
    PushBackdropMode(mode);
  }
}

void RemoveBackdropMode() {
  if (TopBackdropMode() == 1) {
    PopBackdropMode();
    PopBackdropMode();
    PushBackdropMode(1);
  } else {
    PopBackdropMode();
  }
}

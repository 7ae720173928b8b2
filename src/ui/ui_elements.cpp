#include "ui/ui_elements.h"

#include "ui/message_lines.h"

int ElementCount = 0;
int BackButtonShown = 0;

void ResetElements() {
  ElementCount = 0;
  BackButtonShown = 0;
}

int HandleElementMouse(Screen*, MouseEvent*) {
  // No element list is built yet: nothing takes the event.
  ResetElements();
  return 0;
}

void DrawInterface() { ExpireMessages(); }

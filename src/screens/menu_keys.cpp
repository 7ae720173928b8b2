/*
 * Sorts page input by kind and keeps mouse and closing keys to itself, so callers see 0 for those.
 */
#include "screens/menu_keys.h"

#include "ui/ui_elements.h"

int HandlePageInput(Screen* screen, int kind, void* event) {
  if (kind == INPUT_MOUSE) {
    HandleElementMouse(screen, (MouseEvent*)event);
    return 0;
  }
  if (kind != INPUT_KEY) return 0;
  const int code = *(int*)event;
  if (code == 27 || code == 'Q' || code == 'X') {
    Screen::Close(screen);
    return 0;
  }
  return code;
}

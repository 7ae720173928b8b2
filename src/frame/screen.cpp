/*
 * Keeps screens in a parent and child chain and gives them shared default input. A parent runs its
 * child's Frame through RunChild and stores the screen it returns, so a null result unlinks the
 * child. Close makes the parent current and clears Alive, but does not unlink or free anything.
 */
#include "frame/screen.h"

#include "frame/globals.h"
#include "frame/main_window.h"
#include "graphics/shared_textures.h"
#include "sound/sound_system.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"
#include "ui/ui_elements.h"

Screen* CurrentScreen = nullptr;

Screen* Screen::Init(Screen* screen, Screen* parent, ScreenFrameFunction frame,
                     ScreenInputFunction input, const char* name, int rawKeys) {
  screen->Parent = parent;
  screen->Child = nullptr;
  screen->Alive = 1;
  screen->Flag1 = 0;
  screen->Flag2 = 0;
  // Dedicated modes from 2 up refuse raw keys, so DispatchWindowMessage passes characters on
  // there.
  screen->RawKeys = DedicatedMode >= 2 ? 0 : (uint8_t)(rawKeys ? 1 : 0);
  screen->Name = name;
  screen->Frame = frame;
  screen->Input = input;
  return screen;
}

Screen* Screen::SetChild(Screen* screen, Screen* child) {
  // A null child leaves the present link as it is.
  if (child) screen->Child = child;
  return child;
}

void Screen::RunChild(Screen* screen) {
  if (screen->Child) screen->Child = screen->Child->Frame(screen->Child);
}

void Screen::Close(Screen* screen) {
  SetCurrentScreen(screen->Parent);
  screen->Alive = 0;
}

void Screen::DropChild(Screen* screen) {
  screen->Child = nullptr;
  EndFunctionKeyCapture();
  SetCurrentScreen(screen);
}

// The child test comes first, so an exit closes the innermost screen before its parents. The
// closing call still returns 0.
int Screen::CheckBlocked(Screen* screen) {
  if (screen->Child || NoRenderFlag) return 1;
  if (ExitState != 0) Screen::Close(screen);
  return 0;
}

void SetCurrentScreen(Screen* screen) {
  CurrentScreen = screen;
  // A screen without a name keeps the picture already shown.
  if (screen && screen->Name) SetBackgroundPicture(screen->Name);
}

void DefaultScreenInput(Screen* screen, int kind, void* event) {
  if (kind == INPUT_KEY) {
    int code = *(int*)event;
    switch (code) {
      case 13:
      case 27:
      case 81:
      case 88:
        Screen::Close(screen);
        break;
      case 72:
        ShowMessageHistory = !ShowMessageHistory;
        break;
      case 78:
        if (ShiftHeld) ToggleSound();
        break;
      case 84:
        OpenCommandEntry(screen, nullptr);
        break;
      case 111:
      case 191:
        OpenCommandEntry(screen, "/");
        break;
      default:
        break;
    }
  } else if (kind == INPUT_MOUSE) {
    HandleElementMouse(screen, (MouseEvent*)event);
  }
}

// The controls screen's life: creation, the frame (waits, feedback, the
// closing saves) and its input. The pages are built in controls_pages.cpp.
#include "screens/controls_screen.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/config_file.h"
#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "graphics/backdrop_stack.h"
#include "input/controls_file.h"
#include "race/race.h"
#include "screens/fkey_messages.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"
#include "ui/ui_elements.h"

void BuildControlsPage(ControlsScreen* s);

// The zeroed block leaves both snapshots empty, Changed at 0 and the text pool unused, so only the
// fields that need another value are set here. A failed allocation returns null and leaves the
// current screen as it was.
Screen* ControlsScreen::Create(Screen* parent, int firstStart) {
  ControlsScreen* s = (ControlsScreen*)calloc(1, sizeof(ControlsScreen));
  if (!s) return nullptr;
  Screen::Init(&s->Head, parent, Update, HandleEvent, nullptr, 1);
  s->IndicatorScale = 0.7853982f;  // pi / 4
  // Index 0 is a valid control, so the zeroes from calloc would read as a wait in progress; the
  // code tests each wait with >= 0.
  s->ButtonWait = s->KeyWait = s->AxisWait = -1;
  s->FirstStart = firstStart ? 1 : 0;
  s->Page = 0;
  SetCurrentScreen(&s->Head);
  return &s->Head;
}

// Runs from Update once the screen is no longer alive, and frees it, so the caller must not touch
// s afterwards. On the first start only the function-key messages are saved here.
static void CloseScreen(ControlsScreen* s) {
  // The others learn the local player's new flags (gear mode, steering).
  if (CurrentRace && s->Changed) CurrentRace->SendLocalPlayerInfo();
  if (!s->FirstStart) {
    WriteConfigFile();
    SaveControls();
    SaveCalibration();
  }
  SaveFKeyMessages();
  free(s);
}

// The key states that went down since the snapshot: the first is the answer.
static void WatchKeys(ControlsScreen* s) {
  // A key that the snapshot holds as down is ignored until a frame sees it up and clears its
  // entry; only then can a new press answer. A key that is neither reserved nor assignable is
  // marked as down and the wait goes on.
  for (int k = 0; k < 262; ++k) {
    const uint8_t now = KeyDown[k] ? 1 : 0;
    if (!now || s->KeySnapshot[k]) {
      s->KeySnapshot[k] = now;
      continue;
    }
    s->KeySnapshot[k] = now;
    if (const char* reserved = ReservedKeyText(k)) {
      s->KeyWait = -1;
      ShowMessage(&s->Head, reserved);
      return;
    }
    if (IsAssignableKey(k)) {
      AssignKey(s->KeyWait, k);
      s->KeyWait = -1;
      return;
    }
  }
}

static void WatchButtons(ControlsScreen* s) {
  // The first limit is the number of bytes present at run time, the second keeps the index inside
  // ButtonSnapshot.
  for (int b = 0; b < ButtonByteCount && b < BUTTON_BYTE_COUNT; ++b) {
    const uint8_t now = (uint8_t)ButtonByte(b);
    if (!now || s->ButtonSnapshot[b]) {
      s->ButtonSnapshot[b] = now;
      continue;
    }
    AssignButton(s->ButtonWait, b);
    // The button is still held: it presses nothing until it is pressed again.
    HoldFunctionKeyButtons();
    s->ButtonWait = -1;
    return;
  }
}

// Gives the angle for the mouse position, positive left of the centre. With width 1920, X 480 and
// k 0.5, u is 0.5, the curve makes it 0.0625 + 0.25 = 0.3125, and the scale turns that into about
// 0.245 radians. The curve leaves -1, 0 and 1 where they are for any k.
static float MouseSteerAngle(const ControlsScreen* s) {
  const float half = (float)DisplayWidth * 0.5f;
  if (half <= 0) return 0.0f;
  float u = (half - (float)TheMouseEvent.X) / half;
  const float k = Config::MouseNonLinear;
  if (k != 0) u = k * u * u * u + (1 - k) * u;
  return u * s->IndicatorScale;
}

Screen* ControlsScreen::Update(Screen* screen) {
  ControlsScreen* s = (ControlsScreen*)screen;
  // This test comes before all other work because CloseScreen frees the memory; the null return
  // tells the caller that the screen is gone.
  if (!screen->Alive) {
    CloseScreen(s);
    return nullptr;
  }
  Screen::RunChild(screen);
  if (Screen::CheckBlocked(screen)) return screen;
  s->IndicatorAngle = Config::ControlType == 1 ? -ControlValues.Steer * s->IndicatorScale : MouseSteerAngle(s);
  if (s->KeyWait >= 0) WatchKeys(s);
  // Buttons are polled only with control type 1; with another type a pending button wait stays
  // until Escape or Delete ends it.
  if (s->ButtonWait >= 0 && Config::ControlType == 1) WatchButtons(s);
  if (!screen->Child) BuildControlsPage(s);
  return screen;
}


void ControlsScreen::HandleEvent(Screen* screen, int kind, void* event) {
  ControlsScreen* s = (ControlsScreen*)screen;
  if (kind == INPUT_MOUSE) {
    if (s->KeyWait < 0 && s->ButtonWait < 0) HandleElementMouse(screen, (MouseEvent*)event);
    return;
  }
  if (kind != INPUT_KEY) return;
  const int code = *(int*)event;
  const int esc = code == 27, del = code == KEY_NAV_DELETE;
  // A pending wait swallows every key, so Escape cancels the wait instead of closing the screen,
  // and Delete clears the assignment by storing -1.
  if (s->ButtonWait >= 0) {
    if (del) AssignButton(s->ButtonWait, -1);
    if (esc || del) s->ButtonWait = -1;
    return;
  }
  // The new key itself is not taken from this event: WatchKeys finds it by polling in Update.
  if (s->KeyWait >= 0) {
    if (del) AssignKey(s->KeyWait, -1);
    if (esc || del) s->KeyWait = -1;
    return;
  }
  if (s->AxisWait >= 0) {
    if (del) AssignAxis(s->AxisWait, -1);
    if (esc || del) s->AxisWait = -1;
    return;
  }
  if (s->FirstStart) return;
  switch (code) {
    case 27: Screen::Close(screen); break;
    case 'H': ShowMessageHistory = !ShowMessageHistory; break;
    case 'T': OpenCommandEntry(screen, nullptr); break;
    case 111:
    case 191: OpenCommandEntry(screen, "/"); break;
    default: break;
  }
}

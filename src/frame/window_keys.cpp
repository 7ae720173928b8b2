// Key and character messages: the keys that act on the whole program, the
// navigation codes, Alt+digits composition, and delivery to the current screen.
#include <cstdio>
#include <cstdlib>

#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/mouse_clip.h"
#include "frame/config_keys.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "frame/window_handlers.h"
#include "frame/text_commands.h"
#include "frame/window_services_pending.h"
#include "net/car_positions.h"
#include "net/ip_clients.h"
#include "screens/car_panels.h"
#include "screens/fkey_messages.h"
#include "ui/dialogs.h"
#include "ui/ui_elements.h"
#include "ui/font.h"
#include "ui/language.h"

// Turns key and character messages into one stream of codes for the current screen or the host
// console. A press passes in order through the unshifted function keys, the Alt stop, the
// program-wide keys and the raw or Ctrl+digit delivery, until a step uses it; text comes
// separately through WndChar. The steps share the modifier flags, KeyDown and the Alt+digits
// buffer, so a missed release leaves its key marked as held.
int ShiftHeld = 0, CtrlHeld = 0, AltHeld = 0;
// Key codes use 0..255, the arrows 256..259, Page Up and Page Down 260 and 261, hence 262 entries.
uint8_t KeyDown[262] = {};
int ArrowHeld[4] = {};
int FKeyInsertMode = 0;
int InfoDisplay = 0;

static char AltDigits[4] = {};
static int AltDigitCount = 0;

enum { VK_F1 = 112, VK_F12 = 123 };
// ArrowHeld index (Right, Left, Down, Up) of the codes 256..259 (Up, Down, Right, Left).
static const int ArrowOfCode[4] = {3, 2, 0, 1};
// Navigation code of an arrow key (Left 37, Up 38, Right 39, Down 40).
static int ArrowCode(int vk) { return vk == 38 ? 256 : vk == 40 ? 257 : vk == 39 ? 258 : 259; }

static int ReplayPlays() { return GameState == 3 || MultiplayerReplayPlaying; }

static void SendToScreen(int code) {
  // The handler gets the address of this call's own parameter, so the pointer is good only until
  // it returns.
  if (CurrentScreen && CurrentScreen->Input) CurrentScreen->Input(CurrentScreen, INPUT_KEY, &code);
}

void DeliverKey(int code) {
  if (DedicatedMode >= 2) HostWindowKey(code);
  else SendToScreen(code);
}

static void SendFunctionKeyMessage(int n) {
  if (FKeyInsertMode) {
    // Kept plus one, so that message 0 differs from zero.
    PendingFKeyMessage = n + 1;
    return;
  }
  const char* text = FKeyMessages[n];
  if (MaySendText(text, 0)) ExecuteTextCommand(nullptr, text, 0);
}

// Function keys 9..12 choose the in-car information display.
static void SwitchInfoDisplay(int fkey) {
  ClosePitInstructions();
  int display = fkey - 8;
  // The same key again switches the display off; F11 and F12 (3 and 4) give 0 while a replay
  // plays.
  if (InfoDisplay == display || (display >= 3 && ReplayPlays())) display = 0;
  InfoDisplay = display;
  if (display && Config::ShowNames == 1) Config::ShowNames = 2;
}

// Step 1: function keys without Shift. Returns 1 when the key was used.
static int FunctionKey(int code) {
  int fkey = code - VK_F1 + 1;
  if (AltHeld && !CtrlHeld) {
    // Plain F1..F8 give messages 0..7, Ctrl+F1..F12 give 8..19 and Alt+F1..F12 give 20..31 (112 -
    // 92 = 20).
    SendFunctionKeyMessage(code - 92);
    return 1;
  }
  if (fkey >= 9 && !CtrlHeld) {
    SwitchInfoDisplay(fkey);
    return 1;
  }
  if (fkey <= 3 && !CtrlHeld && ReplayPlays()) return 0;  // navigation codes below
  SendFunctionKeyMessage(code - VK_F1 + (CtrlHeld ? 8 : 0));
  return 1;
}

static void ShowToggle(const char* format, int on) {
  char line[80];
  snprintf(line, sizeof line, format, on ? "On" : "Off");
  AddMessage(line, &TextPalette.Orange, -1);
}

// Step 3: the keys that act on the whole program. Returns a navigation code
// 256..270, 0 when the key was used, or -1 for keys that go on to step 4.
static int ProgramKey(int code, int displayChanges) {
  switch (code) {
    case 8: case 19: case 144: case 145: return 0;
    case 16: ShiftHeld = 1; return 0;
    case 17: CtrlHeld = 1; return 0;
    case 18:
      AltHeld = 1;
      AltDigitCount = 0;
      return 0;
    case 9:
      if (!CtrlHeld) return -1;
      ScreenOptions ^= 0x800;
      AddMessage(ScreenOptions & 0x800 ? "CTRL + TAB - show results" : "CTRL + TAB - hide results", &TextPalette.Peach, -1);
      return 0;
    // Marked here because WndKeyDown sets KeyDown only after a result of -1.
    case 33: case 34: KeyDown[code - 33 + 260] = 1; return code - 33 + 260;
    case 38: case 40: case 39: case 37: {
      int nav = ArrowCode(code);
      KeyDown[nav] = 1;
      if (!FKeyInsertMode) ArrowHeld[ArrowOfCode[nav - 256]] = 1;
      return nav;
    }
    // Ctrl+Insert shares 263 with Ctrl+C in insert mode, and Shift+Insert shares 266 with Ctrl+V.
    case 45: return CtrlHeld ? 263 : ShiftHeld ? 266 : 270;
    case 46: KeyDown[46] = 1; return 262;
    case 36: return 264;
    case 35: return 265;
    default: break;
  }
  if (code >= VK_F1 && code <= VK_F12) {
    int fkey = code - VK_F1 + 1;
    if (fkey <= 3) return 266 + fkey;  // Shift+F1..F3, or F1..F3 during a replay
    if (!ShiftHeld) return -1;
    switch (fkey) {
      case 4:
        if (displayChanges) {
          if (StartWindowed) PendingModeIndex = ChosenModeIndex;
          else PendingWindowed = 1;
        }
        return 0;
      case 5:
        if (LanguageName[0]) {
          ResetTextTable();
          LoadLanguage(LanguageName);
          SelectTranslationCodePage();
        }
        return 0;
      case 8: ShowToggle("SHIFT + F8 - network debug - %s", ToggleNetworkDebug()); return 0;
      case 9: case 10: case 11: case 12:
        if (displayChanges) RequestDisplayMode(QuickModes[fkey - 9].ModeIndex);
        return 0;
      default: return -1;
    }
  }
  if (!CtrlHeld) return -1;
  switch (code) {
    case 'C':
      if (FKeyInsertMode) return 263;
      ToggleMouseClip();
      return 0;
    case 'S': ScreenshotRequest = 1; return 0;
    case 'T': RequestTCPPositions(); return 0;
    case 'V': return 266;
    case 'H': ClearMessages(); return 0;
    default: return -1;
  }
}

intptr_t WndKeyDown(void*, unsigned, uintptr_t key, intptr_t) {
  if (ExitState || key >= 256) return 0;
  int code = (int)key;
  if (code >= VK_F1 && code <= VK_F12 && !ShiftHeld && FunctionKey(code)) return 0;
  // Stops a repeated Alt press before ProgramKey, which would reset the digits typed so far.
  if (AltHeld) return 0;
  // When this is 0 the display mode keys are still used up, but change nothing.
  int displayChanges = DedicatedMode < 2 && !WorldLoading();
  int nav = ProgramKey(code, displayChanges);
  if (nav > 0) {
    if (CancelElementDrag()) return 0;
    DeliverKey(nav);
    return 0;
  }
  if (nav == 0) return 0;
  // Without Ctrl, only RawKeys screens get the key code itself. With Ctrl, the digits 0..8
  // (48..56, keypad 96..104) go to the host console or to a screen without RawKeys.
  if (!CtrlHeld) {
    if (CurrentScreen && CurrentScreen->RawKeys && DedicatedMode < 2) SendToScreen(code);
  } else if ((code >= '0' && code <= '8') || (code >= 96 && code <= 104)) {
    if (DedicatedMode >= 2) HostWindowKey(code);
    else if (CurrentScreen && !CurrentScreen->RawKeys) SendToScreen(code);
  }
  if (!FKeyInsertMode) KeyDown[code] = 1;
  return 0;
}

// Has no ExitState test, so releases still clear the held state once presses are ignored.
intptr_t WndKeyUp(void*, unsigned, uintptr_t key, intptr_t) {
  int code = (int)key;
  switch (code) {
    case 16: ShiftHeld = 0; break;
    case 17: CtrlHeld = 0; break;
    case 18:
      AltHeld = 0;
      if (AltDigitCount > 0) {
        // Alt with 6 and 5 leaves "65", so releasing Alt delivers code 65, 'A', if it is
        // printable. Zeroing the count keeps a second release from delivering it again.
        AltDigits[AltDigitCount] = 0;
        AltDigitCount = 0;
        int c = atoi(AltDigits);
        if (IsPrintableChar(c)) DeliverKey(c);
      }
      break;
    case 33: case 34: KeyDown[code - 33 + 260] = 0; return 0;
    case 37: case 38: case 39: case 40: {
      int nav = ArrowCode(code);
      KeyDown[nav] = 0;
      // Cleared in insert mode too, so an arrow pressed before that mode began does not stay held.
      ArrowHeld[ArrowOfCode[nav - 256]] = 0;
      return 0;
    }
    default: break;
  }
  if (key < 256) KeyDown[code] = 0;
  return 0;
}

intptr_t WndChar(void*, unsigned, uintptr_t character, intptr_t) {
  if (ExitState) return 0;
  int ch = (int)character;
  if (ch > 255) {
    char line[40];
    snprintf(line, sizeof line, "Unknown key %d", ch);
    AddMessage(line, &TextPalette.LightYellow, -1);
    return 0;
  }
  if (AltHeld && ch >= '0' && ch <= '9') {
    // A fourth digit is dropped with a sound, which keeps the last byte of AltDigits for the
    // terminator.
    if (AltDigitCount < 3) AltDigits[AltDigitCount++] = (char)ch;
    else PlayInterfaceSound(3);
    return 0;
  }
  if (CancelElementDrag()) return 0;
  DeliverKey(ch);
  return 0;
}

// Runs a press and a release through the handlers with the given modifiers: ctrl 1 with 'S'
// requests a screenshot. WndChar is not called, so no text is delivered. The earlier modifier
// state is put back last, since the user may be holding those keys.
void SimulateKeyPress(int ctrl, int shift, int alt, int key) {
  int c = CtrlHeld, s = ShiftHeld, a = AltHeld;
  CtrlHeld = ctrl;
  ShiftHeld = shift;
  AltHeld = alt;
  WndKeyDown(MainWindow, 0, (uintptr_t)key, 0);
  WndKeyUp(MainWindow, 0, (uintptr_t)key, 0);
  CtrlHeld = c;
  ShiftHeld = s;
  AltHeld = a;
}

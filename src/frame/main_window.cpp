#include "frame/main_window.h"

#include <cstring>
#include <initializer_list>

#include "frame/globals.h"
#include "platform/window.h"
#include "ui/language.h"

void* MainWindow = nullptr;
int ShiftHeld = 0, CtrlHeld = 0, AltHeld = 0;
uint8_t KeyDown[262] = {};
int WindowInactive = 0;
int FKeyInsertMode = 0;
MouseEvent TheMouseEvent = {};

enum { MAX_HANDLERS = 64 };
static struct {
  unsigned Message;
  MessageHandler Handler;
} Handlers[MAX_HANDLERS];
static int HandlerCount = 0;

int AddMessageHandler(unsigned message, MessageHandler handler) {
  if (HandlerCount < MAX_HANDLERS) Handlers[HandlerCount++] = {message, handler};
  return 1;
}

intptr_t MainWindowProc(void* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  for (int i = 0; i < HandlerCount; ++i)
    if (Handlers[i].Message == message) return Handlers[i].Handler(window, message, wParam, lParam);
  return 0;
}

void RequestQuit() { QuitFlag = 1; }

void BeginExit() {
  if (ExitState) return;
  ExitState = 1;
}

void EndFunctionKeyCapture() { FKeyInsertMode = 0; }

void ClearWheelFlags() {
  KeyDown[4] = 0;
  KeyDown[5] = 0;
}

static void SendKey(int code) {
  if (CurrentScreen && CurrentScreen->Input) CurrentScreen->Input(CurrentScreen, INPUT_KEY, &code);
}

static int NavigationCode(int vk) {
  switch (vk) {
    case 38: return KEY_NAV_UP;
    case 40: return KEY_NAV_DOWN;
    case 39: return KEY_NAV_RIGHT;
    case 37: return KEY_NAV_LEFT;
    case 33: return KEY_NAV_PAGE_UP;
    case 34: return KEY_NAV_PAGE_DOWN;
    case 46: return KEY_NAV_DELETE;
    case 36: return KEY_NAV_HOME;
    case 35: return KEY_NAV_END;
    case 45:
      if (CtrlHeld) return KEY_NAV_COPY;
      if (ShiftHeld) return KEY_NAV_PASTE;
      return KEY_NAV_INSERT;
    case 'V':
      return CtrlHeld ? KEY_NAV_PASTE : 0;
    default: return 0;
  }
}

static intptr_t WndKeyDown(void*, unsigned, uintptr_t wParam, intptr_t) {
  int vk = (int)(wParam & 0xFF);
  KeyDown[vk] = 1;
  if (vk == 16) ShiftHeld = 1;
  if (vk == 17) CtrlHeld = 1;
  if (vk == 18) AltHeld = 1;
  if (vk == 116 && ShiftHeld && !AltHeld) {  // Shift+F5: read the chosen translation again
    ReloadLanguage();
    return 0;
  }
  int nav = NavigationCode(vk);
  if (nav) {
    if (nav <= KEY_NAV_PAGE_DOWN) KeyDown[nav] = 1;
    SendKey(nav);
    return 0;
  }
  if (!CurrentScreen) return 0;
  if (CurrentScreen->RawKeys) {
    if (vk != 16 && vk != 17 && vk != 18) SendKey(vk);
  } else if (CtrlHeld && ((vk >= '0' && vk <= '8') || (vk >= 96 && vk <= 104))) {
    SendKey(vk);
  }
  return 0;
}

static intptr_t WndKeyUp(void*, unsigned, uintptr_t wParam, intptr_t) {
  int vk = (int)(wParam & 0xFF);
  KeyDown[vk] = 0;
  if (vk == 16) ShiftHeld = 0;
  if (vk == 17) CtrlHeld = 0;
  if (vk == 18) AltHeld = 0;
  int nav = NavigationCode(vk);
  if (nav && nav <= KEY_NAV_PAGE_DOWN) KeyDown[nav] = 0;
  return 0;
}

static intptr_t WndChar(void*, unsigned, uintptr_t wParam, intptr_t) {
  int ch = (int)(wParam & 0xFF);
  if (CurrentScreen && !CurrentScreen->RawKeys && ch) SendKey(ch);
  return 0;
}

static intptr_t WndMouse(void*, unsigned message, uintptr_t wParam, intptr_t lParam) {
  int x = (int16_t)(lParam & 0xFFFF);
  int y = (int16_t)((lParam >> 16) & 0xFFFF);
  MouseEvent& m = TheMouseEvent;
  bool inside = x >= 0 && y >= 0 && x < DisplayWidth && y < DisplayHeight;
  if (inside) {
    m.DX = x - m.X;
    m.DY = y - m.Y;
    m.X = x;
    m.Y = y;
  } else {
    m.DX = m.DY = 0;
  }
  m.Press = m.Wheel = m.Release = 0;
  int mods = ((wParam & MK_CONTROL) ? 4 : 0) | ((wParam & MK_SHIFT) ? 8 : 0);
  switch (message) {
    case WM_LBUTTONDOWN: m.Left = 1; m.Press = 1 + mods; KeyDown[1] = 1; break;
    case WM_RBUTTONDOWN: m.Right = 1; m.Press = 2 + mods; KeyDown[2] = 1; break;
    case WM_MBUTTONDOWN: KeyDown[3] = 1; break;
    case WM_LBUTTONUP: m.Left = 0; m.Release = 1; KeyDown[1] = 0; break;
    case WM_RBUTTONUP: m.Right = 0; m.Release = 2; KeyDown[2] = 0; break;
    case WM_MBUTTONUP: KeyDown[3] = 0; break;
    case WM_MOUSEWHEEL: {
      int delta = (int16_t)((wParam >> 16) & 0xFFFF);
      m.Wheel = delta > 0 ? 1 : 2;
      KeyDown[delta > 0 ? 4 : 5] = 1;
      break;
    }
    default: break;
  }
  if (CurrentScreen && CurrentScreen->Input) CurrentScreen->Input(CurrentScreen, INPUT_MOUSE, &m);
  return 0;
}

static intptr_t WndActivate(void*, unsigned, uintptr_t wParam, intptr_t) {
  unsigned low = wParam & 0xFFFF, high = (wParam >> 16) & 0xFFFF;
  if ((low == 1 || low == 2) && high == 0) {
    WindowInactive = 0;
  } else {
    WindowInactive = 1;
    ShiftHeld = CtrlHeld = AltHeld = 0;
  }
  return 0;
}

static intptr_t WndDestroy(void*, unsigned, uintptr_t, intptr_t) {
  RequestQuit();
  return 0;
}

static intptr_t WndClose(void*, unsigned, uintptr_t, intptr_t) {
  BeginExit();
  return 0;
}

static intptr_t WndPaint(void*, unsigned, uintptr_t, intptr_t) { return 0; }

void RegisterMessageHandlers() {
  HandlerCount = 0;
  AddMessageHandler(WM_ACTIVATE, WndActivate);
  AddMessageHandler(WM_PAINT, WndPaint);
  AddMessageHandler(WM_DESTROY, WndDestroy);
  AddMessageHandler(WM_CLOSE, WndClose);
  AddMessageHandler(WM_KEYDOWN, WndKeyDown);
  AddMessageHandler(WM_SYSKEYDOWN, WndKeyDown);
  AddMessageHandler(WM_KEYUP, WndKeyUp);
  AddMessageHandler(WM_SYSKEYUP, WndKeyUp);
  AddMessageHandler(WM_CHAR, WndChar);
  AddMessageHandler(WM_SYSCHAR, WndChar);
  for (unsigned m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_LBUTTONUP,
                     WM_RBUTTONUP, WM_MBUTTONUP, WM_MOUSEWHEEL})
    AddMessageHandler(m, WndMouse);
  TheMouseEvent.X = 0;
  TheMouseEvent.Y = 0;
}

int CreateMainWindow(void*, int, int hostWindow) {
  memset(KeyDown, 0, sizeof KeyDown);
  int w = hostWindow ? 640 : DisplayWidth;
  int h = hostWindow ? 400 : DisplayHeight;
  MainWindow = PlatformCreateWindow("Kivora", w, h, 1, 0);
  return MainWindow ? 1 : 0;
}

void DestroyMainWindow() {
  PlatformDestroyWindow();
  MainWindow = nullptr;
}

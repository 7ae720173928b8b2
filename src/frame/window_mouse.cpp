// Mouse messages: buttons with capture, the wheel, and positions inside the
// display, as one MouseEvent for the current screen.
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/window_handlers.h"
#include "platform/window.h"

MouseEvent TheMouseEvent = {};
int LastInsideX = 0, LastInsideY = 0;

intptr_t WndMouse(void*, unsigned message, uintptr_t wParam, intptr_t lParam) {
  MouseEvent& m = TheMouseEvent;
  m.Wheel = 0;
  switch (message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: PlatformCaptureMouse(1); break;
    case WM_LBUTTONUP: case WM_RBUTTONUP: PlatformCaptureMouse(0); break;
    case WM_MBUTTONDOWN:
      KeyDown[3] = 1;
      PlatformCaptureMouse(1);
      return 0;
    case WM_MBUTTONUP:
      KeyDown[3] = 0;
      PlatformCaptureMouse(0);
      return 0;
    case WM_MOUSEWHEEL: {
      int delta = (int16_t)((wParam >> 16) & 0xFFFF);
      if (delta == 0) return 0;
      KeyDown[delta > 0 ? 4 : 5] = 1;
      m.Wheel = delta > 0 ? 1 : 2;
      break;
    }
    default: break;
  }
  if (!m.Wheel) {
    // Unsigned words: a captured position left of or above the window is
    // a large number and, like one beyond the display, moves nothing.
    unsigned x = (unsigned)(lParam & 0xFFFF), y = (unsigned)((lParam >> 16) & 0xFFFF);
    if ((int)x < DisplayWidth) {
      m.DX = (int)x - m.X;
      m.X = LastInsideX = (int)x;
    } else {
      m.DX = 0;
    }
    if ((int)y < DisplayHeight) {
      m.DY = (int)y - m.Y;
      m.Y = LastInsideY = (int)y;
    } else {
      m.DY = 0;
    }
  }
  m.Left = KeyDown[1] = (wParam & MK_LBUTTON) ? 1 : 0;
  m.Right = KeyDown[2] = (wParam & MK_RBUTTON) ? 1 : 0;
  m.Press = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 0;
  if (m.Press) m.Press += ((wParam & MK_CONTROL) ? 4 : 0) + ((wParam & MK_SHIFT) ? 8 : 0);
  m.Release = message == WM_LBUTTONUP ? 1 : message == WM_RBUTTONUP ? 2 : 0;
  if (CurrentScreen && CurrentScreen->Input) CurrentScreen->Input(CurrentScreen, INPUT_MOUSE, &m);
  return 0;
}

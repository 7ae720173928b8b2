// The main window through SDL2, with its events turned into window messages
// (the message numbers of the original platform, so the handler table keeps them).
#pragma once
#include <cstdint>

struct SDL_Window;

enum {
  WM_DESTROY = 0x0002,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_INPUTLANGCHANGE = 0x0051,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MOUSEWHEEL = 0x020A,
  WM_EXITSIZEMOVE = 0x0232,
  WM_APP = 0x8000,
};

// Modifier bits of mouse messages' wParam.
enum { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 16 };

struct WindowMessage {
  unsigned Message;
  uintptr_t WParam;
  intptr_t LParam;
};

// Creates the window at (x, y) with the given client size, always windowed
// at first; hidden when asked (tests).
// The class names the program to the window system (X11 WM_CLASS).
SDL_Window* PlatformCreateWindow(const char* title, const char* windowClass, int x, int y, int width, int height,
                                 int hidden);
void PlatformDestroyWindow();
SDL_Window* PlatformWindow();
void PlatformSetWindowTitle(const char* title);
// Shows the window, makes it active and brings it to the front.
void PlatformRaiseWindow();
// Windowed: a framed, resizable window whose client area is width x height,
// kept where it is. Full screen: the display switched to width x height at
// the refresh rate (0 = any). Not topmost in either case; shown normally.
void PlatformApplyWindowStyle(int windowed, int width, int height, int refresh);
// The client area's size; 0 x 0 while the window is minimised or absent.
void PlatformClientSize(int* width, int* height);
// The desktop's size on the window's display (the first display before there is a window).
void PlatformDesktopSize(int* width, int* height);
// Confines the cursor to the window (1) or frees it (0).
void PlatformClipCursor(int on);
// Keeps mouse messages coming while a button is held outside the window.
void PlatformCaptureMouse(int on);
// Moves the cursor to a point of the client area.
void PlatformWarpMouse(int x, int y);
// Shows (1) or hides (0) the mouse cursor; returns the new display count
// (0 shown, -1 hidden).
int ShowCursor(int show);
// Takes the next message, translating SDL events; 0 when the queue is empty.
// An exit request from a signal arrives as WM_CLOSE.
int PlatformPeekMessage(WindowMessage* out);
// Queues a message of our own (e.g. a request handed over by another copy).
void PlatformPostMessage(const WindowMessage& message);
// Translates an SDL key code to the virtual-key code the program uses, 0 if none.
int VirtualKeyFromSdl(int sdlKeycode, int sdlScancode);
// The character set typed characters are converted to (an iconv name such
// as "CP1252", the default, or "CP1251"); 0 when iconv does not know it.
int PlatformSetKeyboardCharset(const char* charset);
// Converts UTF-8 text to the keyboard's code page; characters the page
// lacks are left out.
int Utf8ToCodePage(const char* utf8, unsigned char* out, int outSize);

// Signals (SIGTERM, SIGINT, SIGHUP) become the program's exit request.
void InstallExitSignals();
int ExitSignalPending();
void ClearExitSignal();

// Screens: every menu page, dialog host, race view and editor starts with this head.
#pragma once
#include <cstdint>

struct Screen;
typedef Screen* (*ScreenFrameFunction)(Screen* screen);
typedef void (*ScreenInputFunction)(Screen* screen, int kind, void* event);

struct Screen {
  Screen* Parent;
  Screen* Child;
  uint8_t Alive;
  uint8_t RawKeys;
  uint8_t Flag1;
  uint8_t Flag2;
  const char* Name;
  ScreenFrameFunction Frame;
  ScreenInputFunction Input;

  static Screen* Init(Screen* screen, Screen* parent, ScreenFrameFunction frame,
                      ScreenInputFunction input, const char* name, int rawKeys);
  static Screen* SetChild(Screen* screen, Screen* child);
  static void RunChild(Screen* screen);
  static void Close(Screen* screen);
  static void DropChild(Screen* screen);
  static int CheckBlocked(Screen* screen);
};

// Input event kinds.
enum { INPUT_KEY = 1, INPUT_MOUSE = 2 };

// Navigation codes that reach every screen.
enum {
  KEY_NAV_UP = 256,
  KEY_NAV_DOWN = 257,
  KEY_NAV_RIGHT = 258,
  KEY_NAV_LEFT = 259,
  KEY_NAV_PAGE_UP = 260,
  KEY_NAV_PAGE_DOWN = 261,
  KEY_NAV_DELETE = 262,
  KEY_NAV_COPY = 263,
  KEY_NAV_HOME = 264,
  KEY_NAV_END = 265,
  KEY_NAV_PASTE = 266,
  KEY_NAV_SHIFT_F1 = 267,
  KEY_NAV_SHIFT_F2 = 268,
  KEY_NAV_SHIFT_F3 = 269,
  KEY_NAV_INSERT = 270,
};

struct MouseEvent {
  int X, Y;
  int DX, DY;
  int Left, Right;
  int Press;    // 1 left or 2 right, +4 with Ctrl, +8 with Shift
  int Wheel;    // 1 away from the user, 2 towards
  int Release;  // 1 left, 2 right
};

extern Screen* CurrentScreen;
void SetCurrentScreen(Screen* screen);
void DefaultScreenInput(Screen* screen, int kind, void* event);

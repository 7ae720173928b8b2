// The controls screen: mouse and keyboard or wheel and joystick control, the
// steering and pedal settings, the keys, controller buttons and axes of each
// control, the CTRL and ALT function-key messages, force feedback and the
// axis calibration, with live feedback of what the controllers do.
#pragma once
#include <cstdint>

#include "frame/screen.h"
#include "input/control_assignments.h"
#include "input/controllers.h"

enum { CONTROLS_PAGE_AXES = 4, CONTROLS_TEXT_POOL = 160, CONTROLS_TEXT_SIZE = 48 };

struct ControlsScreen {
  Screen Head;
  float IndicatorAngle, IndicatorReference, IndicatorScale;
  int ButtonWait, KeyWait, AxisWait;  // control or axis function, -1 none
  uint8_t ButtonSnapshot[BUTTON_BYTE_COUNT];
  uint8_t KeySnapshot[262];
  int Changed;
  int FirstStart;
  int Page;  // 0..5
  char Prompt[96];
  // Texts the elements of this frame point at.
  char Pool[CONTROLS_TEXT_POOL][CONTROLS_TEXT_SIZE];
  int PoolUsed;

  static Screen* Create(Screen* parent, int firstStart);
  static Screen* Update(Screen* screen);
  static void HandleEvent(Screen* screen, int kind, void* event);
};

// The display name of a key code; out holds at least 32 bytes.
void KeyName(int code, char* out);
int IsAssignableKey(int code);
// The text shown for a reserved key, or null.
const char* ReservedKeyText(int code);
// A control's name ("CTRL + F%d", "ALT + F%d" for the function-key controls); out 32 bytes.
void ControlName(int n, char* out);
// The tabs shown: 2 for mouse and keyboard, 5 for wheel and joystick, 6 with the shifter.
int ControlsTabCount();
// Screen units: the tab i of the row (its page, x0, x1).
void ControlsTab(int i, int* page, float* x0, float* x1);

// The live feedback.
void DrawSteeringArc(float angle, float reference, float scale);
void DrawPedalBars(float handbrake, float clutch, float brake, float throttle, float x, float y);
// An axis bar's colours (ARGB) either side of its value.
enum : uint32_t { kAxisBarFilled = 0xFF60C060u, kAxisBarRest = 0xFF303030u };
// x where axis value v (-1000..1000) splits its bar.
inline float AxisBarSplit(int value) { return 0.8f + (float)(value + 1000) * 0.0001f; }

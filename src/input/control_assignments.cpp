#include "input/control_assignments.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const AxisFunctionNames[AXIS_FUNCTION_COUNT] = {"steer", "combined", "throttle", "brake",
                                                            "lookh", "lookp",    "lookr",    "clutch",
                                                            "handbrake", "shiftx", "shifty"};
const char* const ButtonFunctionNames[BUTTON_FUNCTION_COUNT] = {
    "steer_left", "steer_right", "steer_fast", "steer_slow", "throttle",  "brake",    "shift_up",  "shift_down",
    "clutch",     "handbrake",   "left_view",  "right_view", "rear_view", "horn",     "flash",     "reset",
    "pit_speed",  "tc_disable",  "zoom_in",    "zoom_out",   "reverse",   "gear_1",   "gear_2",    "gear_3",
    "gear_4",     "gear_5",      "gear_6",     "gear_7",     "ctrl_f1",   "ctrl_f2",  "ctrl_f3",   "ctrl_f4",
    "ctrl_f5",    "ctrl_f6",     "ctrl_f7",    "ctrl_f8",    "ctrl_f9",   "ctrl_f10", "ctrl_f11",  "ctrl_f12",
    "alt_f1",     "alt_f2",      "alt_f3",     "alt_f4",     "alt_f5",    "alt_f6",   "alt_f7",    "alt_f8",
    "alt_f9",     "alt_f10",     "alt_f11",    "alt_f12"};

int AxisOfFunction[AXIS_FUNCTION_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int AxisInverted[AXIS_FUNCTION_COUNT] = {};
int ButtonOfFunction[BUTTON_FUNCTION_COUNT] = {};
int KeyOfFunction[KEY_FUNCTION_COUNT] = {};
float WheelTurn = 540;
int WheelShiftKind = 1;
int OtherAutoShift = 0;

void AssignAxis(int function, int axis) {
  if (function < 0 || function >= AXIS_FUNCTION_COUNT) return;
  for (int& a : AxisOfFunction)
    if (axis >= 0 && a == axis) a = -1;
  AxisOfFunction[function] = axis;
}

void AssignButton(int function, int button) {
  if (function < 0 || function >= BUTTON_FUNCTION_COUNT) return;
  for (int& b : ButtonOfFunction)
    if (button >= 0 && b == button) b = -1;
  ButtonOfFunction[function] = button;
}

void AssignKey(int function, int letter) {
  if (function < 0 || function >= KEY_FUNCTION_COUNT) return;
  for (int& k : KeyOfFunction)
    if (k == letter) k = 0;
  KeyOfFunction[function] = letter;
}

int KeyNameToCode(const char* name) {
  static const struct {
    const char* Name;
    int Code;
  } kNames[] = {{"up", 38},   {"down", 40},  {"right", 39}, {"left", 37}, {"less", 188}, {"more", 190},
                {"space", 32}, {"enter", 13}, {"esc", 27},   {"tab", 9}};
  if (!name) return 0;
  for (const auto& n : kNames)
    if (strcasecmp(n.Name, name) == 0) return n.Code;
  if ((name[0] == 'F' || name[0] == 'f') && name[1]) {
    char* end = nullptr;
    long n = strtol(name + 1, &end, 10);
    if (end && !*end && n >= 1 && n <= 12) return 111 + (int)n;
  }
  return 0;
}

// The keyboard-steering files belong to the controls; until they land there
// is no file of that kind to read or write.
int LoadKeyboardSteering(const char*) { return 0; }
int SaveKeyboardSteering(const char*) { return 0; }

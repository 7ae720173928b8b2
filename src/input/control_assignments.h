// The assignment of keys, controller buttons and axes to the 52 controls and
// the 11 axis functions, and the analogue control values read from them once
// a frame.
#pragma once
#include <cstdint>

enum { CONTROL_COUNT = 52, AXIS_FUNCTION_COUNT = 11, KEY_FUNCTION_COUNT = 28 };
// The typed commands' names: the axis functions, the controls (the first 28 take keys).
enum { BUTTON_FUNCTION_COUNT = CONTROL_COUNT };
extern const char* const AxisFunctionNames[AXIS_FUNCTION_COUNT];
extern const char* const ButtonFunctionNames[CONTROL_COUNT];

enum Control {
  CONTROL_STEER_LEFT, CONTROL_STEER_RIGHT, CONTROL_STEER_FAST, CONTROL_STEER_SLOW, CONTROL_ACCELERATE,
  CONTROL_BRAKE, CONTROL_SHIFT_UP, CONTROL_SHIFT_DOWN, CONTROL_CLUTCH, CONTROL_HANDBRAKE, CONTROL_LEFT_VIEW,
  CONTROL_RIGHT_VIEW, CONTROL_REAR_VIEW, CONTROL_HORN, CONTROL_FLASH, CONTROL_RESET, CONTROL_SPEED_LIMITER,
  CONTROL_TRACTION, CONTROL_ZOOM_IN, CONTROL_ZOOM_OUT, CONTROL_REVERSE, CONTROL_FIRST,  // .. seventh = 27
  CONTROL_CTRL_F1 = 28, CONTROL_ALT_F1 = 40
};
enum AxisFunction {
  AXIS_STEER, AXIS_COMBINED, AXIS_THROTTLE, AXIS_BRAKE, AXIS_LOOK_HEADING, AXIS_LOOK_PITCH, AXIS_LOOK_ROLL,
  AXIS_CLUTCH, AXIS_HANDBRAKE, AXIS_SHIFTER_X, AXIS_SHIFTER_Y
};
enum { PEDALS_COMBINED = 0, PEDALS_SEPARATE = 1, PEDALS_BUTTONS = 2 };
enum { KIND_AXIS = 0, KIND_BUTTON = 1 };

struct ControlBinding {
  int16_t Button;  // index of the button bytes, -1 none
  int16_t Key;     // key code of the key-state table, -1 none
};
struct AxisBinding {
  int16_t Axis;    // axis index: 0..63, -1 none, -2 mouse vertical, -3 mouse horizontal
  int16_t Invert;  // 0 or 1
};

extern ControlBinding ControlBindings[CONTROL_COUNT];
extern AxisBinding AxisBindings[AXIS_FUNCTION_COUNT];
extern float WheelTurn;          // degrees lock to lock of the user's wheel, 90..900
extern int ThrottleBrakeMode;    // PEDALS_*
extern int ClutchKind, HandbrakeKind;  // KIND_*
extern int ControlsReserved;     // kept in the controls file only
extern int WheelShiftKind;       // 0 auto, 1 sequential, 2 shifter (control type 1)
extern int OtherAutoShift;       // automatic shifting of the other control types

// The control values of this frame.
struct ControlValueSet {
  float Steer, Throttle, Brake, LookHeading, LookPitch, LookRoll, Clutch, Handbrake;
};
extern ControlValueSet ControlValues;

void SetDefaultControls();
// The wheel defaults for a lone steering wheel without a controls file.
void SetWheelControls();
void PollControls();
// How PollControls presses CTRL or ALT + F1..F12 for their buttons (tests put their own in).
extern void (*FunctionKeyPress)(int ctrl, int shift, int alt, int key);
// 1 when control n's button is held; or, with keys allowed, its key.
int IsControlDown(int n, int keysAllowed);
// The buttons of CTRL and ALT + F1..F12 count as held: each presses its key
// only once it has been let go and pressed again.
void HoldFunctionKeyButtons();
// Each clears the same key, button or axis from the other controls or functions.
void AssignKey(int n, int key);
void AssignButton(int n, int button);
void AssignAxis(int n, int axis);
// The virtual-key code of a key name ("F1".."F12", "up", "space" ...), 0 when unknown.
int KeyNameToCode(const char* name);

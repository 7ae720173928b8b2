// Control assignments that typed commands change (least form until the
// controls land: the assignments are kept in these tables only).
#pragma once

enum { AXIS_FUNCTION_COUNT = 11, BUTTON_FUNCTION_COUNT = 52, KEY_FUNCTION_COUNT = 28 };
extern const char* const AxisFunctionNames[AXIS_FUNCTION_COUNT];
extern const char* const ButtonFunctionNames[BUTTON_FUNCTION_COUNT];

// Assigned axis (-1..63) and inversion of each axis function, button
// (-1..383) of each button function and letter of each key function.
extern int AxisOfFunction[AXIS_FUNCTION_COUNT];
extern int AxisInverted[AXIS_FUNCTION_COUNT];
extern int ButtonOfFunction[BUTTON_FUNCTION_COUNT];
extern int KeyOfFunction[KEY_FUNCTION_COUNT];
extern float WheelTurn;         // degrees of the steering wheel, 90..900
extern int WheelShiftKind;      // 0 auto, 1 sequential, 2 shifter (control type 1)
extern int OtherAutoShift;      // automatic shifting of the other control types

// Each clears the input from the other functions.
void AssignAxis(int function, int axis);
void AssignButton(int function, int button);
void AssignKey(int function, int letter);
// The virtual-key code of a key name ("F1".."F12", "up", "space" ...), 0 when unknown.
int KeyNameToCode(const char* name);
// 1 on success.
int LoadKeyboardSteering(const char* name);
int SaveKeyboardSteering(const char* name);

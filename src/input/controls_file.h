// The controls file "data\misc\<controller>.con", named after the one
// attached controller (else "DEFAULT"), and the keyboard-steering files
// "data\misc\<name>.kbs".
#pragma once

#include "input/control_assignments.h"

struct BinaryFile;

enum { CONTROLS_VERSION = 1, KEYBOARD_STEERING_VERSION = 0 };

// Everything a controls file holds, read whole before it is applied.
struct ControlsRecord {
  float WheelTurn;
  int ThrottleBrakeMode, ClutchKind, HandbrakeKind, Reserved, RemoveDeadzones;
  int FFSteerDevice, FFShiftDevice, FFSwitch;
  ControlBinding Controls[CONTROL_COUNT];
  AxisBinding Axes[AXIS_FUNCTION_COUNT];
};

// The file name (without folder or extension) for a controller's product
// name: blanks and characters a file name may not hold become '_', brackets
// are left out, at most 63 bytes; "DEFAULT" when nothing is left.
void ControlsFileName(const char* productName, char out[64]);
// Reads a controls body at the file's version into out, which starts as the
// current settings. Values out of range take their start values; 0 when the
// file is damaged or cut short.
int ReadControlsBody(BinaryFile* f, int version, ControlsRecord* out);
void CurrentControls(ControlsRecord* out);
void ApplyControls(const ControlsRecord& r);

// On the first controller start: decides the file's path and reads it.
void LoadControls();
// Writes the remembered path (nothing when none was decided); 1 on success.
int SaveControls();
// The shutdown save: leaves a file that was refused at start-up as it is.
void SaveControlsAtShutdown();
// The remembered path, "" before LoadControls.
const char* ControlsPath();

// 1 on success; 0 when the file cannot be opened, is refused or cannot be written.
int LoadKeyboardSteering(const char* name);
int SaveKeyboardSteering(const char* name);
int ReadKeyboardSteering(BinaryFile* f, float values[8]);

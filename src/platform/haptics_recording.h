// The recording force-feedback backend: any number of devices, every call
// kept in order, any call made to fail on demand.
#pragma once
#include <vector>

#include "platform/haptics.h"

struct HapticCall {
  const char* Name;  // "Devices", "Open", "Autocentre", "Axes", "NewEffect", "Acquire", "Run", "Update", "Close"
  int Device;        // the handle (the controller index for "Open"), -1 for "Devices"
  int Axes;          // "NewEffect" and "Update"
  int Direction[2], Magnitude;  // "Update", in the input layer's units
  HapticConstantForce Sent;     // "NewEffect" and "Update": what the device was given
};

// Replaces the SDL backend by a fresh recording one with `devices`
// force-feedback devices on controllers 0..devices-1, each of one axis, the
// window holding the keyboard.
void PlatformUseRecordingHaptics(int devices);
// Back to SDL (closing nothing: release the devices first).
void PlatformUseSdlHaptics();
void PlatformSetRecordedHapticAxes(int joystick, int axes);
// The next calls of that name give `result` (HAPTIC_OK stops it); for
// "Axes" any failure counts nothing (-1).
void PlatformFailHapticCall(const char* name, unsigned result);
void PlatformSetHapticFocus(int focused);
const std::vector<HapticCall>& RecordedHapticCalls();
void ClearRecordedHapticCalls();
// Devices opened and not closed.
int RecordedOpenHaptics();

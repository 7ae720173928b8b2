// Force-feedback devices through SDL2's haptic API, or through a recording
// backend in tests. A device is one of the opened controllers (by its index
// in the order of PlatformOpenJoysticks) that can play a constant force;
// it plays one constant effect, whose direction and magnitude are given in
// the input layer's units (-10000..10000).
#pragma once

enum : unsigned {
  HAPTIC_OK = 0,
  HAPTIC_GENERIC = 0x80004005u,        // the layer failed
  HAPTIC_UNSUPPORTED = 0x80004001u,    // the device cannot do it
  HAPTIC_ACCESS_DENIED = 0x80070005u,  // the window does not have the keyboard
};

enum { HAPTIC_DEVICE_LIMIT = 8, HAPTIC_DIRECTION_STEERING = 0, HAPTIC_DIRECTION_CARTESIAN = 1 };

// What goes to the device for a constant force of `magnitude` with
// `direction` (both -10000..10000) on a device of `axes` (1 or 2) axes: one
// axis pushes along the steering axis with the signed level, two push along
// the Cartesian direction {x, y, 0} with the magnitude's level. Level =
// magnitude x 32767 / 10000, rounded to the nearest.
struct HapticConstantForce {
  int DirectionKind;
  int Direction[3];
  int Level;  // -32767..32767
};
HapticConstantForce TranslateConstantForce(int axes, const int direction[2], int magnitude);

// The force-feedback devices among the first `joysticks` opened controllers,
// in table order: their controller indices in out (at most max), the count
// in *count. HAPTIC_OK or the failure of the enumeration.
unsigned PlatformHapticDevices(int joysticks, int* out, int max, int* count);
// Opens the controller's force feedback a second time; *device is a handle.
unsigned PlatformHapticOpen(int joystick, int* device);
// Switches the device's centring spring off where it has one.
unsigned PlatformHapticAutocentreOff(int device);
// Axes with a force actuator (1 or more), or -1 when they cannot be counted.
int PlatformHapticAxes(int device);
// A constant effect of infinite length, direction and magnitude 0, on
// `axes` axes; *effect is its handle.
unsigned PlatformHapticNewEffect(int device, int axes, int* effect);
// HAPTIC_ACCESS_DENIED while the program's window does not have the keyboard.
unsigned PlatformHapticAcquire(int device);
unsigned PlatformHapticRun(int device, int effect);
// Sets the effect's direction and magnitude and starts it again.
unsigned PlatformHapticUpdate(int device, int effect, int axes, const int direction[2], int magnitude);
// Stops and frees the device's effects and closes it.
void PlatformHapticClose(int device);

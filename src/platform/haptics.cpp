/*
 * Forwards each force-feedback call to the backend in use, so callers do not know whether SDL or
 * the recording one answers. Forces are turned into device levels here, before the backend sees
 * them, which gives both backends the same numbers. Output handles and counts are reset before the
 * call, so a failing backend need not write them.
 */
#include "platform/haptics.h"

#include <cstdlib>

#include "platform/haptic_backend.h"

// Returns a reference so that a test can assign another backend. Assigning null brings SDL back at
// the next call.
HapticBackend*& CurrentHapticBackend() {
  static HapticBackend* backend = nullptr;
  if (!backend) backend = SdlHapticBackend();
  return backend;
}

// Rounds halves away from zero on both sides: 5000 gives 16383.5 and so 16384, and -5000 gives
// -16384. The product is 64-bit so that oversized input reaches the clamp without overflowing.
static int Level(int magnitude) {
  const long long v = (long long)magnitude * 32767;
  const long long l = v >= 0 ? (v + 5000) / 10000 : -((-v + 5000) / 10000);
  return (int)(l > 32767 ? 32767 : l < -32767 ? -32767 : l);
}

HapticConstantForce TranslateConstantForce(int axes, const int direction[2], int magnitude) {
  HapticConstantForce f = {};
  if (axes >= 2) {
    f.DirectionKind = HAPTIC_DIRECTION_CARTESIAN;
    f.Direction[0] = direction[0];
    f.Direction[1] = direction[1];
    // The direction already carries the sense of the push, so a signed level would reverse it a
    // second time.
    f.Level = Level(std::abs(magnitude));
  } else {
    f.DirectionKind = HAPTIC_DIRECTION_STEERING;
    f.Level = Level(magnitude);
  }
  return f;
}

unsigned PlatformHapticDevices(int joysticks, int* out, int max, int* count) {
  *count = 0;
  return CurrentHapticBackend()->Devices(joysticks, out, max, count);
}
unsigned PlatformHapticOpen(int joystick, int* device) {
  *device = -1;
  return CurrentHapticBackend()->Open(joystick, device);
}
unsigned PlatformHapticAutocentreOff(int device) { return CurrentHapticBackend()->AutocentreOff(device); }
int PlatformHapticAxes(int device) { return CurrentHapticBackend()->Axes(device); }
unsigned PlatformHapticNewEffect(int device, int axes, int* effect) {
  *effect = -1;
  const int none[2] = {0, 0};
  return CurrentHapticBackend()->NewEffect(device, axes, TranslateConstantForce(axes, none, 0), effect);
}
unsigned PlatformHapticAcquire(int device) { return CurrentHapticBackend()->Acquire(device); }
unsigned PlatformHapticRun(int device, int effect) { return CurrentHapticBackend()->Run(device, effect); }
unsigned PlatformHapticUpdate(int device, int effect, int axes, const int direction[2], int magnitude) {
  return CurrentHapticBackend()->Update(device, effect, axes, direction, magnitude,
                                        TranslateConstantForce(axes, direction, magnitude));
}
void PlatformHapticClose(int device) { CurrentHapticBackend()->Close(device); }

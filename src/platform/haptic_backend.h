// What a force-feedback backend does: the calls of platform/haptics.h.
#pragma once

#include "platform/haptics.h"

class HapticBackend {
 public:
  virtual ~HapticBackend() {}
  virtual unsigned Devices(int joysticks, int* out, int max, int* count) = 0;
  virtual unsigned Open(int joystick, int* device) = 0;
  virtual unsigned AutocentreOff(int device) = 0;
  virtual int Axes(int device) = 0;
  virtual unsigned NewEffect(int device, int axes, const HapticConstantForce& start, int* effect) = 0;
  virtual unsigned Acquire(int device) = 0;
  virtual unsigned Run(int device, int effect) = 0;
  virtual unsigned Update(int device, int effect, int axes, const int direction[2], int magnitude,
                          const HapticConstantForce& sent) = 0;
  virtual void Close(int device) = 0;
};

HapticBackend* SdlHapticBackend();
// The backend in use (SDL unless a test put the recording one in).
HapticBackend*& CurrentHapticBackend();

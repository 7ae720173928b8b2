// One recording-backend device of 800 x 600 for a whole benchmark run (the
// session's textures outlive a device reset); false when it cannot be made.
#pragma once
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "platform/gpu_backend.h"

inline bool MakeRecordingDevice() {
  static int made = -1;
  if (made >= 0) return made;
  GpuBackendChoice = GPU_BACKEND_RECORDING;
  BuildTrigTables();
  if (PreInitialiseD3D(0, -1, 0, 0, 0) != 0) return false;
  DisplayWidth = 800;
  DisplayHeight = 600;
  made = CreateD3DDevice(nullptr, 0, -1) == 0;
  return made;
}

// The back buffer of the current device read back as RGB bytes, row by row
// from the top, for the pictures the OpenGL tests keep.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/display_modes.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "platform/gpu_backend.h"

inline std::vector<uint8_t> ReadBackBufferRgb(int width, int height) {
  std::vector<uint8_t> bgra((size_t)width * height * 4), rgb((size_t)width * height * 3);
  GpuSurface* back = nullptr;
  EXPECT_EQ(D3DDevice->GetBackBuffer(0, 0, &back), GPU_OK);
  if (!back) return rgb;
  D3DDevice->ReadSurface(back, bgra.data(), width * 4);
  back->Release();
  for (int i = 0; i < width * height; i++) {
    rgb[i * 3] = bgra[i * 4 + 2];
    rgb[i * 3 + 1] = bgra[i * 4 + 1];
    rgb[i * 3 + 2] = bgra[i * 4];
  }
  return rgb;
}

// A headless OpenGL device of the given size, made the way start-up makes
// it: 1 made, 0 failed, -1 when the machine has no headless OpenGL 3.3.
inline int OpenHeadlessDevice(int width, int height) {
  GpuBackendChoice = GPU_BACKEND_HEADLESS;
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS)) return -1;
  BuildTrigTables();
  if (PreInitialiseD3D(0, -1, 0, 0, 0) != 0) return 0;
  DisplayWidth = width;
  DisplayHeight = height;
  return CreateD3DDevice(nullptr, 0, -1) == 0;
}

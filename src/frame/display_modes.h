// Display modes and window switching: starting and stopping the device for
// the chosen mode, full screen and window, following the window's size.
#pragma once
#include <cstdint>

#include "graphics/d3d_device.h"
#include "graphics/render_states.h"

extern uint8_t DeviceChanging;  // 1 while the device is made, reset or released
extern int ChosenModeIndex;     // full-screen mode of the current adapter, -1 before any
extern float FovFactor;         // 2 tan(fov / 2) of the configured field of view

// The outside calls the switching sequences make, in one table so a test can
// watch the order (each entry starts as the real call).
struct DisplayCallTable {
  int (*CreateDevice)(void* window, int lockableBackBuffer, int modeIndex);
  void (*ReleaseDevice)();
  void (*ChangeScreenMode)(int width, int height, int modeIndex, int windowed);
  bool (*DeviceReady)();
  void (*BeginFrame)();
  void (*EndFrame)();
  GpuResult (*PresentFrame)(const void* source, const void* dest, void* dirty);
  void (*ApplyWindowStyle)();
  void (*StartWorldPreload)();
  void (*ClientSize)(int* width, int* height);
};
extern DisplayCallTable DisplayCalls;
extern const DisplayCallTable RealDisplayCalls;

// The back-buffer lock a screenshot holds (LockedSurfaceRecord of the device).
extern LockedSurfaceRecord BackBufferLock;

const DisplayModeRecord* GetChosenMode();
int StartGraphics();
void KillGraphics();
void UpdateFieldOfView();
int CheckWindowedMode();
int SetFullScreenMode(int index);
int SetWindowedMode();
intptr_t OnWindowResize(void* window, unsigned message, uintptr_t wParam, intptr_t lParam);
int TryBeginFrame();
void ApplyFrameRenderStates();
void EndRenderFrame();
int ShowFrame();
int UnlockBackBuffer();

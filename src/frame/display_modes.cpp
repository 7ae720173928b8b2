/*
 * Starts, switches and stops the display device by way of DisplayCalls. SetFullScreenMode and
 * SetWindowedMode record the choice and then, if a device exists and no change is running, set the
 * display size, restyle the window and change the device's mode. DeviceChanging is raised around
 * those steps, so a resize message arriving in between only updates the mouse clip. Size changes
 * are followed by UpdateFieldOfView, because the view factor depends on the display's proportions.
 * A frame runs through TryBeginFrame, EndRenderFrame and ShowFrame.
 */
#include "frame/display_modes.h"

#include <cmath>
#include <cstring>

#include "frame/debug_log.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/mouse_clip.h"
#include "frame/config_keys.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "frame/window_services_pending.h"
#include "graphics/shared_textures.h"
#include "platform/window.h"

uint8_t DeviceChanging = 0;
int ChosenModeIndex = -1;
float FovFactor = 2.0f;
LockedSurfaceRecord BackBufferLock = {};

const DisplayCallTable RealDisplayCalls = {CreateD3DDevice, ReleaseD3D,        ChangeScreenMode,
                                           CheckDeviceReady, BeginFrame,       EndFrame,
                                           PresentFrame,     ApplyWindowStyle, StartWorldPreload,
                                           PlatformClientSize};
// A changeable copy; RealDisplayCalls must be defined above it and stays available for restoring
// entries.
DisplayCallTable DisplayCalls = RealDisplayCalls;

// In any other state the mode setters only store the choice, which StartGraphics then picks up.
static int DeviceExists() { return D3DState == 2; }

const DisplayModeRecord* GetChosenMode() {
  if (AdapterCount <= 0 || CurrentAdapterIndex < 0 || CurrentAdapterIndex >= AdapterCount) return nullptr;
  const AdapterRecord& a = AdapterTable[CurrentAdapterIndex];
  if (ChosenModeIndex < 0 || ChosenModeIndex >= a.modeCount || !a.modes) return nullptr;
  return &a.modes[ChosenModeIndex];
}

int StartGraphics() {
  DeviceChanging = 1;
  WindowedFlag = StartWindowed;
  UpdateFieldOfView();
  DisplayCalls.ApplyWindowStyle();
  if (DisplayCalls.CreateDevice(MainWindow, 0, ChosenModeIndex) != 0) {
    WriteDebugLog("Could not initialise KVOE");
    return 0;
  }
  DeviceChanging = 0;
  PlatformRaiseWindow();
  return 1;
}

void KillGraphics() {
  DeviceChanging = 1;
  DisplayCalls.ReleaseDevice();
  DeviceChanging = 0;
}

void UpdateFieldOfView() {
  // At 5760 x 1080 the width passes 3 x 1080 = 3240 and WideFOV is used; 2560 x 1080 stays with
  // DriverFOV. Without the height test a size of 0 x 0 would count as triple.
  TripleScreenFlag = DisplayHeight > 0 && DisplayWidth >= 3 * DisplayHeight ? 1 : 0;
  float fov = TripleScreenFlag ? Config::WideFOV : Config::DriverFOV;
  // Dividing by 360 halves the angle and converts degrees to radians in one go: 90 degrees gives 2
  // tan(45°) = 2.
  FovFactor = 2.0f * std::tan(fov * 3.14159265f / 360.0f);
}

// Returns 1 when a window is refused and 0 when it is allowed. Without a valid adapter nothing is
// refused.
int CheckWindowedMode() {
  if (AdapterCount <= 0 || CurrentAdapterIndex < 0 || CurrentAdapterIndex >= AdapterCount) return 0;
  const AdapterRecord& a = AdapterTable[CurrentAdapterIndex];
  if (a.adapterOrdinal != 0) {
    AddMessage("Can't go to window - not using the primary adapter", &TextPalette.LightBlue, -1);
    return 1;
  }
  if (!a.canRenderWindowed) {
    AddMessage("This adapter can't render in windowed mode", &TextPalette.LightBlue, -1);
    return 1;
  }
  return 0;
}

// After a change of size: the special textures are cleared by the next frame
// and the world makes its device resources again in time slices.
static void AfterSizeChange() {
  SpecialTexturesClearRequest = 1;
  DisplayCalls.StartWorldPreload();
}

int SetFullScreenMode(int index) {
  // A mode the adapter does not have (a stale index from a command) changes nothing.
  int previous = ChosenModeIndex;
  // GetChosenMode reads ChosenModeIndex, so the new index has to be stored before it can be
  // checked.
  ChosenModeIndex = index;
  const DisplayModeRecord* mode = GetChosenMode();
  if (!mode) {
    ChosenModeIndex = previous;
    return 1;
  }
  Config::ScreenInfo = {mode->is16Bit, mode->refreshRate, (int)mode->width, (int)mode->height};
  StartWindowed = 0;
  if (!DeviceChanging && DeviceExists()) {
    DeviceChanging = 1;
    DisplayWidth = (int)mode->width;
    DisplayHeight = (int)mode->height;
    DisplayCalls.ApplyWindowStyle();
    DisplayCalls.ChangeScreenMode(DisplayWidth, DisplayHeight, index, 0);
    AfterSizeChange();
    DeviceChanging = 0;
  }
  UpdateFieldOfView();
  UpdateMouseClip();
  return 1;
}

int SetWindowedMode() {
  if (CheckWindowedMode()) return 0;
  StartWindowed = 1;
  if (!DeviceChanging && DeviceExists()) {
    DeviceChanging = 1;
    // Leaves a margin around the window: a 1920 x 1080 desktop limits it to 1792 x 984. The first
    // test keeps the limit above zero on a tiny desktop.
    if (DesktopWidth > 128 && DisplayWidth > DesktopWidth - 128) DisplayWidth = DesktopWidth - 128;
    if (DesktopHeight > 96 && DisplayHeight > DesktopHeight - 96) DisplayHeight = DesktopHeight - 96;
    DisplayCalls.ApplyWindowStyle();
    int w = 0, h = 0;
    // The restyled window's client area may differ from the size asked for, and the device must
    // match the real one. If either side is zero, the requested size stands.
    DisplayCalls.ClientSize(&w, &h);
    if (w > 0 && h > 0) {
      DisplayWidth = w;
      DisplayHeight = h;
    }
    DisplayCalls.ChangeScreenMode(DisplayWidth, DisplayHeight, -1, 1);
    AfterSizeChange();
    DeviceChanging = 0;
  }
  UpdateFieldOfView();
  UpdateMouseClip();
  return 1;
}

intptr_t OnWindowResize(void*, unsigned, uintptr_t, intptr_t) {
  if (DeviceChanging || !DeviceExists()) {
    UpdateMouseClip();
    return 0;
  }
  int w = 0, h = 0;
  DisplayCalls.ClientSize(&w, &h);
  // StartWindowed is the requested mode. Only a window passes its new size on to the device; full
  // screen keeps the size of its mode.
  if (StartWindowed) {
    if (w != 0 || h != 0) {
      DisplayWidth = w;
      DisplayHeight = h;
      DisplayCalls.ChangeScreenMode(w, h, -1, WindowedFlag);
      AfterSizeChange();
    }
  } else if (w != 0 && h != 0) {
    // Full screen again after being minimised.
    DisplayCalls.ApplyWindowStyle();
    PlatformRaiseWindow();
  }
  UpdateFieldOfView();
  UpdateMouseClip();
  return 0;
}

// Returns 1 when the device is not ready and no frame was begun, 0 when drawing may start. The
// states are set again for each frame, so a changed option shows in the next one.
int TryBeginFrame() {
  if (!DisplayCalls.DeviceReady()) return 1;
  DisplayCalls.BeginFrame();
  ApplyFrameRenderStates();
  return 0;
}

void ApplyFrameRenderStates() {
  SetRenderStateCached(RS_DITHERENABLE, Config::EnableDither ? 1 : 0);
  uint32_t bias;
  // Direct3D takes this state as the bits of a float in a 32-bit integer, so -1.0 is passed as
  // 0xBF800000; a numeric conversion would send a different bias.
  memcpy(&bias, &Config::BiasMip, sizeof bias);
  SetStageStateCached(0, TSS_MIPMAPLODBIAS, bias);
  SetStageStateCached(0, TSS_MIPFILTER, Config::EnableMipFilter ? TEXF_LINEAR : TEXF_POINT);
  FlushStateCache();
}

void EndRenderFrame() { DisplayCalls.EndFrame(); }

int ShowFrame() {
  DisplayCalls.PresentFrame(nullptr, nullptr, nullptr);
  return 1;
}

int UnlockBackBuffer() {
  ReleaseLockedSurface(&BackBufferLock);
  return 1;
}

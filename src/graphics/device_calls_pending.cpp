// Least versions of the graphics device calls, until the device layer lands:
// one adapter with the platform's display modes, a device that only records
// that it exists. This whole file goes when the device arrives.
#include <algorithm>
#include <vector>

#include "frame/globals.h"
#include "graphics/device_calls.h"
#include "platform/display_list.h"

AdapterRecord AdapterTable[8] = {};
int AdapterCount = 0;
int CurrentAdapterIndex = 0;
int D3DState = 0;
int WindowedFlag = 1;
int TripleScreenFlag = 0;

// Owns the records that AdapterTable[0].modes points at, so resizing it while they are listed
// would leave that pointer stale.
static std::vector<DisplayModeRecord> Modes;

// Returns 0 when modes are already listed, and -2 when no mode reaches 640 x 480; D3DState then
// stays 0, so a later call tries again.
int PreInitialiseD3D(int, int, int, int, int) {
  if (D3DState != 0) return 0;
  PlatformDisplayMode list[256];
  int n = PlatformListDisplayModes(0, list, 256);
  Modes.clear();
  for (int i = 0; i < n; ++i) {
    if (list[i].Width < 640 || list[i].Height < 480) continue;
    DisplayModeRecord m{};
    m.width = list[i].Width;
    m.height = list[i].Height;
    m.format = list[i].Format;
    m.is16Bit = list[i].Format == DISPLAY_FORMAT_16;
    // Each accepted mode goes in with rate 0 for the adapter's default, then once more with its
    // own rate if it has one: 60 Hz gives entries 0 and 60.
    m.refreshRate = 0;
    Modes.push_back(m);
    if (list[i].RefreshRate) {
      m.refreshRate = (uint8_t)list[i].RefreshRate;
      Modes.push_back(m);
    }
  }
  if (Modes.empty()) return -2;
  // Sizes ascend, formats descend and rates ascend, so the default rate leads its group. A
  // modeIndex refers to this order.
  std::stable_sort(Modes.begin(), Modes.end(), [](const DisplayModeRecord& a, const DisplayModeRecord& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    if (a.format != b.format) return (int)a.format > (int)b.format;
    return a.refreshRate < b.refreshRate;
  });
  AdapterRecord& a = AdapterTable[0];
  a = AdapterRecord{};
  PlatformDisplayMode desktop{};
  if (PlatformDesktopMode(0, &desktop))
    a.desktopMode = {desktop.Width, desktop.Height, desktop.RefreshRate, desktop.Format};
  a.canRenderWindowed = 1;
  a.modeCount = (int)Modes.size();
  a.modes = Modes.data();
  AdapterCount = 1;
  CurrentAdapterIndex = 0;
  D3DState = 1;
  return 0;
}

int CreateD3DDevice(void*, int, int modeIndex) {
  if (D3DState == 2) return 0;
  if (D3DState != 1) return -1;
  AdapterRecord& a = AdapterTable[CurrentAdapterIndex];
  // -1 keeps the current mode; an index past the end takes the last one, so 25 among 20 modes
  // becomes 19. With a device already made, the call returns before this and changes nothing.
  if (modeIndex != -1) a.currentMode = std::min(modeIndex, a.modeCount - 1);
  D3DState = 2;
  return 0;
}

void ReleaseD3D() {
  if (D3DState == 0) return;
  AdapterCount = 0;
  // Cleared together with the list, so the table keeps no pointer into Modes.
  AdapterTable[0] = AdapterRecord{};
  Modes.clear();
  D3DState = 0;
}

void ChangeScreenMode(int width, int height, int modeIndex, int windowed) {
  if (modeIndex != -1) AdapterTable[CurrentAdapterIndex].currentMode = modeIndex;
  DisplayWidth = width;
  DisplayHeight = height;
  WindowedFlag = windowed;
}

// Ready from creation until release, as no separate state for a lost device is kept here.
bool CheckDeviceReady() { return D3DState == 2; }
void BeginFrame() {}
void EndFrame() {}
int PresentFrame(const void*, const void*, const void*) { return 0; }
void ReleaseLockedSurface(void*) {}
void SetRenderStateCached(uint32_t, uint32_t) {}
void SetStageStateCached(uint32_t, uint32_t, uint32_t) {}
void FlushStateCache() {}

// The graphics device calls the window and display-mode code makes. The
// device layer defines them; until it lands, device_calls_pending.cpp holds
// least versions (it and this header go when the device arrives).
#pragma once
#include <cstdint>

struct DisplayModeRecord {
  uint32_t width;
  uint32_t height;
  uint32_t format;          // 22 X8R8G8B8, 23 R5G6B5 ...
  uint32_t behaviourFlags;
  uint32_t depthFormat;
  uint8_t reserved;
  uint8_t aspectClass;
  uint8_t is16Bit;
  uint8_t refreshRate;      // Hz, 0 = the adapter's default
};

struct DisplayModeDesc {
  uint32_t Width, Height, RefreshRate, Format;
};

struct AdapterRecord {
  DisplayModeDesc desktopMode;  // its format is the windowed back-buffer format
  uint8_t canRenderWindowed;
  uint8_t hardwareVertexProcessing;
  uint8_t reservedBytes[2];
  int32_t adapterOrdinal;   // 0 is the primary adapter
  int32_t modeCount;
  DisplayModeRecord* modes;
  int32_t currentMode;
  int32_t multiSampleType;
};

extern AdapterRecord AdapterTable[8];
extern int AdapterCount;
extern int CurrentAdapterIndex;
extern int D3DState;  // 0 nothing, 1 adapters listed, 2 device made
extern int WindowedFlag;
extern int TripleScreenFlag;

int PreInitialiseD3D(int useHardwareVertexProcessing, int depthFormatChoice, int hazeEffect, int verticalSync,
                     int adapterIndex);
int CreateD3DDevice(void* window, int lockableBackBuffer, int modeIndex);
void ReleaseD3D();
void ChangeScreenMode(int width, int height, int modeIndex, int windowed);
bool CheckDeviceReady();
void BeginFrame();
void EndFrame();
int PresentFrame(const void* source, const void* dest, const void* dirty);
void ReleaseLockedSurface(void* record);

// The render-state cache.
void SetRenderStateCached(uint32_t state, uint32_t value);
void SetStageStateCached(uint32_t stage, uint32_t state, uint32_t value);
void FlushStateCache();

// The graphics device and display modes: the adapter list, the one device
// with its present parameters, the scene bracket of each frame, render
// targets, and the sequences that survive a mode change and a lost device.
#pragma once
#include <cstdint>
#include <map>

#include "platform/gpu_device.h"

struct Texture;

struct DisplayModeRecord {
  uint32_t width;
  uint32_t height;
  uint32_t format;
  uint32_t behaviourFlags;
  uint32_t depthFormat;
  uint8_t reserved;
  uint8_t aspectClass;  // 0 for 4:3 and 5:4, 1 for three such screens, 2 otherwise
  uint8_t is16Bit;
  uint8_t refreshRate;  // Hz, 0 = the adapter's default
};

struct AdapterRecord {
  GpuAdapterIdentifier identifier;
  GpuDisplayMode desktopMode;
  GpuCaps caps;
  uint8_t canRenderWindowed;
  uint8_t hardwareVertexProcessing;
  uint8_t reserved[2];
  int32_t adapterOrdinal;
  int32_t modeCount;
  DisplayModeRecord* modes;
  int32_t currentMode;
  int32_t multiSampleType;
};

struct DeviceCapsRecord {
  GpuCaps caps;
  int vertexShaderMajor, vertexShaderMinor;
  int pixelShaderMajor, pixelShaderMinor;
};

// Holds a surface locked for software drawing; the surface is its first field.
struct LockedSurfaceRecord {
  GpuSurface* surface;
  GpuLockedRect rect;
};

extern GpuSystem* D3DObject;
extern int D3DState;  // 0 nothing, 1 object and adapters, 2 device
extern GpuDevice* D3DDevice;
extern AdapterRecord AdapterTable[8];
extern int AdapterCount, CurrentAdapterIndex;
extern int WindowedFlag, TripleScreenFlag;
extern int UseHardwareVertexProcessing, DepthFormatChoice, HazeEffect, VerticalSync, LockableBackBuffer;
extern uint8_t DepthFormatAvailable[4];
extern GpuPresentParameters PresentParams;
extern DeviceCapsRecord DeviceCaps;
extern GpuSurfaceDesc BackBufferDesc;
extern uint32_t BackBufferFormat;
extern int BackBufferFormatSet;
extern int SceneOpen;
extern GpuSurface* SavedBackBuffer;
extern GpuSurface* SavedDepthSurface;
extern GpuSurface* RenderSurface;
extern int SavedDisplayWidth, SavedDisplayHeight;
extern std::map<int, GpuSurface*> DepthSurfaceCache;
extern void* DeviceWindow;

int PreInitialiseD3D(int useHardwareVertexProcessing, int depthFormatChoice, int hazeEffect, int verticalSync,
                     int adapterIndex);
int EnumerateAdapters(int adapterIndex);
int CompareDisplayModes(const DisplayModeRecord& a, const DisplayModeRecord& b);
int DisplayAspectClass(uint32_t width, uint32_t height);
int ChooseDepthFormat(int adapter, uint32_t displayFormat, uint32_t* depthFormat);
int CreateD3DDevice(void* window, int lockableBackBuffer, int modeIndex);
void ReleaseD3D();
void FillPresentParameters(int lockableBackBuffer);
void ChangeScreenMode(int width, int height, int modeIndex, int windowed);
void ResetDevice();
bool CheckDeviceReady();
void BeginFrame();
void EndFrame();
GpuResult PresentFrame(const void* a = nullptr, const void* b = nullptr, void* c = nullptr);
void ClearScreen(uint32_t colour, int clearDepth, int clearTarget);
void SetRenderTexture(Texture* texture, int withDepth);
void SetRenderSurface(GpuSurface* surface, int withDepth);
void RestoreBackBuffer();
GpuSurface* GetDepthSurface(int size);
void ReleaseDepthSurfaces();
void InvalidateDeviceObjects();
void RestoreDeviceObjects();
void InitDeviceObjects();
void FreeDeviceObjects();
void ReleaseAllResources(int recreate);
void ReleaseLockedSurface(LockedSurfaceRecord* record);
// c93, c95 and c92, written at creation and after every reset.
void WriteFixedShaderConstants();

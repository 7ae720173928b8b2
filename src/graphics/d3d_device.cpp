// Device creation and release, present parameters, mode changes, device
// loss and the scene bracket of each frame.
#include "graphics/d3d_device.h"

#include <cstring>

#include "frame/debug_log.h"
#include "frame/globals.h"
#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/lights.h"
#include "graphics/materials.h"
#include "graphics/render_states.h"
#include "graphics/stage_states.h"
#include "graphics/textures.h"
#include "graphics/transforms.h"
#include "graphics/vertex_buffers.h"
#include "graphics/vertex_shaders.h"
#include "platform/clock.h"
#include "platform/platform_log.h"

GpuSystem* D3DObject = nullptr;
// 0 is nothing made, 1 the system object and adapter list, 2 a working device. The functions below
// test it to know what exists and what has to be released.
int D3DState = 0;
GpuDevice* D3DDevice = nullptr;
AdapterRecord AdapterTable[8];
int AdapterCount = 0, CurrentAdapterIndex = 0;
int WindowedFlag = 1, TripleScreenFlag = 0;
int UseHardwareVertexProcessing = 0, DepthFormatChoice = -1, HazeEffect = 0, VerticalSync = 0,
    LockableBackBuffer = 0;
uint8_t DepthFormatAvailable[4];
GpuPresentParameters PresentParams;
DeviceCapsRecord DeviceCaps;
GpuSurfaceDesc BackBufferDesc;
uint32_t BackBufferFormat = 0;
int BackBufferFormatSet = 0;
int SceneOpen = 0;
GpuSurface* SavedBackBuffer = nullptr;
GpuSurface* SavedDepthSurface = nullptr;
GpuSurface* RenderSurface = nullptr;
int SavedDisplayWidth = 0, SavedDisplayHeight = 0;
std::map<int, GpuSurface*> DepthSurfaceCache;
void* DeviceWindow = nullptr;

// Goes by AdapterCount, so it must run before the count is set to 0. The cleared pointers make a
// second call harmless.
static void FreeModeLists() {
  for (int i = 0; i < AdapterCount; i++) {
    delete[] AdapterTable[i].modes;
    AdapterTable[i].modes = nullptr;
    AdapterTable[i].modeCount = 0;
  }
}

// Takes the state from 0 to 1. Gives 0 on success or when already started, -1 without a system
// object and -2 without a usable adapter.
int PreInitialiseD3D(int useHardwareVertexProcessing, int depthFormatChoice, int hazeEffect, int verticalSync,
                     int adapterIndex) {
  if (D3DState != 0) return 0;
  SetPlatformLog(WriteDebugLog);
  D3DObject = CreateGpuSystem();
  if (!D3DObject) return -1;
  UseHardwareVertexProcessing = useHardwareVertexProcessing;
  DepthFormatChoice = depthFormatChoice;
  HazeEffect = hazeEffect;
  VerticalSync = verticalSync;
  memset(DepthFormatAvailable, 0, sizeof DepthFormatAvailable);
  DisplayWidth = 800;
  DisplayHeight = 600;
  WindowedFlag = 1;
  TripleScreenFlag = 0;
  if (!EnumerateAdapters(adapterIndex)) {
    // Nothing usable: the object goes too, so nothing is left half made.
    D3DObject->Release();
    D3DObject = nullptr;
    return -2;
  }
  D3DState = 1;
  return 0;
}

static const DisplayModeRecord* CurrentMode() {
  const AdapterRecord& a = AdapterTable[CurrentAdapterIndex];
  if (!a.modes || a.modeCount == 0) return nullptr;
  // An index outside the list falls back to the first mode; callers get null only when the list is
  // empty.
  return &a.modes[a.currentMode >= 0 && a.currentMode < a.modeCount ? a.currentMode : 0];
}

// Rebuilds PresentParams from the globals, so the window flag, display size and current mode must
// be set before the call. It also records lockable, which later resets pass back in.
void FillPresentParameters(int lockable) {
  LockableBackBuffer = lockable;
  memset(&PresentParams, 0, sizeof PresentParams);
  const AdapterRecord& a = AdapterTable[CurrentAdapterIndex];
  const DisplayModeRecord* mode = CurrentMode();
  PresentParams.Windowed = WindowedFlag;
  PresentParams.BackBufferCount = 1;
  PresentParams.MultiSampleType = a.multiSampleType;
  PresentParams.SwapEffect = SWAPEFFECT_DISCARD;
  PresentParams.EnableAutoDepthStencil = 1;
  PresentParams.AutoDepthStencilFormat = mode ? mode->depthFormat : (uint32_t)FMT_D16;
  PresentParams.hDeviceWindow = DeviceWindow;
  PresentParams.Flags = lockable ? (uint32_t)PRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
  // A window shrunk to nothing still gets a back buffer of 8 x 8.
  PresentParams.BackBufferWidth = DisplayWidth < 8 ? 8 : DisplayWidth;
  PresentParams.BackBufferHeight = DisplayHeight < 8 ? 8 : DisplayHeight;
  // A window takes the desktop's format; full screen takes the mode's own, or the desktop's when
  // there is no mode.
  PresentParams.BackBufferFormat = WindowedFlag || !mode ? a.desktopMode.Format : mode->format;
  BackBufferFormat = PresentParams.BackBufferFormat;
  BackBufferFormatSet = 1;
  // Refresh rate and interval are set for full screen only and stay 0 in a window. With vertical
  // sync there are two back buffers instead of one.
  if (!WindowedFlag) {
    PresentParams.BackBufferCount = VerticalSync ? 2 : 1;
    PresentParams.FullScreen_RefreshRateInHz = mode ? mode->refreshRate : 0;
    PresentParams.FullScreen_PresentationInterval = VerticalSync ? PRESENT_INTERVAL_ONE : PRESENT_INTERVAL_IMMEDIATE;
  }
}

// Both getters hand over a reference, which ReleaseSwapSurfaces gives back. A device without a
// depth surface leaves that pointer null.
static void FetchSwapSurfaces() {
  D3DDevice->GetRenderTarget(&SavedBackBuffer);
  if (D3DDevice->GetDepthStencilSurface(&SavedDepthSurface) != GPU_OK) SavedDepthSurface = nullptr;
  RenderSurface = nullptr;
}

static void ReleaseSwapSurfaces() {
  if (SavedBackBuffer) SavedBackBuffer->Release();
  if (SavedDepthSurface) SavedDepthSurface->Release();
  SavedBackBuffer = nullptr;
  SavedDepthSurface = nullptr;
}

// The constants are held by the device, so a new device needs them written again.
void WriteFixedShaderConstants() {
  static const float c93[4] = {0.5f, 0.5f, 0.5f, 1.0f}, c95[4] = {0, 0, 0, 0}, c92[4] = {1, 1, 1, 1};
  D3DDevice->SetVertexShaderConstant(93, c93, 1);
  D3DDevice->SetVertexShaderConstant(95, c95, 1);
  D3DDevice->SetVertexShaderConstant(92, c92, 1);
}

// Puts the device into a known state through the cache. The flush at the end sends whatever is
// still waiting there.
static void SetStartingStates() {
  SetStageStateCached(0, TSS_MIPMAPLODBIAS, 0);
  SetStageStateCached(1, TSS_MIPMAPLODBIAS, 0);
  static const uint32_t first[][2] = {
      {RS_SPECULARENABLE, 0}, {RS_CULLMODE, CULL_CCW}, {RS_ZFUNC, CMP_LESSEQUAL}, {RS_LIGHTING, 0},
      {RS_STENCILENABLE, 0}, {RS_CLIPPING, 1}, {RS_EDGEANTIALIAS, 0}, {RS_CLIPPLANEENABLE, 0},
      {RS_VERTEXBLEND, 0}, {RS_INDEXEDVERTEXBLENDENABLE, 0}, {RS_FOGENABLE, 0}, {RS_LIGHTING, 0},
      {RS_ALPHABLENDENABLE, 0}, {RS_SRCBLEND, BLEND_SRCALPHA}, {RS_DESTBLEND, BLEND_INVSRCALPHA},
      {RS_ALPHATESTENABLE, 0}, {RS_ALPHAREF, 128}, {RS_ALPHAFUNC, CMP_GREATEREQUAL}, {RS_FILLMODE, FILL_SOLID},
      {RS_ZENABLE, 1}, {RS_STENCILENABLE, 0}, {RS_CLIPPING, 1}, {RS_EDGEANTIALIAS, 0}, {RS_CLIPPLANEENABLE, 0},
      {RS_VERTEXBLEND, 0}, {RS_INDEXEDVERTEXBLENDENABLE, 0}, {RS_FOGENABLE, 0}, {RS_DITHERENABLE, 1},
      {RS_TEXTUREFACTOR, 0xFFFFFFFF}};
  for (const auto& s : first) SetRenderStateCached(s[0], s[1]);
  if (HazeEffect) SetFogColourMode(1);
  SetStageStateCached(0, TSS_COLOROP, TOP_MODULATE);
  SetStageStateCached(0, TSS_COLORARG1, TA_TEXTURE);
  SetStageStateCached(0, TSS_COLORARG2, TA_DIFFUSE);
  SetStageStateCached(0, TSS_ALPHAOP, TOP_MODULATE);
  SetStageStateCached(0, TSS_ALPHAARG1, TA_TEXTURE);
  SetStageStateCached(0, TSS_ALPHAARG2, TA_DIFFUSE);
  // Every stage filters linearly within a level, takes the nearest mip level and reads its own
  // coordinate set. Only stage 0 is left switched on.
  for (int stage = 0; stage < 4; stage++) {
    SetStageStateCached(stage, TSS_MINFILTER, TEXF_LINEAR);
    SetStageStateCached(stage, TSS_MAGFILTER, TEXF_LINEAR);
    SetStageStateCached(stage, TSS_MIPFILTER, TEXF_POINT);
    SetStageStateCached(stage, TSS_TEXCOORDINDEX, stage);
    if (stage > 0) {
      SetStageStateCached(stage, TSS_COLOROP, TOP_DISABLE);
      SetStageStateCached(stage, TSS_ALPHAOP, TOP_DISABLE);
    }
  }
  FlushStateCache();
}

// Takes the state from 1 to 2, and does nothing when a device already exists. If the device can't
// be made, everything falls back to state 0, so PreInitialiseD3D must run again before another
// try.
int CreateD3DDevice(void* window, int lockable, int modeIndex) {
  if (D3DState == 2) return 0;
  if (D3DState != 1 || !D3DObject) return -1;
  DeviceWindow = window;
  AdapterRecord& a = AdapterTable[CurrentAdapterIndex];
  // -1 keeps the current mode and a number past the end takes the last: 9 of 5 modes gives 4. An
  // empty list gives -1, which the next line raises to 0.
  if (modeIndex != -1) a.currentMode = modeIndex < a.modeCount - 1 ? modeIndex : a.modeCount - 1;
  if (a.currentMode < 0) a.currentMode = 0;
  FillPresentParameters(lockable);
  const DisplayModeRecord* mode = CurrentMode();
  if (D3DObject->CreateDevice(a.adapterOrdinal, DEVTYPE_HAL, window, mode ? mode->behaviourFlags : 0,
                              &PresentParams, &D3DDevice) != GPU_OK) {
    WriteDebugLog("Can't Create Device");
    // Back to nothing made, so a later release cannot free the object twice.
    D3DDevice = nullptr;
    D3DObject->Release();
    D3DObject = nullptr;
    FreeModeLists();
    AdapterCount = 0;
    D3DState = 0;
    return -1;
  }
  // Only the description is wanted, so the reference is given back at once.
  GpuSurface* back = nullptr;
  if (D3DDevice->GetBackBuffer(0, 0, &back) == GPU_OK) {
    back->GetDesc(&BackBufferDesc);
    back->Release();
  }
  FetchSwapSurfaces();
  DeviceCaps.caps = a.caps;
  // The major version is in the second byte and the minor in the lowest: 0x0101 is 1.1.
  DeviceCaps.vertexShaderMajor = (a.caps.VertexShaderVersion >> 8) & 0xFF;
  DeviceCaps.vertexShaderMinor = a.caps.VertexShaderVersion & 0xFF;
  DeviceCaps.pixelShaderMajor = (a.caps.PixelShaderVersion >> 8) & 0xFF;
  DeviceCaps.pixelShaderMinor = a.caps.PixelShaderVersion & 0xFF;
  StateCacheRead = 0;
  // The cache is read before the starting states, because those are written through it.
  ReadStateCache();
  SetStartingStates();
  WriteFixedShaderConstants();
  InitDeviceObjects();
  SetProjection(0.7853975f, 10.0f, 1000.0f);
  ResetWorldTransform();
  SetViewportRect(0, 0, 0, 0);
  CreateBatchBuffers();
  // Set last, so ChangeScreenMode and ResetDevice do nothing until all the device's objects are
  // made.
  D3DState = 2;
  return 0;
}

// Undoes both stages in reverse: what lives on the device first, then its surfaces, the device and
// the system object. In state 1 there are no device resources, so that block is skipped.
void ReleaseD3D() {
  if (D3DState == 0) return;
  FreeModeLists();
  if (D3DState == 2) {
    ReleaseAllResources(0);
    FreeDeviceObjects();
    CloseStateCache();
    // The shaders die with the device: a later device must build its own
    // rather than be handed handles it never made.
    DeleteVertexShaders();
  }
  ReleaseSwapSurfaces();
  if (D3DDevice) D3DDevice->Release();
  D3DDevice = nullptr;
  if (D3DObject) D3DObject->Release();
  D3DObject = nullptr;
  AdapterCount = 0;
  D3DState = 0;
}

// Direct3D refuses a reset while default pool resources are held, hence the order: invalidate,
// reset, restore. The parameters are those last filled in.
static void ResetSequence() {
  InvalidateDeviceObjects();
  D3DDevice->Reset(&PresentParams);
  RestoreDeviceObjects();
}

void ChangeScreenMode(int width, int height, int modeIndex, int windowed) {
  if (D3DState != 2) return;
  AdapterRecord& a = AdapterTable[CurrentAdapterIndex];
  // A new mode index leads to a reset even at the same size; otherwise one is made only if the
  // size or the window flag differs.
  if (modeIndex != -1 && modeIndex != a.currentMode) {
    a.currentMode = modeIndex < a.modeCount - 1 ? modeIndex : a.modeCount - 1;
  } else if (width == DisplayWidth && height == DisplayHeight && windowed == WindowedFlag) {
    return;
  }
  InvalidateDeviceObjects();
  DisplayWidth = width;
  DisplayHeight = height;
  WindowedFlag = windowed;
  // Reads the size and window flag just stored, so it has to follow them and come before the
  // reset.
  FillPresentParameters(LockableBackBuffer);
  D3DDevice->Reset(&PresentParams);
  RestoreDeviceObjects();
  SetViewportRect(0, 0, 0, 0);
}

// Unlike ResetSequence, this fills the parameters afresh and sets the viewport again after the
// reset.
void ResetDevice() {
  if (D3DState != 2) return;
  InvalidateDeviceObjects();
  FillPresentParameters(LockableBackBuffer);
  D3DDevice->Reset(&PresentParams);
  RestoreDeviceObjects();
  SetViewportRect(0, 0, 0, 0);
}

// True only when the device can be drawn on now. After a reset it still gives false, so the result
// is learnt from the next call's test.
bool CheckDeviceReady() {
  if (!D3DDevice) return false;
  GpuResult r = D3DDevice->TestCooperativeLevel();
  if (r == GPU_OK) return true;
  if (r == GPUERR_DEVICELOST) {
    // Waits a little, so a caller that keeps asking while the device is lost does not spin.
    Sleep(50);
    return false;
  }
  if (r == GPUERR_DEVICENOTRESET) ResetSequence();
  return false;
}

// Opens the scene once, however often it is called, and puts textures, stages, material, world
// matrix and light back to their defaults, so nothing from the last frame carries over.
void BeginFrame() {
  if (SceneOpen || !D3DDevice) return;
  SceneOpen = 1;
  D3DDevice->BeginScene();
  BindTexture(0, nullptr);
  BindTexture(1, nullptr);
  ResetStageStates();
  ApplyMaterial(DefaultMaterial);
  SetWorldMatrix(nullptr);
  DefaultLight.Apply();
}

void EndFrame() {
  if (!SceneOpen) return;
  // Batched triangles must go out before EndScene, as drawing belongs inside the scene.
  FlushBatches();
  FlushStateCache();
  if (D3DDevice) D3DDevice->EndScene();
  SceneOpen = 0;
}

// Closes a scene left open before presenting. The three arguments are ignored and the whole back
// buffer is shown.
GpuResult PresentFrame(const void*, const void*, void*) {
  if (SceneOpen) EndFrame();
  if (!D3DDevice) return GPUERR_INVALIDCALL;
  return D3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

void ClearScreen(uint32_t colour, int clearDepth, int clearTarget) {
  if (!D3DDevice || !(clearDepth || clearTarget)) return;
  uint32_t flags = 0;
  // A target without a depth surface still has its colour cleared.
  if (clearDepth && D3DDevice->state.depthSurface) flags |= CLEAR_ZBUFFER;
  if (clearTarget) flags |= CLEAR_TARGET;
  // Depth is cleared to 1.0, the far end. With only depth asked for and no depth surface, no flag
  // is set and the call is left out.
  if (flags) D3DDevice->Clear(0, nullptr, flags, colour, 1.0f, 0);
}

// The record holds a lock and a reference, given back in that order. Clearing the surface pointer
// makes a second call do nothing.
void ReleaseLockedSurface(LockedSurfaceRecord* record) {
  if (!record || !record->surface) return;
  record->surface->UnlockRect();
  record->surface->Release();
  record->surface = nullptr;
  record->rect = GpuLockedRect{};
}

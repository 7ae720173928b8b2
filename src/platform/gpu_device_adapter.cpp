// The one adapter: its name, display modes, capabilities and format checks,
// and device creation on the chosen backend.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/gpu_backend.h"
#include "platform/gpu_device.h"

// Answers what the single adapter can do and turns a request into an open device. CreateGpuSystem
// reads GpuBackendChoice, so the choice must be set beforehand; the system keeps its own copy as
// kind. The constructor fills the name, desktop mode, mode list and capabilities once, and the
// query methods only copy or compare those. CreateDevice then picks a backend by kind and hands
// the device the same capabilities that GetDeviceCaps reports.
GpuBackendKind GpuBackendChoice = GPU_BACKEND_WINDOW;
int GpuFailNextCreateDevice = 0;

// Each size is offered once per display format, so one row here adds two modes.
static const uint32_t ModeSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864}, {1280, 720},
                                        {1280, 960},  {1280, 1024}, {1366, 768},  {1440, 900}, {1600, 900},
                                        {1680, 1050}, {1920, 1080}};

// The figures are fixed and not asked of the driver, so all three backends report the same
// capabilities.
static GpuCaps AdapterCaps() {
  GpuCaps c{};
  c.DeviceType = DEVTYPE_HAL;
  c.Caps2 = CAPS2_CANRENDERWINDOWED | CAPS2_DYNAMICTEXTURES | CAPS2_FULLSCREENGAMMA;
  c.PresentationIntervals = PRESENT_INTERVAL_ONE | PRESENT_INTERVAL_IMMEDIATE;
  c.DevCaps = DEVCAPS_HWTRANSFORMANDLIGHT;
  c.RasterCaps = 0x10 | 0x80;  // depth test, vertex fog
  c.ZCmpCaps = 0xFF;
  c.AlphaCmpCaps = 0xFF;
  c.SrcBlendCaps = 0x1FFF;
  c.DestBlendCaps = 0x1FFF;
  c.ShadeCaps = 0;
  c.TextureCaps = 0x1 | 0x4 | 0x4000;  // perspective, alpha, mip maps
  c.TextureFilterCaps = 0x100 | 0x200 | 0x10000 | 0x20000 | 0x1000000 | 0x2000000;
  c.TextureAddressCaps = PTADDRESSCAPS_WRAP | PTADDRESSCAPS_MIRROR | PTADDRESSCAPS_CLAMP | PTADDRESSCAPS_BORDER |
                         PTADDRESSCAPS_INDEPENDENTUV;
  c.MaxTextureWidth = 4096;
  c.MaxTextureHeight = 4096;
  c.FVFCaps = 8;  // texture coordinate sets
  c.TextureOpCaps = TEXOPCAPS_DISABLE | TEXOPCAPS_SELECTARG1 | TEXOPCAPS_SELECTARG2 | TEXOPCAPS_MODULATE |
                    TEXOPCAPS_MODULATE2X | TEXOPCAPS_MODULATE4X | TEXOPCAPS_ADD | TEXOPCAPS_ADDSIGNED |
                    TEXOPCAPS_ADDSIGNED2X | TEXOPCAPS_SUBTRACT | TEXOPCAPS_ADDSMOOTH |
                    TEXOPCAPS_BLENDDIFFUSEALPHA | TEXOPCAPS_BLENDTEXTUREALPHA | TEXOPCAPS_BLENDFACTORALPHA |
                    TEXOPCAPS_BLENDCURRENTALPHA | TEXOPCAPS_MULTIPLYADD | TEXOPCAPS_LERP;
  c.MaxTextureBlendStages = 8;
  c.MaxSimultaneousTextures = 8;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFFF;
  // GpuDeviceState has room for one vertex stream, so a higher figure would need more state behind
  // it.
  c.MaxStreams = 1;
  c.MaxStreamStride = 255;
  c.VertexShaderVersion = VertexShaderVersion(1, 1);
  // Matches constants[96][4] in GpuDeviceState; raise both together or callers will count on
  // registers that have no storage.
  c.MaxVertexShaderConst = 96;
  c.PixelShaderVersion = 0;
  return c;
}

GpuSystem::GpuSystem(GpuBackendKind k) : kind(k) {
  caps_ = AdapterCaps();
  const char* name = k == GPU_BACKEND_RECORDING ? "Recording device" : ProbeGlRenderer(k);
  snprintf(id_.Driver, sizeof id_.Driver, "%s", k == GPU_BACKEND_RECORDING ? "recording" : "OpenGL 3.3");
  snprintf(id_.Description, sizeof id_.Description, "%s", name ? name : "OpenGL");
  // Stays in force for the headless and recording backends, and for a window when SDL video is not
  // up or gives no usable size.
  desktop_ = GpuDisplayMode{1920, 1080, 60, FMT_X8R8G8B8};
  SDL_DisplayMode dm;
  // The order of the tests matters: dm is filled only once SDL_GetDesktopDisplayMode has returned
  // 0, so its size must be read last.
  if (k == GPU_BACKEND_WINDOW && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &dm) == 0 &&
      dm.w >= 640 && dm.h >= 480)
    desktop_ = GpuDisplayMode{(uint32_t)dm.w, (uint32_t)dm.h, 60, FMT_X8R8G8B8};
  bool desktopListed = false;
  // A desktop size already in the table must not be added again, or it would be enumerated twice
  // per format.
  for (const auto& s : ModeSizes) desktopListed |= s[0] == desktop_.Width && s[1] == desktop_.Height;
  // Modes are grouped by format, sizes in table order. A 1920x1080 desktop gives 12 + 12 = 24
  // modes; a 2560x1440 one is appended to each group, giving 13 + 13 = 26, with the second group
  // starting at index 13.
  for (uint32_t format : {FMT_X8R8G8B8, FMT_R5G6B5}) {
    for (const auto& s : ModeSizes) modes_.push_back(GpuDisplayMode{s[0], s[1], 60, format});
    if (!desktopListed) modes_.push_back(GpuDisplayMode{desktop_.Width, desktop_.Height, 60, format});
  }
}

// The system is not reference-counted: the first call deletes it, so it must come from new and the
// pointer is dead afterwards.
uint32_t GpuSystem::Release() {
  delete this;
  return 0;
}

GpuResult GpuSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t, GpuAdapterIdentifier* id) const {
  if (adapter != 0 || !id) return GPUERR_INVALIDCALL;
  *id = id_;
  return GPU_OK;
}

GpuResult GpuSystem::GetAdapterDisplayMode(uint32_t adapter, GpuDisplayMode* mode) const {
  if (adapter != 0 || !mode) return GPUERR_INVALIDCALL;
  *mode = desktop_;
  return GPU_OK;
}

// Another adapter gives 0 rather than an error, so a loop over its modes simply does not run.
uint32_t GpuSystem::GetAdapterModeCount(uint32_t adapter) const { return adapter == 0 ? (uint32_t)modes_.size() : 0; }

// Valid indices run from 0 to GetAdapterModeCount - 1; on a refusal the caller's mode is left
// untouched.
GpuResult GpuSystem::EnumAdapterModes(uint32_t adapter, uint32_t index, GpuDisplayMode* mode) const {
  if (adapter != 0 || index >= modes_.size() || !mode) return GPUERR_INVALIDCALL;
  *mode = modes_[index];
  return GPU_OK;
}

GpuResult GpuSystem::GetDeviceCaps(uint32_t adapter, uint32_t, GpuCaps* caps) const {
  if (adapter != 0 || !caps) return GPUERR_INVALIDCALL;
  *caps = caps_;
  return GPU_OK;
}

static int IsDisplayFormat(uint32_t f) { return f == FMT_X8R8G8B8 || f == FMT_R5G6B5; }

// The back buffer must have the display's format or be A8R8G8B8, which passes with either display
// format. An R5G6B5 display with an X8R8G8B8 back buffer is therefore refused.
GpuResult GpuSystem::CheckDeviceType(uint32_t adapter, uint32_t, uint32_t displayFormat, uint32_t backFormat,
                                     int) const {
  if (adapter != 0) return GPUERR_INVALIDCALL;
  return IsDisplayFormat(displayFormat) && (backFormat == displayFormat || backFormat == FMT_A8R8G8B8)
             ? GPU_OK
             : GPUERR_NOTAVAILABLE;
}

// Usage is judged before resource type: a depth or render target request is settled by its format
// alone. An unsupported display format is an invalid call here, while CheckDeviceType calls it not
// available.
GpuResult GpuSystem::CheckDeviceFormat(uint32_t adapter, uint32_t, uint32_t displayFormat, uint32_t usage,
                                       uint32_t resourceType, uint32_t format) const {
  if (adapter != 0 || !IsDisplayFormat(displayFormat)) return GPUERR_INVALIDCALL;
  if (usage & USAGE_DEPTHSTENCIL)
    return format == FMT_D16 || format == FMT_D16_LOCKABLE || format == FMT_D24X8 || format == FMT_D24S8 ||
                   format == FMT_D24X4S4 || format == FMT_D32
               ? GPU_OK
               : GPUERR_NOTAVAILABLE;
  if (usage & USAGE_RENDERTARGET)
    return format == FMT_A8R8G8B8 || format == FMT_X8R8G8B8 || format == FMT_R5G6B5 ? GPU_OK : GPUERR_NOTAVAILABLE;
  if (resourceType == RTYPE_TEXTURE || resourceType == RTYPE_SURFACE)
    switch (format) {
      case FMT_A8R8G8B8: case FMT_X8R8G8B8: case FMT_R5G6B5: case FMT_X1R5G5B5: case FMT_A1R5G5B5:
      case FMT_A4R4G4B4: case FMT_DXT1: case FMT_DXT3: case FMT_DXT5:
        return GPU_OK;
      default: break;
    }
  return GPUERR_NOTAVAILABLE;
}

// The answer is the same for every target format; only the display and depth formats count.
GpuResult GpuSystem::CheckDepthStencilMatch(uint32_t adapter, uint32_t, uint32_t displayFormat, uint32_t,
                                            uint32_t depthFormat) const {
  return CheckDeviceFormat(adapter, DEVTYPE_HAL, displayFormat, USAGE_DEPTHSTENCIL, RTYPE_SURFACE, depthFormat);
}

GpuResult GpuSystem::CreateDevice(uint32_t adapter, uint32_t, void* window, uint32_t behaviour,
                                  GpuPresentParameters* params, GpuDevice** device) {
  if (!device) return GPUERR_INVALIDCALL;
  *device = nullptr;
  if (adapter != 0 || !params || (behaviour & CREATE_PUREDEVICE)) return GPUERR_INVALIDCALL;
  // Works once and clears itself, so the next attempt goes through. It comes after the argument
  // checks, so an invalid call does not use it up.
  if (GpuFailNextCreateDevice) {
    GpuFailNextCreateDevice = 0;
    return GPUERR_NOTAVAILABLE;
  }
  GpuBackend* backend = kind == GPU_BACKEND_RECORDING ? MakeRecordingBackend()
                        : kind == GPU_BACKEND_HEADLESS ? MakeHeadlessGlBackend()
                                                       : MakeWindowGlBackend(window ? window : params->hDeviceWindow);
  if (!backend) return GPUERR_NOTAVAILABLE;
  GpuDevice* d = new GpuDevice(backend, caps_);
  // Defaults go into a copy, leaving the caller's parameters unchanged. Width and height are
  // filled separately: 0x600 becomes 8x600.
  GpuPresentParameters p = *params;
  if (p.BackBufferWidth == 0) p.BackBufferWidth = 8;
  if (p.BackBufferHeight == 0) p.BackBufferHeight = 8;
  GpuResult r = d->Open(p);
  if (r != GPU_OK) {
    // A new device holds one reference, so this single release destroys it when opening fails.
    d->Release();
    return r;
  }
  *device = d;
  return GPU_OK;
}

// The recording backend needs no OpenGL and skips the probe. For the others a null renderer name
// means no system at all. The caller ends the system with Release.
GpuSystem* CreateGpuSystem() {
  if (GpuBackendChoice != GPU_BACKEND_RECORDING && !ProbeGlRenderer(GpuBackendChoice)) return nullptr;
  return new GpuSystem(GpuBackendChoice);
}

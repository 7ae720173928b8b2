// The capability test of start-up: what the device can do decides the settings.
#include "frame/config_file.h"
#include "graphics/d3d_device.h"
#include "frame/display_modes.h"

// Without a device object, or with D3DState below 2, it returns before ApplyGraphicsCaps and
// changes no setting.
void CheckGraphicsCaps() {
  if (!D3DObject || D3DState < 2) return;
  const GpuCaps& c = DeviceCaps.caps;
  GraphicsCapsSummary s{};
  s.MaxTextureWidth = (int)c.MaxTextureWidth;
  s.MaxTextureHeight = (int)c.MaxTextureHeight;
  bool clamp = (c.TextureAddressCaps & PTADDRESSCAPS_CLAMP) != 0;
  bool blends = (c.SrcBlendCaps & PBLENDCAPS_DESTCOLOR) != 0 && (c.DestBlendCaps & PBLENDCAPS_SRCCOLOR) != 0;
  // Shadows need clamped texture addressing as well as both colour blend factors; the 2x mode
  // needs the blends but not the clamping.
  s.CanShadow = clamp && blends;
  s.Can2x = blends && (c.TextureOpCaps & TEXOPCAPS_MODULATE2X) != 0;
  s.CanMultiTexture = c.MaxSimultaneousTextures > 1;
  s.CanDynamicTexture = (c.Caps2 & CAPS2_DYNAMICTEXTURES) != 0;
  uint32_t displayFormat = BackBufferDesc.Format;
  const DisplayModeRecord* mode = GetChosenMode();
  // Full screen is tested with the chosen mode's format; a window, or no chosen mode, keeps the
  // back buffer's.
  if (mode && !WindowedFlag) displayFormat = mode->format;
  uint32_t adapter = (uint32_t)AdapterTable[CurrentAdapterIndex].adapterOrdinal;
  // Both DXT1 and DXT3 must pass.
  s.CanCompressedTexture =
      D3DObject->CheckDeviceFormat(adapter, DEVTYPE_HAL, displayFormat, 0, RTYPE_TEXTURE, FMT_DXT1) == GPU_OK &&
      D3DObject->CheckDeviceFormat(adapter, DEVTYPE_HAL, displayFormat, 0, RTYPE_TEXTURE, FMT_DXT3) == GPU_OK;
  ApplyGraphicsCaps(s);
}

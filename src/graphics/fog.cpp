/*
 * Turns fog and blend settings into cached render states. FogMode and FogColour are remembered
 * while fog is off, so that EnableFog and SetFogRange can apply them again through
 * SetFogColourMode.
 */
#include "graphics/fog.h"

#include "graphics/d3d_device.h"
#include "graphics/render_states.h"

uint8_t FogOn = 0;
int FogMode = 0;
uint32_t FogColour = 0x0000FF00;

void EnableFog(int on) {
  FogOn = (uint8_t)(on != 0);
  SetFogColourMode(FogMode);
}

void SetFogColourMode(int mode) {
  FogMode = mode;
  if (!FogOn || mode == 0) {
    SetRenderStateCached(RS_FOGENABLE, 0);
    return;
  }
  SetRenderStateCached(RS_FOGENABLE, 1);
  switch (mode) {
    case 1: SetRenderStateCached(RS_FOGCOLOR, FogColour & 0xFFFFFF); break;
    // Halves each channel; the mask removes bits shifted in from the channel above, so 0xFF8040
    // becomes 0x7F4020.
    case 2: SetRenderStateCached(RS_FOGCOLOR, (FogColour >> 1) & 0x7F7F7F); break;
    case 3: SetRenderStateCached(RS_FOGCOLOR, 0); break;
    case 4: SetRenderStateCached(RS_FOGCOLOR, 0xFFFFFF); break;
    case 5: SetRenderStateCached(RS_FOGCOLOR, 0x808080); break;
    default: break;
  }
}

void SetFogRange(uint32_t colour, float start, float end) {
  FogColour = colour;
  float range = end - start;
  // The first two values make x * z + y equal (end - z) / (end - start). For 100 to 300 they are
  // -0.005 and 1.5, giving 1 at 100 and 0 at 300. An empty range gives a constant 1 and avoids
  // dividing by zero.
  float c90[4] = {range != 0.0f ? -1.0f / range : 0.0f, range != 0.0f ? end / range : 1.0f, 0.5f, 0.0f};
  if (D3DDevice) D3DDevice->SetVertexShaderConstant(90, c90, 1);
  SetRenderStateCached(RS_FOGVERTEXMODE, FOG_LINEAR);
  SetRenderStateCached(RS_FOGSTART, FloatStateValue(start));
  SetRenderStateCached(RS_FOGEND, FloatStateValue(end));
  SetFogColourMode(FogMode);
}

void SetDepthAlphaMode(int blend, int zWrite, int zTest, int flush) {
  SetRenderStateCached(RS_ZWRITEENABLE, zWrite);
  SetRenderStateCached(RS_ZFUNC, zTest ? CMP_LESSEQUAL : CMP_ALWAYS);
  SetRenderStateCached(RS_ALPHABLENDENABLE, blend != 0);
  if (blend == 0 || blend == 1) {
    SetRenderStateCached(RS_SRCBLEND, BLEND_SRCALPHA);
    SetRenderStateCached(RS_DESTBLEND, BLEND_INVSRCALPHA);
    if (HazeEffect) SetFogColourMode(1);
  } else if (blend == 2) {
    SetRenderStateCached(RS_SRCBLEND, BLEND_SRCALPHA);
    SetRenderStateCached(RS_DESTBLEND, BLEND_ONE);
    // Additive blending needs black fog, since a coloured one would add its colour to the picture.
    if (HazeEffect) SetFogColourMode(3);
  }
  if (flush) FlushStateCache();
}

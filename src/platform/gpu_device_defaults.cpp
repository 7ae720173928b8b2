// The state a device starts with and returns to after every Reset, and the
// sizes of formats.
#include <cstring>

#include "platform/gpu_device_defaults.h"

// Fills the state arrays a device works from and computes the byte sizes of pixel formats and
// vertices. The two state functions clear their whole array first, so an entry they don't name
// starts at zero. Float states are stored as raw bits in 32-bit slots, which is what FloatBits
// makes. The size functions build on one another: pitch and row count treat compressed formats as
// 4x4 blocks and take the rest from the bytes per pixel.
static uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

// rs must have room for RENDER_STATE_COUNT entries. Depth testing starts on only if the device has
// a depth buffer; depth writes start on either way.
void SetDefaultRenderStates(uint32_t* rs, int hasDepth) {
  memset(rs, 0, RENDER_STATE_COUNT * sizeof(uint32_t));
  rs[RS_ZENABLE] = hasDepth ? 1 : 0;
  rs[RS_FILLMODE] = FILL_SOLID;
  rs[RS_SHADEMODE] = 2;  // Gouraud
  rs[RS_ZWRITEENABLE] = 1;
  rs[RS_LASTPIXEL] = 1;
  rs[RS_SRCBLEND] = BLEND_ONE;
  rs[RS_DESTBLEND] = BLEND_ZERO;
  rs[RS_CULLMODE] = CULL_CCW;
  rs[RS_ZFUNC] = CMP_LESSEQUAL;
  rs[RS_ALPHAFUNC] = CMP_ALWAYS;
  rs[RS_FOGEND] = FloatBits(1.0f);
  rs[RS_FOGDENSITY] = FloatBits(1.0f);
  rs[RS_STENCILFAIL] = 1;  // keep
  rs[RS_STENCILZFAIL] = 1;
  rs[RS_STENCILPASS] = 1;
  rs[RS_STENCILFUNC] = CMP_ALWAYS;
  rs[RS_STENCILMASK] = 0xFFFFFFFF;
  rs[RS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[RS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[RS_CLIPPING] = 1;
  rs[RS_LIGHTING] = 1;
  rs[RS_COLORVERTEX] = 1;
  rs[RS_LOCALVIEWER] = 1;
  rs[RS_DIFFUSEMATERIALSOURCE] = 1;   // colour 1
  rs[RS_SPECULARMATERIALSOURCE] = 2;  // colour 2
  rs[RS_POINTSIZE] = FloatBits(1.0f);
  rs[RS_POINTSIZE_MIN] = FloatBits(1.0f);
  rs[RS_POINTSCALE_A] = FloatBits(1.0f);
  rs[RS_MULTISAMPLEANTIALIAS] = 1;
  rs[RS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[RS_PATCHSEGMENTS] = FloatBits(1.0f);
  rs[RS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[RS_COLORWRITEENABLE] = 0x0F;
  rs[RS_BLENDOP] = BLENDOP_ADD;
}

void SetDefaultStageStates(uint32_t (*ts)[STAGE_STATE_COUNT]) {
  for (int stage = 0; stage < (int)STAGE_COUNT; stage++) {
    uint32_t* s = ts[stage];
    memset(s, 0, STAGE_STATE_COUNT * sizeof(uint32_t));
    // Stage 0 alone starts enabled, modulating texture with current colour; the others wait for
    // the program to switch them on.
    s[TSS_COLOROP] = stage == 0 ? TOP_MODULATE : TOP_DISABLE;
    s[TSS_COLORARG1] = TA_TEXTURE;
    s[TSS_COLORARG2] = TA_CURRENT;
    s[TSS_ALPHAOP] = stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
    s[TSS_ALPHAARG1] = TA_TEXTURE;
    s[TSS_ALPHAARG2] = TA_CURRENT;
    // Each stage reads the texture coordinate set of its own number.
    s[TSS_TEXCOORDINDEX] = stage;
    s[TSS_ADDRESSU] = TADDRESS_WRAP;
    s[TSS_ADDRESSV] = TADDRESS_WRAP;
    s[TSS_ADDRESSW] = TADDRESS_WRAP;
    s[TSS_MAGFILTER] = TEXF_POINT;
    s[TSS_MINFILTER] = TEXF_POINT;
    s[TSS_MIPFILTER] = TEXF_NONE;
    s[TSS_MAXANISOTROPY] = 1;
    s[TSS_COLORARG0] = TA_CURRENT;
    s[TSS_ALPHAARG0] = TA_CURRENT;
    s[TSS_RESULTARG] = TA_CURRENT;
  }
}

void SetIdentity(GpuMatrix* m) {
  memset(m, 0, sizeof *m);
  for (int i = 0; i < 4; i++) m->m[i][i] = 1.0f;
}

static int IsCompressed(uint32_t format) { return format == FMT_DXT1 || format == FMT_DXT3 || format == FMT_DXT5; }

// Gives 0 for compressed and unlisted formats, so callers must test for compression first, as
// GpuFormatPitch does.
int GpuFormatBytes(uint32_t format) {
  switch (format) {
    case FMT_R8G8B8: return 3;
    case FMT_A8R8G8B8: case FMT_X8R8G8B8: case FMT_D32: case FMT_D24S8: case FMT_D24X8: case FMT_D24X4S4:
    case FMT_INDEX32:
      return 4;
    case FMT_R5G6B5: case FMT_X1R5G5B5: case FMT_A1R5G5B5: case FMT_A4R4G4B4: case FMT_D16: case FMT_D15S1:
    case FMT_D16_LOCKABLE: case FMT_INDEX16:
      return 2;
    default: return 0;
  }
}

int GpuFormatPitch(uint32_t format, int width) {
  // Partial blocks count as whole ones: a DXT1 row 5 pixels wide is (5 + 3) / 4 = 2 blocks, 16
  // bytes. Uncompressed rows get no padding.
  if (IsCompressed(format)) return ((width + 3) / 4) * (format == FMT_DXT1 ? 8 : 16);
  return width * GpuFormatBytes(format);
}

int GpuFormatRows(uint32_t format, int height) { return IsCompressed(format) ? (height + 3) / 4 : height; }

int GpuVertexSize(uint32_t fvf) {
  int size = 0;
  switch (fvf & FVF_POSITION_MASK) {
    case FVF_XYZ: size = 12; break;
    case FVF_XYZRHW: size = 16; break;
    // Position codes from 6 up add one 4-byte weight per step of two: 6 gives 12 + 4 = 16 bytes, 8
    // gives 20. Other codes count as no position.
    default: size = (fvf & FVF_POSITION_MASK) >= 6 ? 12 + 4 * (((fvf & FVF_POSITION_MASK) - 4) / 2) : 0;
  }
  if (fvf & FVF_NORMAL) size += 12;
  if (fvf & 0x20) size += 4;  // point size
  if (fvf & FVF_DIFFUSE) size += 4;
  if (fvf & FVF_SPECULAR) size += 4;
  for (int i = 0; i < (int)((fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT); i++) size += 4 * GpuTexCoordSize(fvf, i);
  return size;
}

// Numbers and records of the graphics device layer. The values are the ones
// the rendering code has always used for its states, formats and flags, so
// that the state cache and the vertex-kind table keep their numbers.
#pragma once
#include <cstdint>

// Failures have the top bit set, so as signed values they are negative while GPU_OK is 0; a test
// for less than zero tells the failures below from success.
typedef int32_t GpuResult;
enum : int32_t {
  GPU_OK = 0,
  // The cast is needed because 0x8876086C is larger than the biggest int32_t; without it the value
  // would not fit the enum's fixed type and the line would not compile.
  GPUERR_INVALIDCALL = (int32_t)0x8876086C,
  GPUERR_DEVICELOST = (int32_t)0x88760868,
  GPUERR_DEVICENOTRESET = (int32_t)0x88760869,
  GPUERR_NOTAVAILABLE = (int32_t)0x8876086A,
  GPUERR_OUTOFVIDEOMEMORY = (int32_t)0x8876017C,
  GPUERR_OUTOFMEMORY = (int32_t)0x8007000E,
};

// Surface and buffer formats.
enum : uint32_t {
  FMT_UNKNOWN = 0,
  FMT_R8G8B8 = 20,
  FMT_A8R8G8B8 = 21,
  FMT_X8R8G8B8 = 22,
  FMT_R5G6B5 = 23,
  FMT_X1R5G5B5 = 24,
  FMT_A1R5G5B5 = 25,
  FMT_A4R4G4B4 = 26,
  FMT_D16_LOCKABLE = 70,
  FMT_D32 = 71,
  FMT_D15S1 = 73,
  FMT_D24S8 = 75,
  FMT_D24X8 = 77,
  FMT_D24X4S4 = 79,
  FMT_D16 = 80,
  FMT_INDEX16 = 101,
  FMT_INDEX32 = 102,
  // Four-character codes with the first letter in the lowest byte: 0x44, 0x58, 0x54, 0x31 for D,
  // X, T, 1 give 0x31545844. They lie far above the small numbers of the other formats, so a
  // format cannot index a small table directly.
  FMT_DXT1 = 0x31545844,  // "DXT1"
  FMT_DXT3 = 0x33545844,  // "DXT3"
  FMT_DXT5 = 0x35545844,  // "DXT5"
};

// Plain numbers, not bits: POOL_DEFAULT is 0, so a pool is tested by equality and never by a mask.
enum : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2 };

// Bits that are joined with OR: 0x208 is USAGE_DYNAMIC with USAGE_WRITEONLY.
enum : uint32_t {
  USAGE_RENDERTARGET = 0x1,
  USAGE_DEPTHSTENCIL = 0x2,
  USAGE_WRITEONLY = 0x8,
  USAGE_SOFTWAREPROCESSING = 0x10,
  USAGE_DYNAMIC = 0x200,
};

// Also bits, but a separate set from the usage bits. LOCK_READONLY and USAGE_SOFTWAREPROCESSING
// are both 0x10, and since the enums are unscoped the compiler does not stop one from being passed
// for the other.
enum : uint32_t {
  LOCK_READONLY = 0x10,
  LOCK_NOSYSLOCK = 0x800,
  LOCK_NOOVERWRITE = 0x1000,
  LOCK_DISCARD = 0x2000,
};

// Bits for one clear: 7 names colour, depth and stencil together, 3 leaves the stencil out.
enum : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

enum : uint32_t { RTYPE_SURFACE = 1, RTYPE_TEXTURE = 3, RTYPE_VERTEXBUFFER = 6, RTYPE_INDEXBUFFER = 7 };

enum : uint32_t {
  PT_POINTLIST = 1,
  PT_LINELIST = 2,
  PT_LINESTRIP = 3,
  PT_TRIANGLELIST = 4,
  PT_TRIANGLESTRIP = 5,
  PT_TRIANGLEFAN = 6,
};

// The numbers are sparse: a table indexed by them directly would need 257 entries to reach
// TS_WORLD. Texture stages count up from TS_TEXTURE0, so stage 3 is 19.
enum : uint32_t { TS_VIEW = 2, TS_PROJECTION = 3, TS_TEXTURE0 = 16, TS_WORLD = 256 };

// Vertex format codes.
enum : uint32_t {
  FVF_XYZ = 0x002,
  FVF_XYZRHW = 0x004,
  // The position kind is a field of three bits, not a set of flags. Mask first and then compare
  // for equality, because a value such as 0x006 contains the bits of both FVF_XYZ and FVF_XYZRHW
  // and is neither.
  FVF_POSITION_MASK = 0x00E,
  FVF_NORMAL = 0x010,
  FVF_DIFFUSE = 0x040,
  FVF_SPECULAR = 0x080,
  // The number of texture coordinate sets is a four-bit number: for 0x112 (position, normal, one
  // set) the mask leaves 0x100 and the shift gives 1.
  FVF_TEXCOUNT_MASK = 0xF00,
  FVF_TEXCOUNT_SHIFT = 8,
};
// Components of texture coordinate set i: 2 unless the format says 1, 3 or 4.
inline constexpr uint32_t FvfTexCoordSize3(int i) { return 1u << (i * 2 + 16); }
// Each set has a two-bit code at bit 16 + 2i, so eight sets fill bits 16 to 31 and i must stay
// within 0 to 7. Two components have code 0, which is why no function is needed to ask for them.
inline constexpr uint32_t FvfTexCoordSize4(int i) { return 2u << (i * 2 + 16); }
inline constexpr uint32_t FvfTexCoordSize1(int i) { return 3u << (i * 2 + 16); }
inline constexpr int GpuTexCoordSize(uint32_t fvf, int i) {
  // The string serves as a table indexed by the two-bit code: 0 gives 2, 1 gives 3, 2 gives 4 and
  // 3 gives 1. With FvfTexCoordSize3(1), which is 0x40000, set 1 has code 1 and gives 3, while set
  // 0 has code 0 and gives 2. The set count is not looked at, so a set the format lacks still
  // gives 2 when its bits are zero.
  return (int)"\2\3\4\1"[(fvf >> (i * 2 + 16)) & 3];
}

// Render states (index 0 to 171).
enum : uint32_t {
  RS_ZENABLE = 7,
  RS_FILLMODE = 8,
  RS_SHADEMODE = 9,
  RS_LINEPATTERN = 10,
  RS_ZWRITEENABLE = 14,
  RS_ALPHATESTENABLE = 15,
  RS_LASTPIXEL = 16,
  RS_SRCBLEND = 19,
  RS_DESTBLEND = 20,
  RS_CULLMODE = 22,
  RS_ZFUNC = 23,
  RS_ALPHAREF = 24,
  RS_ALPHAFUNC = 25,
  RS_DITHERENABLE = 26,
  RS_ALPHABLENDENABLE = 27,
  RS_FOGENABLE = 28,
  RS_SPECULARENABLE = 29,
  RS_ZVISIBLE = 30,
  RS_FOGCOLOR = 34,
  RS_FOGTABLEMODE = 35,
  RS_FOGSTART = 36,
  RS_FOGEND = 37,
  RS_FOGDENSITY = 38,
  RS_EDGEANTIALIAS = 40,
  RS_ZBIAS = 47,
  RS_RANGEFOGENABLE = 48,
  RS_STENCILENABLE = 52,
  RS_STENCILFAIL = 53,
  RS_STENCILZFAIL = 54,
  RS_STENCILPASS = 55,
  RS_STENCILFUNC = 56,
  RS_STENCILREF = 57,
  RS_STENCILMASK = 58,
  RS_STENCILWRITEMASK = 59,
  RS_TEXTUREFACTOR = 60,
  // First of eight consecutive states, one for each coordinate set: set i is 128 + i, and set 7
  // ends at 135, just before RS_CLIPPING.
  RS_WRAP0 = 128,
  RS_CLIPPING = 136,
  RS_LIGHTING = 137,
  RS_AMBIENT = 139,
  RS_FOGVERTEXMODE = 140,
  RS_COLORVERTEX = 141,
  RS_LOCALVIEWER = 142,
  RS_NORMALIZENORMALS = 143,
  RS_DIFFUSEMATERIALSOURCE = 145,
  RS_SPECULARMATERIALSOURCE = 146,
  RS_AMBIENTMATERIALSOURCE = 147,
  RS_EMISSIVEMATERIALSOURCE = 148,
  RS_VERTEXBLEND = 151,
  RS_CLIPPLANEENABLE = 152,
  RS_SOFTWAREVERTEXPROCESSING = 153,
  RS_POINTSIZE = 154,
  RS_POINTSIZE_MIN = 155,
  RS_POINTSPRITEENABLE = 156,
  RS_POINTSCALEENABLE = 157,
  RS_POINTSCALE_A = 158,
  RS_POINTSCALE_B = 159,
  RS_POINTSCALE_C = 160,
  RS_MULTISAMPLEANTIALIAS = 161,
  RS_MULTISAMPLEMASK = 162,
  RS_PATCHEDGESTYLE = 163,
  RS_PATCHSEGMENTS = 164,
  RS_POINTSIZE_MAX = 166,
  RS_INDEXEDVERTEXBLENDENABLE = 167,
  RS_COLORWRITEENABLE = 168,
  RS_TWEENFACTOR = 170,
  RS_BLENDOP = 171,
  // One more than the highest state, so it is the size of a table indexed by state. The numbers
  // have gaps, and a loop over the whole range also meets indices that have no name here.
  RENDER_STATE_COUNT = 172,
};

// Texture-stage states (index 0 to 28), 8 stages.
enum : uint32_t {
  TSS_COLOROP = 1,
  TSS_COLORARG1 = 2,
  TSS_COLORARG2 = 3,
  TSS_ALPHAOP = 4,
  TSS_ALPHAARG1 = 5,
  TSS_ALPHAARG2 = 6,
  TSS_BUMPENVMAT00 = 7,
  TSS_TEXCOORDINDEX = 11,
  TSS_ADDRESSU = 13,
  TSS_ADDRESSV = 14,
  TSS_BORDERCOLOR = 15,
  TSS_MAGFILTER = 16,
  TSS_MINFILTER = 17,
  TSS_MIPFILTER = 18,
  TSS_MIPMAPLODBIAS = 19,
  TSS_MAXMIPLEVEL = 20,
  TSS_MAXANISOTROPY = 21,
  TSS_BUMPENVLSCALE = 22,
  TSS_BUMPENVLOFFSET = 23,
  TSS_TEXTURETRANSFORMFLAGS = 24,
  TSS_ADDRESSW = 25,
  TSS_COLORARG0 = 26,
  TSS_ALPHAARG0 = 27,
  TSS_RESULTARG = 28,
  // Size of one stage's table, one more than TSS_RESULTARG. A table for all stages has STAGE_COUNT
  // x STAGE_STATE_COUNT entries, 8 x 29 = 232.
  STAGE_STATE_COUNT = 29,
  STAGE_COUNT = 8,
};

// Values of the states above.
enum : uint32_t {
  // Several groups share one enum and reuse the same small numbers: CULL_CW, FILL_WIREFRAME,
  // CMP_LESS and BLEND_ONE are all 2. A value means something only together with the state it is
  // set for, and the compiler does not notice a mix-up.
  CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3,
  FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3,
  CMP_NEVER = 1, CMP_LESS = 2, CMP_EQUAL = 3, CMP_LESSEQUAL = 4, CMP_GREATER = 5,
  CMP_NOTEQUAL = 6, CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8,
  BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4, BLEND_SRCALPHA = 5,
  BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7, BLEND_INVDESTALPHA = 8, BLEND_DESTCOLOR = 9,
  BLEND_INVDESTCOLOR = 10, BLEND_SRCALPHASAT = 11, BLEND_BOTHSRCALPHA = 12, BLEND_BOTHINVSRCALPHA = 13,
  BLENDOP_ADD = 1, BLENDOP_SUBTRACT = 2, BLENDOP_REVSUBTRACT = 3, BLENDOP_MIN = 4, BLENDOP_MAX = 5,
  FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3,
  TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_MODULATE = 4, TOP_MODULATE2X = 5,
  TOP_MODULATE4X = 6, TOP_ADD = 7, TOP_ADDSIGNED = 8, TOP_ADDSIGNED2X = 9, TOP_SUBTRACT = 10,
  TOP_ADDSMOOTH = 11, TOP_BLENDDIFFUSEALPHA = 12, TOP_BLENDTEXTUREALPHA = 13,
  TOP_BLENDFACTORALPHA = 14, TOP_BLENDTEXTUREALPHAPM = 15, TOP_BLENDCURRENTALPHA = 16,
  TOP_PREMODULATE = 17, TOP_MODULATEALPHA_ADDCOLOR = 18, TOP_MODULATECOLOR_ADDALPHA = 19,
  TOP_MODULATEINVALPHA_ADDCOLOR = 20, TOP_MODULATEINVCOLOR_ADDALPHA = 21,
  TOP_DOTPRODUCT3 = 24, TOP_MULTIPLYADD = 25, TOP_LERP = 26,
  TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3, TA_SPECULAR = 4, TA_TEMP = 5,
  // A texture argument is a source in the low four bits plus modifier bits: 0x12 is TA_TEXTURE
  // with TA_COMPLEMENT. Mask with TA_SELECTMASK before comparing the source.
  TA_SELECTMASK = 0x0F, TA_COMPLEMENT = 0x10, TA_ALPHAREPLICATE = 0x20,
  TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3, TADDRESS_BORDER = 4,
  TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3,
};

// Capability bits.
enum : uint32_t {
  CAPS2_FULLSCREENGAMMA = 0x20000,
  CAPS2_CANRENDERWINDOWED = 0x80000,
  CAPS2_DYNAMICTEXTURES = 0x20000000,
  DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
  // The four mode bits follow from the TADDRESS values as 1 << (mode - 1): TADDRESS_CLAMP is 3 and
  // its bit is 0x4. PTADDRESSCAPS_INDEPENDENTUV matches no mode.
  PTADDRESSCAPS_WRAP = 0x1, PTADDRESSCAPS_MIRROR = 0x2, PTADDRESSCAPS_CLAMP = 0x4,
  PTADDRESSCAPS_BORDER = 0x8, PTADDRESSCAPS_INDEPENDENTUV = 0x10,
  // The same rule joins these to the BLEND values: BLEND_SRCALPHA is 5, so its bit is 1 << 4 =
  // 0x10. A new entry must keep the two lists in step.
  PBLENDCAPS_ZERO = 0x1, PBLENDCAPS_ONE = 0x2, PBLENDCAPS_SRCCOLOR = 0x4, PBLENDCAPS_INVSRCCOLOR = 0x8,
  PBLENDCAPS_SRCALPHA = 0x10, PBLENDCAPS_INVSRCALPHA = 0x20, PBLENDCAPS_DESTALPHA = 0x40,
  PBLENDCAPS_INVDESTALPHA = 0x80, PBLENDCAPS_DESTCOLOR = 0x100, PBLENDCAPS_INVDESTCOLOR = 0x200,
  PBLENDCAPS_SRCALPHASAT = 0x400,
  // Bit TOP - 1 stands for an operation: TOP_ADD is 7 and has 0x40, TOP_LERP is 26 and has
  // 0x2000000. Operations without a bit in this list can still be values above.
  TEXOPCAPS_DISABLE = 0x1, TEXOPCAPS_SELECTARG1 = 0x2, TEXOPCAPS_SELECTARG2 = 0x4,
  TEXOPCAPS_MODULATE = 0x8, TEXOPCAPS_MODULATE2X = 0x10, TEXOPCAPS_MODULATE4X = 0x20,
  TEXOPCAPS_ADD = 0x40, TEXOPCAPS_ADDSIGNED = 0x80, TEXOPCAPS_ADDSIGNED2X = 0x100,
  TEXOPCAPS_SUBTRACT = 0x200, TEXOPCAPS_ADDSMOOTH = 0x400, TEXOPCAPS_BLENDDIFFUSEALPHA = 0x800,
  TEXOPCAPS_BLENDTEXTUREALPHA = 0x1000, TEXOPCAPS_BLENDFACTORALPHA = 0x2000,
  TEXOPCAPS_BLENDCURRENTALPHA = 0x8000, TEXOPCAPS_MULTIPLYADD = 0x1000000, TEXOPCAPS_LERP = 0x2000000,
  PRESENT_INTERVAL_DEFAULT = 0, PRESENT_INTERVAL_ONE = 1, PRESENT_INTERVAL_IMMEDIATE = 0x80000000,
  PRESENTFLAG_LOCKABLE_BACKBUFFER = 1,
  SWAPEFFECT_DISCARD = 1,
  CREATE_PUREDEVICE = 0x10,
  CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
  CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
  CREATE_MIXED_VERTEXPROCESSING = 0x80,
  DEVTYPE_HAL = 1,
  ENUM_NO_WHQL_LEVEL = 2,
};

// The high half marks the kind of shader and the low half holds major and minor in a byte each:
// 1.1 gives 0xFFFE0101. Versions of one kind can be compared as numbers, provided minor stays
// below 256 so that it does not run into major.
inline constexpr uint32_t VertexShaderVersion(int major, int minor) { return 0xFFFE0000u | (major << 8) | minor; }
// Version 1.4 gives 0xFFFF0104. Every pixel version is above every vertex version, so the two
// kinds must not be compared with each other.
inline constexpr uint32_t PixelShaderVersion(int major, int minor) { return 0xFFFF0000u | (major << 8) | minor; }

struct GpuAdapterIdentifier {
  char Driver[512];
  char Description[512];
  uint32_t DriverVersionLow, DriverVersionHigh;
  uint32_t VendorId, DeviceId, SubSysId, Revision;
  uint8_t DeviceIdentifier[16];
  uint32_t WHQLLevel;
};

struct GpuDisplayMode {
  uint32_t Width, Height, RefreshRate, Format;
};

// The capabilities the program reads; the rest of the record stays zero.
struct GpuCaps {
  uint32_t DeviceType, AdapterOrdinal;
  uint32_t Caps, Caps2, Caps3, PresentationIntervals;
  uint32_t DevCaps, PrimitiveMiscCaps, RasterCaps, ZCmpCaps;
  uint32_t SrcBlendCaps, DestBlendCaps, AlphaCmpCaps, ShadeCaps, TextureCaps;
  uint32_t TextureFilterCaps, TextureAddressCaps;
  uint32_t MaxTextureWidth, MaxTextureHeight;
  uint32_t StencilCaps, FVFCaps, TextureOpCaps;
  uint32_t MaxTextureBlendStages, MaxSimultaneousTextures;
  uint32_t VertexProcessingCaps, MaxActiveLights, MaxUserClipPlanes;
  uint32_t MaxPrimitiveCount, MaxVertexIndex, MaxStreams, MaxStreamStride;
  // These hold whole version codes with the marker in the high half, not bare numbers like 0x0101.
  // Within the record the field name hides the function VertexShaderVersion.
  uint32_t VertexShaderVersion, MaxVertexShaderConst, PixelShaderVersion;
};

struct GpuPresentParameters {
  uint32_t BackBufferWidth, BackBufferHeight, BackBufferFormat, BackBufferCount;
  uint32_t MultiSampleType, SwapEffect;
  void* hDeviceWindow;  // SDL_Window* for the window backend
  int32_t Windowed;
  int32_t EnableAutoDepthStencil;
  uint32_t AutoDepthStencilFormat;
  uint32_t Flags;
  uint32_t FullScreen_RefreshRateInHz;
  uint32_t FullScreen_PresentationInterval;
};

struct GpuViewport {
  uint32_t X, Y, Width, Height;
  float MinZ, MaxZ;
};

struct GpuSurfaceDesc {
  uint32_t Format, Type, Usage, Pool, Size, MultiSampleType, Width, Height;
};

struct GpuLockedRect {
  // Bytes from one row to the next, which may be more than the width needs. Step by this number on
  // a byte pointer rather than by width times pixel size.
  int32_t Pitch;
  void* pBits;
};

struct GpuRect {
  int32_t left, top, right, bottom;
};

// 16 floats, rows of four, a point is a row vector on the left.
struct GpuMatrix {
  // With row vectors, the point (x, y, z, 1) adds row 3 unchanged, so a translation sits in
  // m[3][0] to m[3][2]. In a product A x B, A acts on the point first.
  float m[4][4];
};

// Bits per pixel of a colour or depth format; 0 for compressed or unknown ones.
int GpuFormatBytes(uint32_t format);
// Bytes of one row of a level of the given width (compressed formats count rows of 4x4 blocks).
int GpuFormatPitch(uint32_t format, int width);
// Rows of a level as stored (blocks of 4 rows for compressed formats).
int GpuFormatRows(uint32_t format, int height);
// Bytes per vertex of a vertex format code.
int GpuVertexSize(uint32_t fvf);

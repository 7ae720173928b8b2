/*
 * Builds a vertex shader the first time its kind and variant are selected, keeps the handle in a
 * table and sets it on the device only when it differs from the last one. The path is text,
 * assembly, device shader, table entry, cached set. A failed build yields a vertex format code,
 * which Direct3D 8 accepts in place of a handle and draws with its fixed pipeline.
 */
#include "graphics/vertex_shaders.h"

#include <vector>

#include "graphics/d3d_device.h"
#include "graphics/materials.h"
#include "graphics/vertex_buffers.h"
#include "graphics/vertex_shader_text.h"
#include "platform/message_box.h"
#include "platform/shader_assembler.h"

uint32_t VertexShaderTable[128];
// Wider than a handle, so that -1 equals none of the 32-bit values.
int64_t CurrentVertexShader = -1;
int VertexShadersAssembled = 0;
std::string (*VertexShaderTextHook)(const std::string& text) = nullptr;

// The low bits of each token name the input register, which has to match the shader text: 3 for
// the normal, 5 and 6 for the colours, 8 onwards for texture coordinates. Format 0x152 gives
// stream, v0, v3, v5, v8 and the end token.
const uint32_t* BuildVertexDeclaration(uint32_t f) {
  static uint32_t tokens[16];
  int n = 0;
  tokens[n++] = 0x20000000;  // stream 0
  if ((f & FVF_POSITION_MASK) == FVF_XYZRHW)
    tokens[n++] = 0x40030000;
  else if (f & FVF_POSITION_MASK)
    tokens[n++] = 0x40020000;
  if (f & FVF_NORMAL) tokens[n++] = 0x40020003;
  if (f & FVF_DIFFUSE) tokens[n++] = 0x40040005;
  if (f & FVF_SPECULAR) tokens[n++] = 0x40040006;
  int pairs = (int)((f & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT);
  // Stopping at 15 leaves room for the end token.
  for (int i = 0; i < pairs && n < 15; i++) tokens[n++] = 0x40010000 + 8 + i;
  tokens[n] = 0xFFFFFFFF;
  return tokens;
}

static const char* CreationErrorText(GpuResult r) {
  switch (r) {
    case GPUERR_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case GPUERR_OUTOFVIDEOMEMORY: return "D3DERR_OUTOFVIDEOMEMORY";
    case GPUERR_INVALIDCALL: return "D3DERR_INVALIDCALL";
    default: return "UNKNOWN ERROR";
  }
}

uint32_t AssembleVertexShader(const char* text, const uint32_t* declaration, int vertexKind) {
  uint32_t fallback = GetVertexFormat(vertexKind);
  std::vector<uint32_t> code;
  VertexShadersAssembled++;
  if (AssembleShaderText(text, &code, nullptr) != SHADER_ASSEMBLED) {
    // The assembler fails only on text it cannot read.
    MessageBoxA(DeviceWindow, "D3DXERR_INVALIDDATA", "Could not compile vertex shader", MB_OK);
    return fallback;
  }
  uint32_t handle = 0;
  GpuResult r = D3DDevice ? D3DDevice->CreateVertexShader(declaration, code.data(), &handle, 0) : GPUERR_INVALIDCALL;
  if (r != GPU_OK) {
    MessageBoxA(DeviceWindow, CreationErrorText(r), "Could not create vertex shader", MB_OK);
    return fallback;
  }
  return handle;
}

void SelectVertexShader(int kind, int preLit, int doubleColour) {
  int variant = (doubleColour ? 2 : 0) + (preLit ? 1 : 0);
  // Four variants for each of 32 kinds: kind 9, pre-lit and doubled, is entry 39.
  uint32_t& entry = VertexShaderTable[(kind & 31) * 4 + variant];
  // Haze is part of the text but not of the index, so an entry keeps the HazeEffect it was built
  // with until DeleteVertexShaders. A failed build is stored as well and is not tried again on
  // each draw.
  if (entry == 0) {
    std::string text = VertexShaderText(kind, variant, HazeEffect);
    if (VertexShaderTextHook) text = VertexShaderTextHook(text);
    int vertexKind = VertexShaderVertexKind(kind, variant);
    entry = AssembleVertexShader(text.c_str(), BuildVertexDeclaration(GetVertexFormat(vertexKind)), vertexKind);
  }
  SetVertexShaderCached(entry);
}

void SetVertexShaderCached(uint32_t handle) {
  if ((int64_t)handle == CurrentVertexShader) return;
  CurrentVertexShader = handle;
  if (D3DDevice) D3DDevice->SetVertexShader(handle);
}

void ResetVertexShaderCache() {
  CurrentVertexShader = -1;
  CurrentMaterial = nullptr;
}

void DeleteVertexShaders() {
  for (uint32_t& h : VertexShaderTable) {
    // A failed build stores the fallback format code, which is no shader.
    if (h && (h & 1) && D3DDevice) D3DDevice->DeleteVertexShader(h);
    h = 0;
  }
  CurrentMaterial = nullptr;
  // The device forgets a deleted shader that was set; so does the cache.
  CurrentVertexShader = -1;
}

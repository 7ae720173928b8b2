#include "graphics/vertex_shaders.h"

#include "graphics/d3d_device.h"
#include "graphics/materials.h"

uint32_t VertexShaderTable[128];
int64_t CurrentVertexShader = -1;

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
}

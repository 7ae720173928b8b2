// The vertex shader table and the cached SetVertexShader.
#pragma once
#include <cstdint>

extern uint32_t VertexShaderTable[128];  // kind x 4 + variant; 0 = not built
extern int64_t CurrentVertexShader;      // handle or format code last set; -1 forces the next set

void SetVertexShaderCached(uint32_t handle);
void ResetVertexShaderCache();
void DeleteVertexShaders();

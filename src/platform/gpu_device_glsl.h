// GLSL for one combination of vertex format, texture-stage operations,
// alpha test, fog and specular. Programs are made once per combination.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gpu_device.h"

struct GlslStage {
  uint8_t colorOp, colorArg1, colorArg2, colorArg0;
  uint8_t alphaOp, alphaArg1, alphaArg2, alphaArg0;
  uint8_t resultTemp, texCoord;
  uint8_t cube;  // the stage's texture is a cube, sampled by a direction
};

// Plain bytes only, so keys compare and hash as memory.
struct GlslKey {
  uint8_t fvfLow, fvfHigh;  // vertex format code
  uint8_t texSizes[2];      // its texture coordinate sizes (bits 16 to 31)
  uint8_t stageCount;       // stages before the first disabled one
  uint8_t alphaFunc;        // 0 = no alpha test
  uint8_t fogMode;          // 0 off, 1 exp, 2 exp2, 3 linear, 4 the specular alpha, 5 the shader's oFog
  uint8_t specular;
  GlslStage stages[8];
  uint8_t shaderSerial[4];  // the assembled vertex shader drawn with, 0 for none
};

// The key of what a draw with this state needs.
GlslKey MakeGlslKey(const GpuDeviceState& state);
std::string VertexShaderText(const GlslKey& key);
std::string FragmentShaderText(const GlslKey& key);
// The vertex stage of a draw with an assembled vertex shader: its tokens
// turned into GLSL, the vertex layout being that of the buffer drawn.
std::string ShaderVertexText(const GlslKey& key, const GpuVertexShader& shader);
uint32_t KeyShaderSerial(const GlslKey& key);

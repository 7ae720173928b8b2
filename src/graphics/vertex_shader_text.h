// The text of each generated vertex shader: kind 0 to 16, variant
// (double colour ? 2 : 0) + (pre-lit ? 1 : 0), with or without the haze fog.
#pragma once
#include <string>

enum { VertexShaderKindCount = 17 };

std::string VertexShaderText(int kind, int variant, int haze);
// The vertex kind a shader is declared for: 1 for kind 8, 10 pre-lit, else 4.
int VertexShaderVertexKind(int kind, int variant);

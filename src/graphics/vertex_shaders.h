// The generated vertex shaders: a table of handles by kind and variant, built
// on first use, and the cached SetVertexShader that also takes vertex format
// codes.
#pragma once
#include <cstdint>
#include <string>

extern uint32_t VertexShaderTable[128];  // kind x 4 + variant; 0 = not built
extern int64_t CurrentVertexShader;      // handle or format code last set; -1 forces the next set
// How many shaders were assembled since start (tests and benchmarks).
extern int VertexShadersAssembled;
// Tests change the text of the next builds (null: none).
extern std::string (*VertexShaderTextHook)(const std::string& text);

void SelectVertexShader(int kind, int preLit, int doubleColour);
// The shader's handle, or the vertex format code of vertexKind when the text
// cannot be assembled or the shader made (after a message box).
uint32_t AssembleVertexShader(const char* text, const uint32_t* declaration, int vertexKind);
// One static token list (valid until the next call).
const uint32_t* BuildVertexDeclaration(uint32_t formatCode);
void SetVertexShaderCached(uint32_t handle);
void ResetVertexShaderCache();
void DeleteVertexShaders();

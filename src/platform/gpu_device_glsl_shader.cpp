// Assembled vertex shaders as GLSL: registers become arrays, each
// instruction one assignment through its write mask.
#include <cstdio>
#include <cstring>

#include "platform/gpu_device_glsl.h"
#include "platform/shader_tokens.h"

namespace {

const char Components[] = "xyzw";

// A fog destination does not come through here, since ShaderVertexText writes oFog itself.
std::string Register(uint32_t token) {
  char text[24];
  uint32_t index = ShaderOperandIndex(token);
  switch (ShaderOperandType(token)) {
    case SHREG_TEMP: snprintf(text, sizeof text, "r[%u]", index); break;
    case SHREG_INPUT: snprintf(text, sizeof text, "v[%u]", index); break;
    case SHREG_CONST: snprintf(text, sizeof text, "c[%u]", index); break;
    case SHREG_POSITION: return "oPos";
    case SHREG_COLOUR: snprintf(text, sizeof text, "oD[%u]", index); break;
    case SHREG_TEXCOORD: snprintf(text, sizeof text, "oT[%u]", index); break;
    default: return "oFogRegister";
  }
  return text;
}

std::string Source(uint32_t token) {
  uint32_t swizzle = ShaderOperandBits(token);
  std::string s = Register(token) + ".";
  // Two bits per component, lowest first: 0xE4 reads as xyzw and 0x00 as xxxx. Four letters are
  // written each time, so a source is a vec4 whatever its swizzle.
  for (int i = 0; i < 4; i++) s += Components[(swizzle >> (2 * i)) & 3];
  if (token & SHADER_NEGATE_BIT) s = "(-" + s + ")";
  return s;
}

// The one value of a scalar instruction: the w without a swizzle, else the first component asked.
std::string Scalar(uint32_t token) {
  uint32_t swizzle = ShaderOperandBits(token);
  std::string s = Register(token) + "." + Components[swizzle == SHADER_IDENTITY_SWIZZLE ? 3 : swizzle & 3];
  if (token & SHADER_NEGATE_BIT) s = "(-" + s + ")";
  return s;
}

// operands[0] is the destination, so sources start at 1. Each result is a vec4, with scalars
// spread over all four components, because the caller picks components by write mask afterwards.
std::string Expression(uint32_t opcode, const uint32_t* operands) {
  std::string a = Source(operands[1]);
  // A one-source instruction has no third operand; reading one would take the next instruction's
  // token.
  std::string b = ShaderOperandCount(opcode) > 2 ? Source(operands[2]) : "";
  switch (opcode) {
    case SHOP_MOV: return a;
    case SHOP_ADD: return a + " + " + b;
    case SHOP_SUB: return a + " - " + b;
    case SHOP_MUL: return a + " * " + b;
    case SHOP_MAD: return a + " * " + b + " + " + Source(operands[3]);
    case SHOP_RCP: return "vec4(1.0 / " + Scalar(operands[1]) + ")";
    case SHOP_RSQ: return "vec4(inversesqrt(abs(" + Scalar(operands[1]) + ")))";
    case SHOP_DP3: return "vec4(dot(" + a + ".xyz, " + b + ".xyz))";
    case SHOP_DP4: return "vec4(dot(" + a + ", " + b + "))";
    case SHOP_MIN: return "min(" + a + ", " + b + ")";
    case SHOP_MAX: return "max(" + a + ", " + b + ")";
    default: {  // m4x4: four dot products with consecutive constants
      // Only the index of the second source is used: c[4] stands for the rows c[4] to c[7].
      uint32_t n = ShaderOperandIndex(operands[2]);
      char text[160];
      snprintf(text, sizeof text, "vec4(dot(%s, c[%u]), dot(%s, c[%u]), dot(%s, c[%u]), dot(%s, c[%u]))", a.c_str(), n,
               a.c_str(), n + 1, a.c_str(), n + 2, a.c_str(), n + 3);
      return text;
    }
  }
}

}  // namespace

uint32_t KeyShaderSerial(const GlslKey& key) {
  uint32_t serial;
  // Reverses the copy made in MakeGlslKey; 0 means no shader.
  memcpy(&serial, key.shaderSerial, 4);
  return serial;
}

// Attribute locations as for the fixed path, with the normal at 11; an input
// the buffer lacks reads (0, 0, 0, 1).
std::string ShaderVertexText(const GlslKey& k, const GpuVertexShader& shader) {
  std::string s =
      "#version 330 core\n"
      "layout(location = 0) in vec4 aPosition;\n"
      "layout(location = 1) in vec4 aDiffuse;\n"
      "layout(location = 2) in vec4 aSpecular;\n"
      "layout(location = 11) in vec4 aNormal;\n";
  char line[160];
  // Eight sets take locations 3 to 10, which is why the normal sits at 11.
  for (int i = 0; i < 8; i++) {
    snprintf(line, sizeof line, "layout(location = %d) in vec4 aTex%d;\n", 3 + i, i);
    s += line;
  }
  // The outputs match those of VertexShaderText in name and type, so FragmentShaderText pairs with
  // either vertex stage.
  s += "uniform vec4 c[96];\n"
       "uniform vec4 uViewport;\n"
       "invariant gl_Position;\n"
       "out vec4 vDiffuse;\n"
       "out vec4 vSpecular;\n"
       "out float vFog;\n";
  for (int i = 0; i < k.stageCount; i++) {
    snprintf(line, sizeof line, "out vec3 vTex%d;\n", i);
    s += line;
  }
  // Inputs 1, 2, 4 and 7 have no attribute and keep the value from the fill loop.
  s += "void main() {\n"
       "  vec4 v[16];\n"
       "  for (int i = 0; i < 16; i++) v[i] = vec4(0.0, 0.0, 0.0, 1.0);\n"
       "  v[0] = aPosition; v[3] = aNormal; v[5] = aDiffuse; v[6] = aSpecular;\n";
  for (int i = 0; i < 8; i++) {
    snprintf(line, sizeof line, "  v[%d] = aTex%d;\n", 8 + i, i);
    s += line;
  }
  // Output registers start with values that stand if the shader never writes them: white diffuse,
  // black specular and no fog.
  s += "  vec4 r[12];\n"
       "  for (int i = 0; i < 12; i++) r[i] = vec4(0.0);\n"
       "  vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n"
       "  vec4 oD[2];\n"
       "  oD[0] = vec4(1.0); oD[1] = vec4(0.0);\n"
       "  vec4 oT[8];\n"
       "  for (int i = 0; i < 8; i++) oT[i] = vec4(0.0, 0.0, 0.0, 1.0);\n"
       "  float oFog = 1.0;\n"
       "  vec4 t;\n";
  const std::vector<uint32_t>& code = shader.code;
  // Instructions start at token 1. Each holds its opcode in the low 16 bits and its operand count
  // in the top 8, so an add with three operands moves i on by 4.
  for (size_t i = 1; i < code.size() && code[i] != SHADER_END_TOKEN;) {
    uint32_t opcode = code[i] & 0xFFFF, count = code[i] >> 24;
    const uint32_t* operands = &code[i + 1];
    // The whole result goes to t before any component is stored. A move of r[0].yxzw into r[0].xy
    // would otherwise read the x it had just overwritten.
    s += "  t = " + Expression(opcode, operands) + ";\n";
    uint32_t destination = operands[0];
    // oFog is a single float, so it takes x and the write mask plays no part.
    if (ShaderOperandType(destination) == SHREG_FOG) {
      s += "  oFog = t.x;\n";
    } else {
      std::string reg = Register(destination);
      // Bit 0 is x and bit 3 is w: a mask of 0x5 stores x and z and leaves y and w as they were.
      uint32_t mask = ShaderOperandBits(destination);
      if (mask == 0xF) {
        s += "  " + reg + " = t;\n";
      } else {
        for (int c = 0; c < 4; c++)
          if (mask & (1u << c)) s += "  " + reg + "." + Components[c] + " = t." + Components[c] + ";\n";
      }
    }
    i += 1 + count;
  }
  // Depth from 0 to w; row 0 at the top; pixel centres on whole coordinates.
  s += "  gl_Position = vec4(oPos.x + oPos.w / uViewport.z, -oPos.y + oPos.w / uViewport.w,\n"
       "                     2.0 * oPos.z - oPos.w, oPos.w);\n"
       "  vDiffuse = clamp(oD[0], 0.0, 1.0);\n"
       "  vSpecular = clamp(oD[1], 0.0, 1.0);\n"
       "  vFog = clamp(oFog, 0.0, 1.0);\n";
  for (int i = 0; i < k.stageCount; i++) {
    // The stage's coordinate index selects the output register, so two stages can share one.
    snprintf(line, sizeof line, "  vTex%d = oT[%d].xyz;\n", i, k.stages[i].texCoord & 7);
    s += line;
  }
  s += "}\n";
  return s;
}

// The token form of assembled vertex shaders (version 1.1 programs), shared
// by the assembler and the device backends that run them.
//
//   version token   0xFFFE0101
//   instruction     opcode | operand count << 24, then one token per operand
//   destination     bit 31 | type << 24 | write mask << 16 | index
//   source          bit 31 | negate << 28 | type << 24 | swizzle << 16 | index
//   end token       0x0000FFFF
// A swizzle holds four 2-bit component numbers, x first in the low bits.
#pragma once
#include <cstdint>
#include <vector>

enum ShaderOpcode : uint32_t {
  SHOP_MOV = 1, SHOP_ADD, SHOP_SUB, SHOP_MAD, SHOP_MUL, SHOP_RCP, SHOP_RSQ, SHOP_DP3, SHOP_DP4, SHOP_MIN, SHOP_MAX,
  SHOP_M4X4,
};
enum ShaderRegisterType : uint32_t {
  SHREG_TEMP = 0,      // r0-r11
  SHREG_INPUT = 1,     // v0-v15
  SHREG_CONST = 2,     // c0-c95
  SHREG_POSITION = 3,  // oPos
  SHREG_COLOUR = 4,    // oD0, oD1
  SHREG_TEXCOORD = 5,  // oT0-oT7
  SHREG_FOG = 6,       // oFog
};
enum : uint32_t {
  SHADER_VERSION_TOKEN = 0xFFFE0101,
  SHADER_END_TOKEN = 0x0000FFFF,
  SHADER_OPERAND_BIT = 0x80000000,
  SHADER_NEGATE_BIT = 0x10000000,
  SHADER_IDENTITY_SWIZZLE = 0xE4,  // x, y, z, w
};

inline uint32_t ShaderOperandType(uint32_t token) { return (token >> 24) & 0xF; }
inline uint32_t ShaderOperandIndex(uint32_t token) { return token & 0x7FF; }
inline uint32_t ShaderOperandBits(uint32_t token) { return (token >> 16) & 0xFF; }  // mask or swizzle
// 1 for a version token, well-formed instructions with operands of known
// types and ranges, and the end token.
bool ValidShaderTokens(const std::vector<uint32_t>& code);

inline uint32_t ShaderOperandCount(uint32_t opcode) {
  switch (opcode) {
    case SHOP_MOV: case SHOP_RCP: case SHOP_RSQ: return 2;
    case SHOP_MAD: return 4;
    default: return 3;
  }
}

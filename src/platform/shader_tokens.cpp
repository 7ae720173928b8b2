/*
 * Checks a token vector by stepping from instruction to instruction: the operand count in each
 * instruction token tells where the next one begins, and ValidOperand judges the tokens between.
 */
#include "platform/shader_tokens.h"

#include <cstddef>

static bool ValidOperand(uint32_t token, bool destination) {
  if (!(token & SHADER_OPERAND_BIT)) return false;
  uint32_t type = ShaderOperandType(token), index = ShaderOperandIndex(token);
  // Indexed by register type, in enum order; the type is tested first so that the table is not
  // read past its end.
  static const uint32_t limits[] = {12, 16, 96, 1, 2, 8, 1};
  if (type > SHREG_FOG || index >= limits[type]) return false;
  if (destination) return type != SHREG_INPUT && type != SHREG_CONST && ShaderOperandBits(token) != 0;
  return type <= SHREG_CONST;
}

bool ValidShaderTokens(const std::vector<uint32_t>& code) {
  if (code.size() < 2 || code[0] != SHADER_VERSION_TOKEN) return false;
  size_t i = 1;
  while (i < code.size() && code[i] != SHADER_END_TOKEN) {
    uint32_t opcode = code[i] & 0xFFFF, count = code[i] >> 24;
    // The count must also keep the operands inside the vector before the loop below reads them.
    if (opcode < SHOP_MOV || opcode > SHOP_M4X4 || count != ShaderOperandCount(opcode) || i + count >= code.size())
      return false;
    for (uint32_t k = 0; k < count; k++)
      if (!ValidOperand(code[i + 1 + k], k == 0)) return false;
    if (opcode == SHOP_M4X4 &&
        (ShaderOperandType(code[i + 3]) != SHREG_CONST || ShaderOperandIndex(code[i + 3]) > 92))
      return false;
    i += 1 + count;
  }
  // The loop stops at the first end token, which must be the last element; a missing one leaves i
  // at or past size() and fails too.
  return i == code.size() - 1;
}

/*
 * Turns vertex shader text into a token vector, one source line at a time. AssembleShaderText
 * writes the version token, hands each line to AssembleLine and appends the end token when the
 * text is used up. AssembleLine strips comments, wants the version line before any instruction,
 * looks up the opcode and passes each operand to ParseOperand, which packs register, sign and mask
 * or swizzle into one token. The first bad line stops the work: Fail words the reason and the code
 * vector is left empty.
 */
#include "platform/shader_assembler.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/shader_tokens.h"

namespace {

struct OpcodeName {
  const char* name;
  uint32_t opcode;
};
const OpcodeName Opcodes[] = {{"mov", SHOP_MOV}, {"add", SHOP_ADD}, {"sub", SHOP_SUB}, {"mad", SHOP_MAD},
                              {"mul", SHOP_MUL}, {"rcp", SHOP_RCP}, {"rsq", SHOP_RSQ}, {"dp3", SHOP_DP3},
                              {"dp4", SHOP_DP4}, {"min", SHOP_MIN}, {"max", SHOP_MAX}, {"m4x4", SHOP_M4X4}};

// A string of nothing but white space comes back empty. The casts matter because isspace is
// undefined for negative char values.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && isspace((unsigned char)s[a])) a++;
  while (b > a && isspace((unsigned char)s[b - 1])) b--;
  return s.substr(a, b - a);
}

// Position and colour letters share numbers, so .rgb equals .xyz. The -1 for any other character
// is what ParseOperand tests to reject it.
int Component(char c) {
  switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

// One operand; false when it is not a register this assembler knows.
bool ParseOperand(std::string text, bool destination, uint32_t* token) {
  text = Trim(text);
  bool negate = false;
  // Just a source can be negated; on a destination the '-' stays in the text and no register name
  // matches it.
  if (!destination && !text.empty() && text[0] == '-') {
    negate = true;
    text = Trim(text.substr(1));
  }
  std::string reg = text, suffix;
  size_t dot = text.find('.');
  if (dot != std::string::npos) {
    reg = text.substr(0, dot);
    suffix = text.substr(dot + 1);
  }
  uint32_t type;
  size_t digits;
  uint32_t limit;
  // These two names have no number: setting digits to the full length skips the number parsing
  // below and leaves index 0.
  if (strcasecmp(reg.c_str(), "oPos") == 0) {
    type = SHREG_POSITION, digits = reg.size(), limit = 1;
  } else if (strcasecmp(reg.c_str(), "oFog") == 0) {
    type = SHREG_FOG, digits = reg.size(), limit = 1;
  } else if (reg.size() > 2 && (reg[0] == 'o' || reg[0] == 'O') && (reg[1] == 'D' || reg[1] == 'd')) {
    type = SHREG_COLOUR, digits = 2, limit = 2;
  } else if (reg.size() > 2 && (reg[0] == 'o' || reg[0] == 'O') && (reg[1] == 'T' || reg[1] == 't')) {
    type = SHREG_TEXCOORD, digits = 2, limit = 8;
  } else if (reg.size() > 1 && reg[0] == 'r') {
    type = SHREG_TEMP, digits = 1, limit = 12;
  } else if (reg.size() > 1 && reg[0] == 'v') {
    type = SHREG_INPUT, digits = 1, limit = 16;
  } else if (reg.size() > 1 && reg[0] == 'c') {
    type = SHREG_CONST, digits = 1, limit = 96;
  } else {
    return false;
  }
  uint32_t index = 0;
  // At most two digits are let through, so atoi cannot overflow: c95 passes, c96 fails the limit
  // below and c100 fails here.
  if (digits < reg.size()) {
    for (size_t i = digits; i < reg.size(); i++)
      if (!isdigit((unsigned char)reg[i]) || reg.size() - digits > 2) return false;
    index = (uint32_t)atoi(reg.c_str() + digits);
  } else if (type != SHREG_POSITION && type != SHREG_FOG) {
    return false;
  }
  if (index >= limit) return false;
  if (destination && (type == SHREG_INPUT || type == SHREG_CONST)) return false;
  // This relies on the enum order, in which the output registers start at SHREG_POSITION; they can
  // be written but not read.
  if (!destination && type >= SHREG_POSITION) return false;
  uint32_t bits;
  if (destination) {
    bits = suffix.empty() ? 0xFu : 0u;
    int last = -1;
    for (char c : suffix) {
      int k = Component(c);
      // An unknown letter gives -1, which is never above last, so this test rejects it too and the
      // shift below never sees a negative count. The mask .xz becomes 1 | 4 = 5.
      if (k <= last) return false;  // components in order, each once
      bits |= 1u << k;
      last = k;
    }
  } else {
    bits = SHADER_IDENTITY_SWIZZLE;
    if (!suffix.empty()) {
      if (suffix.size() > 4) return false;
      int k = 0;
      bits = 0;
      for (int i = 0; i < 4; i++) {
        // A short swizzle is filled up with its last letter: .xy is read as x, y, y, y, which
        // packs to 0x54.
        if (i < (int)suffix.size()) k = Component(suffix[i]);  // the last one repeats
        if (k < 0) return false;
        bits |= (uint32_t)k << (2 * i);
      }
    }
  }
  *token = (uint32_t)SHADER_OPERAND_BIT | (negate ? (uint32_t)SHADER_NEGATE_BIT : 0u) | type << 24 | bits << 16 | index;
  return true;
}

bool Fail(std::string* error, int line, const char* why) {
  // The caller may pass a null error when it does not want the reason. The result is false in
  // either case, so a failure can be reported and returned in one statement.
  if (error) {
    char text[96];
    snprintf(text, sizeof text, "line %d: %s", line, why);
    *error = text;
  }
  return false;
}

bool AssembleLine(const std::string& raw, int number, bool* versionSeen, std::vector<uint32_t>* code,
                  std::string* error) {
  std::string line = raw.substr(0, raw.find(';'));
  size_t slashes = line.find("//");
  if (slashes != std::string::npos) line = line.substr(0, slashes);
  line = Trim(line);
  if (line.empty()) return true;
  if (!*versionSeen) {
    if (strcasecmp(line.c_str(), "vs.1.1") != 0) return Fail(error, number, "no vs.1.1 version line");
    *versionSeen = true;
    return true;
  }
  size_t space = 0;
  while (space < line.size() && !isspace((unsigned char)line[space])) space++;
  std::string name = line.substr(0, space);
  uint32_t opcode = 0;
  for (const OpcodeName& o : Opcodes)
    if (strcasecmp(o.name, name.c_str()) == 0) opcode = o.opcode;
  // Opcodes start at 1, so 0 is free to mean that no name matched.
  if (!opcode) return Fail(error, number, "unknown instruction");
  std::vector<std::string> operands;
  std::string rest = line.substr(space);
  size_t start = 0;
  // A missing operand list still gives one empty piece, so a bare "mov" has one operand and fails
  // the count test. Blanks around the commas are left for ParseOperand to trim.
  for (;;) {
    size_t comma = rest.find(',', start);
    operands.push_back(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  uint32_t count = ShaderOperandCount(opcode);
  if (operands.size() != count) return Fail(error, number, "wrong number of operands");
  // For mad this is 4 | 4 << 24 = 0x04000004. The token goes in before its operands are parsed, so
  // a failure below leaves half an instruction, which AssembleShaderText clears.
  code->push_back(opcode | count << 24);
  // Operand 0 is the destination and the rest are sources. The m4x4 matrix can start no later than
  // c92, since it then takes c92 to c95.
  for (uint32_t i = 0; i < count; i++) {
    uint32_t token;
    if (!ParseOperand(operands[i], i == 0, &token)) return Fail(error, number, "bad register");
    // The matrix of m4x4 is four constant registers.
    if (opcode == SHOP_M4X4 && i == 2 && (ShaderOperandType(token) != SHREG_CONST || ShaderOperandIndex(token) > 92))
      return Fail(error, number, "m4x4 needs four constant registers");
    code->push_back(token);
  }
  return true;
}

}  // namespace

int AssembleShaderText(const char* text, std::vector<uint32_t>* code, std::string* error) {
  code->clear();
  if (error) error->clear();
  if (!text) return SHADER_INVALID_TEXT;
  code->push_back(SHADER_VERSION_TOKEN);
  bool versionSeen = false;
  int number = 1;
  const char* p = text;
  // A newline at the very end does not start another line, and the last line needs none. A
  // carriage return before the newline is removed by Trim.
  while (*p) {
    const char* end = strchr(p, '\n');
    std::string line = end ? std::string(p, (size_t)(end - p)) : std::string(p);
    if (!AssembleLine(line, number, &versionSeen, code, error)) {
      code->clear();
      return SHADER_INVALID_TEXT;
    }
    number++;
    if (!end) break;
    p = end + 1;
  }
  // Text made up of blank lines and comments gets this far without an error from AssembleLine, so
  // it is refused here.
  if (!versionSeen) {
    Fail(error, number, "empty shader");
    code->clear();
    return SHADER_INVALID_TEXT;
  }
  code->push_back(SHADER_END_TOKEN);
  return SHADER_ASSEMBLED;
}

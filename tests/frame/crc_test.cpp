/*
 * Checks the table-driven CRC functions against a slow reference that works bit by bit, and the
 * TEA block cipher against known blocks and round trips. BitStep feeds one byte, BitBytes a run
 * and BitBlock a whole block with its start and end complement; fixed values guard against the
 * reference and the code sharing a mistake. The CRC tests need the table built first, which their
 * fixture does.
 */
#include "frame/crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Reference: the register as a polynomial, the message shifted through it one
// bit at a time, most significant bit first, with no table.
uint32_t BitStep(uint32_t reg, uint32_t low8) {
  for (int bit = 7; bit >= 0; --bit) {
    // Has to be read before the shift, which pushes this bit out. A lone 1 in bit 24 reaches bit
    // 31 after seven shifts, and the eighth drops it and applies the polynomial, giving
    // 0x04C11DB7, the table entry for 1.
    bool top = reg & 0x80000000u;
    reg = (reg << 1) | ((low8 >> bit) & 1u);
    if (top) reg ^= 0x04C11DB7u;
  }
  return reg;
}

uint32_t BitBytes(uint32_t reg, const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) reg = BitStep(reg, p[i]);
  return reg;
}

// The first four bytes are loaded directly, highest first and padded with zeros, then
// complemented; the rest are shifted in and the result is complemented again. Up to four bytes the
// two complements cancel out, so "abcd" gives 0x61626364 and "a" gives 0x61000000.
uint32_t BitBlock(const unsigned char* p, size_t n) {
  unsigned char first[4] = {};
  for (size_t i = 0; i < n && i < 4; ++i) first[i] = p[i];
  uint32_t reg = ~(uint32_t)(first[0] << 24 | first[1] << 16 | first[2] << 8 | first[3]);
  if (n > 4) reg = BitBytes(reg, p + 4, n - 4);
  return ~reg;
}

class CrcTest : public ::testing::Test {
 protected:
  // The CRC functions look up CrcTable, so it must be filled before any of them runs.
  void SetUp() override { BuildCrcTable(); }
};

// An exactly sized heap copy, so the sanitizer sees any read past the end.
std::unique_ptr<unsigned char[]> Exact(const std::vector<unsigned char>& bytes) {
  std::unique_ptr<unsigned char[]> p(new unsigned char[bytes.size() ? bytes.size() : 1]);
  if (!bytes.empty()) memcpy(p.get(), bytes.data(), bytes.size());
  return p;
}

TEST_F(CrcTest, TableIsTheRemainderOfEachTopByte) {
  EXPECT_EQ(CrcTable[0], 0u);
  EXPECT_EQ(CrcTable[1], 0x04C11DB7u);
  EXPECT_EQ(CrcTable[2], 0x09823B6Eu);
  EXPECT_EQ(CrcTable[255], 0xB1F740B4u);
  // Entry i is what remains after a register holding i in its top byte has been shifted by eight
  // zero bits.
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(CrcTable[i], BitStep(i << 24, 0)) << i;
}

TEST_F(CrcTest, BlockKnownValues) {
  struct Case {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"abcd", 0x61626364u},
      {"abcde", 0x7BF0FF0Eu},
      {"abcdefgh", 0x582A5423u},
      // Shorter blocks count as padded with zeros.
      {"", 0x00000000u},
      {"a", 0x61000000u},
      {"ab", 0x61620000u},
      {"abc", 0x61626300u},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes(c.text, c.text + strlen(c.text));
    auto exact = Exact(bytes);
    EXPECT_EQ(Crc32Block(exact.get(), (int)bytes.size()), c.expected) << c.text;
  }
  // A length of zero or less gives 0, and with length 0 the pointer may be null.
  EXPECT_EQ(Crc32Block(nullptr, 0), 0u);
  EXPECT_EQ(Crc32Block("abcd", -5), 0u);
}

TEST_F(CrcTest, BlocksAndRunsMatchTheBitwiseReference) {
  // The fixed seed repeats the same bytes on each run, so a failing length can be reproduced.
  std::mt19937 random(12345);
  // Takes in the lengths below four, which are padded, and every remainder a loop over larger
  // steps can leave.
  for (size_t n = 0; n < 300; ++n) {
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes) b = (unsigned char)random();
    auto exact = Exact(bytes);
    EXPECT_EQ(Crc32Block(exact.get(), (int)n), BitBlock(bytes.data(), n)) << n;
    uint32_t reg = random();
    EXPECT_EQ(CrcAddBytes(reg, exact.get(), (int)n), BitBytes(reg, bytes.data(), n)) << n;
  }
  // A large run through the eight-byte path from every alignment.
  std::vector<unsigned char> big(100000);
  for (auto& b : big) b = (unsigned char)random();
  for (int offset = 0; offset < 8; ++offset)
    EXPECT_EQ(Crc32Block(big.data() + offset, (int)big.size() - offset),
              BitBlock(big.data() + offset, big.size() - offset));
}

TEST_F(CrcTest, ValueStepsShiftInBytesLowestFirst) {
  // Starting from 0, three bytes fill just the low 24 bits. No 1 is shifted out, so the polynomial
  // never comes in and the characters stay readable.
  EXPECT_EQ(CrcAddBytes(0, "abc", 3), 0x00616263u);
  EXPECT_EQ(CrcAddBytes(0x12345678u, "abc", 0), 0x12345678u);
  EXPECT_EQ(CrcAddBytes(0x12345678u, "abc", -1), 0x12345678u);
  const uint32_t reg = 0xDEADBEEFu;
  const unsigned char shortBytes[2] = {0x34, 0x12};
  const unsigned char intBytes[4] = {0x78, 0x56, 0x34, 0x12};
  // Just the low eight bits of the argument count, so 0x1FF acts as 0xFF.
  EXPECT_EQ(CrcAddByte(reg, 0x1FF), BitStep(reg, 0xFF));
  EXPECT_EQ(CrcAddShort(reg, 0x1234), BitBytes(reg, shortBytes, 2));
  // 0x10000 - 0xEDCC = 0x1234, so the negative number has the same low 16 bits as the line above.
  EXPECT_EQ(CrcAddShort(reg, -0xEDCC), BitBytes(reg, shortBytes, 2));  // only the low 16 bits
  EXPECT_EQ(CrcAddInt(reg, 0x12345678u), BitBytes(reg, intBytes, 4));
}

TEST_F(CrcTest, StringTakesCharactersAsSigned) {
  std::string plain;
  for (int c = 1; c < 128; ++c) plain += (char)c;
  EXPECT_EQ(CrcAddString(7, plain.c_str()), CrcAddBytes(7, plain.data(), (int)plain.size()));
  EXPECT_EQ(CrcAddString(7, ""), 7u);

  const char high[] = "a\xE9z";  // 0xE9 enters sign-extended
  uint32_t reg = BitStep(0x89ABCDEFu, 'a');
  // Sign extension makes 0xE9 into 0xFFFFFFE9, whose ones cover the 24 bits that move up. Of the
  // old register only the top byte still matters, through its table remainder, hence the mask and
  // the step with a zero byte.
  reg = BitStep(reg & 0xFF000000u, 0) ^ 0xFFFFFFE9u;
  reg = BitStep(reg, 'z');
  EXPECT_EQ(CrcAddString(0x89ABCDEFu, high), reg);
  EXPECT_NE(CrcAddString(0x89ABCDEFu, high), CrcAddBytes(0x89ABCDEFu, high, 3));
}

TEST(TeaTest, KnownBlocks) {
  struct Case {
    unsigned char key[16], in[8], out[8];
  } cases[] = {
      {{}, {}, {0x0a, 0x3a, 0xea, 0x41, 0x40, 0xa9, 0xba, 0x94}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
       {0xb0, 0x88, 0x02, 0x01, 0xe6, 0xf2, 0x30, 0x08}},
  };
  for (const Case& c : cases) {
    unsigned char out[8], back[8];
    TeaEncipher(c.in, out, c.key);
    EXPECT_EQ(memcmp(out, c.out, 8), 0);
    TeaDecipher(out, back, c.key);
    EXPECT_EQ(memcmp(back, c.in, 8), 0);
  }
}

TEST(TeaTest, RoundTripInPlace) {
  std::mt19937 random(99);
  for (int i = 0; i < 200; ++i) {
    unsigned char key[16], block[8], original[8];
    for (auto& b : key) b = (unsigned char)random();
    for (auto& b : block) b = (unsigned char)random();
    memcpy(original, block, 8);
    // Input and output are the same buffer, so both functions must have read the whole block
    // before they write to it.
    TeaEncipher(block, block, key);
    EXPECT_NE(memcmp(block, original, 8), 0);
    TeaDecipher(block, block, key);
    EXPECT_EQ(memcmp(block, original, 8), 0);
  }
}

}  // namespace

// 32-bit check values over bytes and values, and the TEA block cipher.
#pragma once
#include <cstdint>

// Entry i: the remainder of i x 2^24 under 0x04C11DB7, most significant bit
// first. Zero until BuildCrcTable has run.
extern uint32_t CrcTable[256];

void BuildCrcTable();

// Each step: reg = CrcTable[reg >> 24] ^ ((reg << 8) | byte).
uint32_t CrcAddByte(uint32_t reg, int b);             // low 8 bits of b
uint32_t CrcAddShort(uint32_t reg, int v);            // low byte, then high byte
uint32_t CrcAddInt(uint32_t reg, uint32_t v);         // four bytes, lowest first
// Characters up to the terminating zero, taken as signed: a code of 128 or
// more enters the register sign-extended.
uint32_t CrcAddString(uint32_t reg, const char* text);
// n bytes as 0..255; n of 0 or less leaves the register unchanged.
uint32_t CrcAddBytes(uint32_t reg, const void* buffer, int n);
// Check value of a whole block: the first four bytes (big-endian, inverted)
// start the register, the rest are shifted in, the result is inverted. A block
// shorter than four bytes counts as padded with zeros to four.
uint32_t Crc32Block(const void* buffer, int n);

// One 8-byte block (two little-endian words) under a 16-byte key (four
// little-endian words); out may be the same block as in.
void TeaEncipher(const void* in, void* out, const void* key);
void TeaDecipher(const void* in, void* out, const void* key);

/*
 * Computes 32-bit check values and runs the TEA block cipher; the two parts share no state. The
 * CrcAdd functions pass a register through Step one byte at a time, while AddRun takes eight bytes
 * at once through CrcSlices with the same result. BuildCrcTable has to run before any check value
 * is computed, because zero tables give wrong values without any error. The cipher needs no table.
 */
#include "frame/crc.h"

uint32_t CrcTable[256];

// Slice k, entry i: i x 2^(32 + 8k) reduced, that is entry i of CrcTable with
// k zero bytes shifted in after it. Slice 0 is CrcTable itself. With them
// eight bytes go through the register with eight independent lookups.
static uint32_t CrcSlices[8][256];

static const uint32_t kCrcPolynomial = 0x04C11DB7u;

void BuildCrcTable() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    // Entry 1 starts as 0x01000000, reaches 0x80000000 after seven shifts, and the eighth drops
    // that bit and leaves 0x04C11DB7.
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kCrcPolynomial : r << 1;
    CrcTable[i] = r;
  }
  for (int i = 0; i < 256; ++i) CrcSlices[0][i] = CrcTable[i];
  for (int k = 1; k < 8; ++k)
    for (int i = 0; i < 256; ++i) {
      uint32_t t = CrcSlices[k - 1][i];
      // Shifts one more zero byte in, as Step does with low 0, so CrcTable must be complete by
      // now.
      CrcSlices[k][i] = CrcTable[t >> 24] ^ (t << 8);
    }
}

// The new byte enters at the low end and selects a table entry only four steps later. low is not
// masked here; callers do that where they want 8 bits.
static inline uint32_t Step(uint32_t reg, uint32_t low) { return CrcTable[reg >> 24] ^ ((reg << 8) | low); }

uint32_t CrcAddByte(uint32_t reg, int b) { return Step(reg, (uint32_t)b & 0xffu); }

uint32_t CrcAddShort(uint32_t reg, int v) {
  reg = Step(reg, (uint32_t)v & 0xffu);
  return Step(reg, ((uint32_t)v >> 8) & 0xffu);
}

uint32_t CrcAddInt(uint32_t reg, uint32_t v) {
  for (int i = 0; i < 4; ++i) reg = Step(reg, (v >> (8 * i)) & 0xffu);
  return reg;
}

uint32_t CrcAddString(uint32_t reg, const char* text) {
  if (!text) return reg;
  // A character 0xE9 becomes 0xFFFFFFE9 and overrides every bit of reg << 8. Masking it to 8 bits
  // would change the result for such text.
  for (const signed char* c = (const signed char*)text; *c; ++c) reg = Step(reg, (uint32_t)(int32_t)*c);
  return reg;
}

static inline uint32_t BigEndian(const unsigned char* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static uint32_t AddRun(uint32_t reg, const unsigned char* p, long n) {
  while (n >= 8) {
    // A byte's slice number is the count of steps left after it has served as table index: 7 for
    // the top register byte, 0 for p[3]. The last four bytes have not become an index yet, so they
    // are xored in as they are.
    reg = CrcSlices[7][reg >> 24] ^ CrcSlices[6][(reg >> 16) & 0xff] ^ CrcSlices[5][(reg >> 8) & 0xff] ^
          CrcSlices[4][reg & 0xff] ^ CrcSlices[3][p[0]] ^ CrcSlices[2][p[1]] ^ CrcSlices[1][p[2]] ^
          CrcSlices[0][p[3]] ^ BigEndian(p + 4);
    p += 8;
    n -= 8;
  }
  while (n-- > 0) reg = Step(reg, *p++);
  return reg;
}

uint32_t CrcAddBytes(uint32_t reg, const void* buffer, int n) {
  if (n <= 0 || !buffer) return reg;
  return AddRun(reg, (const unsigned char*)buffer, n);
}

uint32_t Crc32Block(const void* buffer, int n) {
  if (n <= 0 || !buffer) n = 0;
  const unsigned char* p = (const unsigned char*)buffer;
  unsigned char first[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && i < n; ++i) first[i] = p[i];
  // Up to four bytes no table step follows and the two inversions cancel: the bytes 1, 2 give
  // 0x01020000, and an empty or null block gives 0.
  uint32_t reg = ~BigEndian(first);
  if (n > 4) reg = AddRun(reg, p + 4, n - 4);
  return ~reg;
}

static inline uint32_t LittleEndian(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static inline void StoreLittleEndian(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

static const uint32_t kTeaDelta = 0x9E3779B9u;

// Both words of a block and the four key words, all read before anything is
// written so that out may be in.
struct TeaWords {
  uint32_t Y, Z, K[4];
  TeaWords(const void* in, const void* key) {
    const unsigned char* src = (const unsigned char*)in;
    const unsigned char* k = (const unsigned char*)key;
    Y = LittleEndian(src);
    Z = LittleEndian(src + 4);
    for (int i = 0; i < 4; ++i) K[i] = LittleEndian(k + 4 * i);
  }
};

static void StoreBlock(void* out, uint32_t y, uint32_t z) {
  StoreLittleEndian((unsigned char*)out, y);
  StoreLittleEndian((unsigned char*)out + 4, z);
}

void TeaEncipher(const void* in, void* out, const void* key) {
  TeaWords w(in, key);
  uint32_t y = w.Y, z = w.Z;
  const uint32_t k0 = w.K[0], k1 = w.K[1], k2 = w.K[2], k3 = w.K[3];
  uint32_t sum = 0;
  for (int round = 0; round < 32; ++round) {
    sum += kTeaDelta;
    // z is mixed with the y just changed, so these two lines cannot be swapped.
    y += ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
    z += ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
  }
  StoreBlock(out, y, z);
}

void TeaDecipher(const void* in, void* out, const void* key) {
  TeaWords w(in, key);
  uint32_t y = w.Y, z = w.Z;
  const uint32_t k0 = w.K[0], k1 = w.K[1], k2 = w.K[2], k3 = w.K[3];
  // Wraps to 0xC6EF3720, the sum enciphering ends with. The rounds then run backwards: z before y,
  // and sum lowered after its use.
  uint32_t sum = kTeaDelta * 32u;
  for (int round = 0; round < 32; ++round) {
    z -= ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
    y -= ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
    sum -= kTeaDelta;
  }
  StoreBlock(out, y, z);
}

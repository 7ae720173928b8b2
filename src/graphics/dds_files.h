// DDS picture files: the header fields the program uses, and levels of
// compressed (DXT1, DXT3, DXT5) or uncompressed 16-, 24- and 32-bit data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct DdsHeaderFields {
  uint32_t magic, headerSize, flags, height, width;
};
// The first five words of a file (magic, header size, flags, height, width),
// little-endian; false when fewer than 20 bytes.
bool ReadDdsHeaderFields(const uint8_t* bytes, size_t size, DdsHeaderFields* out);

struct DdsImage {
  uint32_t width, height;
  uint32_t format;  // FMT_DXT1, FMT_DXT3, FMT_DXT5, or FMT_A8R8G8B8 for decoded uncompressed data
  bool cube;
  // Levels from the top, each as stored for a compressed format, else as
  // 32-bit pixels (bytes red, green, blue, alpha). Only whole levels present
  // in the file are listed. A cube lists its six faces one after the other
  // (+X, -X, +Y, -Y, +Z, -Z), each with levelsPerFace levels.
  std::vector<std::vector<uint8_t>> levels;
  uint32_t levelsPerFace;
};
// 0 on success; -1 for anything that is not a readable DDS file. A cube file
// must be square, hold all six faces, and every face must be whole.
int ParseDdsImage(const uint8_t* bytes, size_t size, DdsImage* out);

// A DDS file of DXT levels (the first width x height, each next one halved).
std::vector<uint8_t> BuildDdsFile(uint32_t format, uint32_t width, uint32_t height,
                                  const std::vector<std::vector<uint8_t>>& levels);

// A cube DDS file: faces (+X, -X, +Y, -Y, +Z, -Z) of levelsPerFace levels
// each, face after face, stored as given (DXT blocks, or 32-bit pixels with
// bytes blue, green, red, alpha for FMT_A8R8G8B8).
std::vector<uint8_t> BuildCubeDdsFile(uint32_t format, uint32_t edge, uint32_t levelsPerFace,
                                      const std::vector<std::vector<uint8_t>>& faceLevels);

// Bytes of one level of a compressed format.
size_t DxtLevelSize(uint32_t format, uint32_t width, uint32_t height);
int SquishFlags(uint32_t format);

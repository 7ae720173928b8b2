/*
 * Reads DDS pictures out of memory and builds new ones, working on byte buffers with no file
 * access of its own. Parsing checks the 128-byte header first, then walks the data face by face
 * and level by level, copying compressed blocks as they are and widening plain pixels to four
 * bytes. Both builders fill a zeroed header through one shared routine and append the levels after
 * it. Nothing is kept between calls.
 */
#include "graphics/dds_files.h"

#include <squish.h>

#include <algorithm>
#include <cstring>

#include "platform/gpu_types.h"

namespace {
const uint32_t DdsMagic = 0x20534444;  // "DDS "
enum : uint32_t {
  DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PIXELFORMAT = 0x1000, DDSD_MIPMAPCOUNT = 0x20000,
  DDSD_LINEARSIZE = 0x80000,
  DDPF_ALPHAPIXELS = 0x1, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
  DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000,
  DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00,
};
const size_t HeaderBytes = 128;  // magic and the 124-byte header

uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
void PutWord(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

// Value of a masked channel scaled to 0..255.
uint8_t Channel(uint32_t pixel, uint32_t mask, uint8_t missing) {
  // An absent mask must return here, since the search below needs a set bit to stop at.
  if (!mask) return missing;
  int shift = 0;
  while (!(mask & (1u << shift))) shift++;
  // With mask 0xF800 the shift is 11 and top is 31, so a stored 16 gives 16 * 255 / 31 = 131 and a
  // full 31 gives exactly 255.
  uint64_t top = mask >> shift;
  return (uint8_t)((uint64_t)((pixel & mask) >> shift) * 255u / top);
}
// Levels of a full chain down to 1 x 1 from a square of this edge.
uint32_t LevelsOf(uint32_t edge) {
  uint32_t n = 1;
  while (edge > 1) {
    edge /= 2;
    n++;
  }
  return n;
}

// The caller passes 128 zeroed bytes; fields not written here, such as the second caps word, rely
// on that.
void PutHeader(uint8_t* b, uint32_t format, uint32_t width, uint32_t height, uint32_t levelCount) {
  PutWord(b, DdsMagic);
  PutWord(b + 4, 124);
  bool dxt = format != FMT_A8R8G8B8;
  uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | (dxt ? (uint32_t)DDSD_LINEARSIZE : 0u);
  if (levelCount > 1) flags |= DDSD_MIPMAPCOUNT;
  PutWord(b + 8, flags);
  PutWord(b + 12, height);
  PutWord(b + 16, width);
  PutWord(b + 20, dxt ? (uint32_t)DxtLevelSize(format, width, height) : width * 4);
  PutWord(b + 28, levelCount);
  PutWord(b + 76, 32);
  if (dxt) {
    PutWord(b + 80, DDPF_FOURCC);
    PutWord(b + 84, format);
  } else {
    PutWord(b + 80, DDPF_RGB | DDPF_ALPHAPIXELS);
    PutWord(b + 88, 32);
    // These masks put blue in the lowest byte, whereas ParseDdsImage returns red first, so its
    // decoded pixels need red and blue swapped before a builder can store them.
    PutWord(b + 92, 0x00FF0000);
    PutWord(b + 96, 0x0000FF00);
    PutWord(b + 100, 0x000000FF);
    PutWord(b + 104, 0xFF000000);
  }
  PutWord(b + 108, DDSCAPS_TEXTURE | (levelCount > 1 ? DDSCAPS_COMPLEX | DDSCAPS_MIPMAP : 0));
}
}  // namespace

size_t DxtLevelSize(uint32_t format, uint32_t width, uint32_t height) {
  // Blocks cover 4 x 4 pixels and partial ones count whole: 10 x 6 takes 3 * 2 = 6 blocks, 48
  // bytes in DXT1 or 96 otherwise, and a 1 x 1 level still takes one block.
  return (size_t)((width + 3) / 4) * ((height + 3) / 4) * (format == FMT_DXT1 ? 8 : 16);
}

int SquishFlags(uint32_t format) {
  return format == FMT_DXT1 ? squish::kDxt1 : format == FMT_DXT3 ? squish::kDxt3 : squish::kDxt5;
}

bool ReadDdsHeaderFields(const uint8_t* b, size_t size, DdsHeaderFields* out) {
  if (size < 20) return false;
  out->magic = Word(b);
  out->headerSize = Word(b + 4);
  out->flags = Word(b + 8);
  out->height = Word(b + 12);
  out->width = Word(b + 16);
  return true;
}

// On failure levels is left empty, but other fields of out may already be written.
int ParseDdsImage(const uint8_t* b, size_t size, DdsImage* out) {
  out->levels.clear();
  if (size < HeaderBytes || Word(b) != DdsMagic || Word(b + 4) != 124 || Word(b + 76) != 32) return -1;
  uint32_t height = Word(b + 12), width = Word(b + 16), mips = Word(b + 28);
  uint32_t pfFlags = Word(b + 80), fourCC = Word(b + 84), bits = Word(b + 88);
  uint32_t masks[4] = {Word(b + 92), Word(b + 96), Word(b + 100), Word(b + 104)};
  uint32_t caps2 = Word(b + 112);
  if (width == 0 || height == 0 || width > 4096 || height > 4096) return -1;
  // The count is believed only when its flag is set; 13 levels is the full chain from 4096, the
  // largest edge accepted.
  if (mips == 0 || !(Word(b + 8) & DDSD_MIPMAPCOUNT)) mips = 1;
  if (mips > 13) mips = 13;
  out->width = width;
  out->height = height;
  out->cube = (caps2 & DDSCAPS2_CUBEMAP) != 0;
  int bytesPerPixel = 0;
  if (pfFlags & DDPF_FOURCC) {
    if (fourCC != FMT_DXT1 && fourCC != FMT_DXT3 && fourCC != FMT_DXT5) return -1;
    out->format = fourCC;
  } else if ((pfFlags & DDPF_RGB) && (bits == 16 || bits == 24 || bits == 32)) {
    out->format = FMT_A8R8G8B8;
    bytesPerPixel = (int)bits / 8;
    // Without the alpha flag the mask is dropped, so Channel yields 255, opaque.
    if (!(pfFlags & DDPF_ALPHAPIXELS)) masks[3] = 0;
  } else {
    return -1;
  }
  if (out->cube && (width != height || (caps2 & DDSCAPS2_CUBEMAP_ALLFACES) != DDSCAPS2_CUBEMAP_ALLFACES)) return -1;
  // A cube map's faces follow one another, each with its levels.
  size_t offset = HeaderBytes;
  const uint32_t faces = out->cube ? 6 : 1;
  out->levelsPerFace = 0;
  for (uint32_t face = 0; face < faces; face++) {
    uint32_t w = width, h = height, kept = 0;
    for (uint32_t level = 0; level < mips; level++) {
      size_t bytes = bytesPerPixel ? (size_t)w * h * bytesPerPixel : DxtLevelSize(out->format, w, h);
      // The subtraction cannot wrap: offset starts at 128, which size is known to reach, and grows
      // only by amounts that fit.
      if (bytes > size - offset) break;  // a truncated file keeps its whole levels
      const uint8_t* src = b + offset;
      if (bytesPerPixel) {
        std::vector<uint8_t> rgba((size_t)w * h * 4);
        for (size_t i = 0; i < (size_t)w * h; i++) {
          uint32_t v = 0;
          for (int k = 0; k < bytesPerPixel; k++) v |= (uint32_t)src[i * bytesPerPixel + k] << (8 * k);
          rgba[i * 4] = Channel(v, masks[0], 0);
          rgba[i * 4 + 1] = Channel(v, masks[1], 0);
          rgba[i * 4 + 2] = Channel(v, masks[2], 0);
          rgba[i * 4 + 3] = Channel(v, masks[3], 255);
        }
        out->levels.push_back(std::move(rgba));
      } else {
        out->levels.emplace_back(src, src + bytes);
      }
      offset += bytes;
      kept++;
      if (w == 1 && h == 1) break;
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    // The first face sets the count the others must match. A 256-edge cube claiming 12 levels must
    // hold 9 per face, while a flat picture needs only one whole level.
    if (face == 0) out->levelsPerFace = kept;
    // Every face of a cube must be there whole: a later face would be read from the wrong place.
    if (kept == 0 || kept != out->levelsPerFace || (faces > 1 && kept != std::min<uint32_t>(mips, LevelsOf(width)))) {
      out->levels.clear();
      return -1;
    }
  }
  return 0;
}

std::vector<uint8_t> BuildDdsFile(uint32_t format, uint32_t width, uint32_t height,
                                  const std::vector<std::vector<uint8_t>>& levels) {
  std::vector<uint8_t> file(HeaderBytes, 0);
  PutHeader(file.data(), format, width, height, (uint32_t)levels.size());
  for (const std::vector<uint8_t>& level : levels) file.insert(file.end(), level.begin(), level.end());
  return file;
}

std::vector<uint8_t> BuildCubeDdsFile(uint32_t format, uint32_t edge, uint32_t levelsPerFace,
                                      const std::vector<std::vector<uint8_t>>& faceLevels) {
  std::vector<uint8_t> file(HeaderBytes, 0);
  // Used up before the levels are appended, as growing the vector may move its storage and leave b
  // dangling.
  uint8_t* b = file.data();
  PutHeader(b, format, edge, edge, levelsPerFace);
  // Replaces the caps PutHeader wrote, because a cube is marked complex even with a single level
  // per face.
  PutWord(b + 108, DDSCAPS_TEXTURE | DDSCAPS_COMPLEX | (levelsPerFace > 1 ? (uint32_t)DDSCAPS_MIPMAP : 0u));
  PutWord(b + 112, DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES);
  for (const std::vector<uint8_t>& level : faceLevels) file.insert(file.end(), level.begin(), level.end());
  return file;
}

/*
 * Turns headerless picture files, or an image already in memory, into 32-bit pixels and packs such
 * pixels into texture formats. LoadRawImage takes the alpha kind from the end of the name, joins
 * the colour and alpha files, averages the colour and then shrinks the image inside its own
 * buffer. As the files state no size, the side follows from the byte count.
 */
#include "graphics/raw_images.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/debug_log.h"
#include "platform/files.h"
#include "platform/gpu_types.h"

PreloadedImageRecord PreloadedImage{nullptr, 0};

namespace {
struct SuffixRow {
  const char* suffix;
  int alphaKind, alphaTest;
};
// Each suffix has five letters; the comparison and the building of the colour path both count on
// that.
const SuffixRow Suffixes[] = {{"ATEST", 1, 1}, {"ALP15", 1, 0}, {"ALPHA", 4, 0}, {"ALP24", 8, 0}};

// The side of a square power-of-two image of this many bytes per pixel, or 0.
int SideOf(size_t bytes, int perPixel) {
  // 196608 bytes at 3 per pixel give 256, as 256 * 256 * 3 is 196608. An empty file matches no
  // side and gives 0.
  for (int side = 1; side <= 4096; side *= 2)
    if ((size_t)side * side * perPixel == bytes) return side;
  return 0;
}
}  // namespace

// Case is ignored, and an ending other than ".raw" counts as part of the name. "signALPHA.raw"
// gives alpha kind 4 and suffixStart 4; a name under five letters is plain.
RawNameKind ClassifyRawName(const char* path) {
  RawNameKind k{0, 0, -1};
  const char* dot = strrchr(path, '.');
  size_t end = dot && strcasecmp(dot, ".raw") == 0 ? (size_t)(dot - path) : strlen(path);
  if (end < 5) return k;
  for (const SuffixRow& s : Suffixes)
    if (strncasecmp(path + end - 5, s.suffix, 5) == 0) {
      k.alphaKind = s.alphaKind;
      k.alphaTest = s.alphaTest;
      k.suffixStart = (int)(end - 5);
    }
  return k;
}

int RawTextureFormat(int alphaKind) {
  switch (alphaKind) {
    case 1: return FMT_A1R5G5B5;
    case 4: return FMT_A4R4G4B4;
    case 8: return FMT_A8R8G8B8;
    default: return FMT_R5G6B5;
  }
}

// DXT3 stores four bits of alpha per pixel; DXT1 has room for one-bit alpha at most, which is
// enough for kinds 0 and 1.
int CompressedTextureFormat(int alphaKind) { return alphaKind >= 4 ? FMT_DXT3 : FMT_DXT1; }

int LoadRawImage(uint8_t** pixels, const char* path, int* side, int* alphaKind, int* alphaTest, int* alp24,
                 int maxSide, int halve, uint8_t* averageColour) {
  *pixels = nullptr;
  *side = 0;
  RawNameKind kind = ClassifyRawName(path);
  *alphaKind = kind.alphaKind;
  *alphaTest = kind.alphaTest;
  *alp24 = kind.alphaKind == 8;
  int n = 0;
  uint8_t* image = nullptr;
  // An image in memory replaces both files, but the name still decides the alpha kind and so the
  // weighting below.
  if (PreloadedImage.pixels) {
    n = PreloadedImage.side;
    if (n <= 0 || n > 4096) return -1;
    image = (uint8_t*)malloc((size_t)n * n * 4);
    if (!image) return -1;
    memcpy(image, PreloadedImage.pixels, (size_t)n * n * 4);
  } else {
    std::vector<uint8_t> colour, alpha;
    bool hasColour, hasAlpha = false;
    // A suffixed path names the alpha file, which must exist. Cutting the suffix out gives the
    // colour file: "signALPHA.raw" goes with "sign.raw". If that one is missing, the alpha file
    // sets the side and the colour is white.
    if (kind.suffixStart >= 0) {
      if (!ReadWholeFile(path, &alpha)) return -1;
      hasAlpha = true;
      std::string colourPath(path, (size_t)kind.suffixStart);
      colourPath += path + kind.suffixStart + 5;
      hasColour = ReadWholeFile(colourPath.c_str(), &colour);
    } else {
      if (!ReadWholeFile(path, &colour)) return -1;
      hasColour = true;
    }
    n = hasColour ? SideOf(colour.size(), 3) : SideOf(alpha.size(), 1);
    if (n == 0) return -1;
    // An alpha file of another size than its colour file belongs to another picture.
    if (hasColour && hasAlpha && alpha.size() != (size_t)n * n) {
      WriteDebugLogF("alpha file size does not match : %.200s", path);
      return -1;
    }
    image = (uint8_t*)malloc((size_t)n * n * 4);
    if (!image) return -1;
    for (size_t i = 0; i < (size_t)n * n; i++) {
      uint8_t* p = image + i * 4;
      if (hasColour) {
        memcpy(p, &colour[i * 3], 3);
      } else {
        p[0] = p[1] = p[2] = 255;
      }
      p[3] = hasAlpha ? alpha[i] : 0;
    }
  }
  uint64_t sum[3] = {0, 0, 0};
  for (size_t i = 0; i < (size_t)n * n; i++)
    for (int c = 0; c < 3; c++) sum[c] += image[i * 4 + c];
  // The average covers the full-size image, before any halving, and ignores alpha.
  if (averageColour) {
    for (int c = 0; c < 3; c++) averageColour[c] = (uint8_t)(sum[c] / ((uint64_t)n * n));
    averageColour[3] = 0;
  }
  // Plain pictures loaded from files have alpha 0 throughout, so their colours are averaged
  // without weights.
  int weighted = kind.alphaKind != 0;
  // The requested halving happens once and spares sides of 16 or less; then the limit applies.
  // With halve and maxSide 128, a side of 512 goes to 256, then 128. A maxSide of 0 means no
  // limit.
  if (halve && n > 16) n = HalveImage(image, n, weighted);
  while (maxSide > 0 && n > maxSide) n = HalveImage(image, n, weighted);
  *pixels = image;
  *side = n;
  return 0;
}

void FreeRawImage(uint8_t* pixels) { free(pixels); }

// An empty file succeeds with an empty vector. After a failed read the vector may already be
// resized, so its contents count only when the result is true.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
  FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  bool ok = fseek(f, 0, SEEK_END) == 0;
  long size = ok ? ftell(f) : -1;
  ok = ok && size >= 0 && fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out->resize((size_t)size);
    ok = size == 0 || fread(out->data(), 1, (size_t)size, f) == (size_t)size;
  }
  fclose(f);
  return ok;
}


// An odd last row or column is dropped: width 5 becomes 2. A side of 1 stays 1 and its single row
// or column is sampled twice.
void HalvePixels(uint8_t* p, int* width, int* height, int weighted) {
  int w = *width, h = *height;
  int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
  for (int y = 0; y < nh; y++)
    for (int x = 0; x < nw; x++) {
      const uint8_t* q[4];
      int x0 = w > 1 ? 2 * x : 0, x1 = w > 1 ? 2 * x + 1 : 0;
      int y0 = h > 1 ? 2 * y : 0, y1 = h > 1 ? 2 * y + 1 : 0;
      q[0] = p + ((size_t)y0 * w + x0) * 4;
      q[1] = p + ((size_t)y0 * w + x1) * 4;
      q[2] = p + ((size_t)y1 * w + x0) * 4;
      q[3] = p + ((size_t)y1 * w + x1) * 4;
      unsigned alphaSum = q[0][3] + q[1][3] + q[2][3] + q[3][3];
      uint8_t out[4];
      for (int c = 0; c < 3; c++) {
        // Weighting keeps the colour of transparent pixels from bleeding in: red 200 at alpha 255
        // beside three clear black pixels stays 200, where a plain mean gives 50. With no alpha at
        // all the plain mean also avoids dividing by zero.
        if (weighted && alphaSum) {
          unsigned s = 0;
          for (int i = 0; i < 4; i++) s += q[i][c] * q[i][3];
          out[c] = (uint8_t)(s / alphaSum);
        } else {
          out[c] = (uint8_t)((q[0][c] + q[1][c] + q[2][c] + q[3][c]) / 4);
        }
      }
      out[3] = (uint8_t)(alphaSum / 4);
      // The output pixel lies at or before every pixel still to be read.
      memcpy(p + ((size_t)y * nw + x) * 4, out, 4);
    }
  *width = nw;
  *height = nh;
}

int HalveImage(uint8_t* pixels, int side, int weighted) {
  int w = side, h = side;
  HalvePixels(pixels, &w, &h, weighted);
  return w;
}

// Low bits are cut off, not rounded. memcpy lets the output start at any address.
void ConvertPixelRow(const uint8_t* p, int count, int format, uint8_t* out) {
  for (int x = 0; x < count; x++, p += 4) {
    uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
    switch (format) {
      case FMT_A8R8G8B8:
      case FMT_X8R8G8B8: {
        uint32_t v = a << 24 | r << 16 | g << 8 | b;
        memcpy(out + x * 4, &v, 4);
        break;
      }
      case FMT_A1R5G5B5:
      case FMT_X1R5G5B5: {
        // The alpha bit is set from 128 upwards.
        uint16_t v = (uint16_t)((a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        memcpy(out + x * 2, &v, 2);
        break;
      }
      case FMT_A4R4G4B4: {
        uint16_t v = (uint16_t)((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
        memcpy(out + x * 2, &v, 2);
        break;
      }
      default: {  // R5G6B5
        // Red 255, green 128, blue 0 pack to 31, 32 and 0, which is 0xFC00.
        uint16_t v = (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        memcpy(out + x * 2, &v, 2);
        break;
      }
    }
  }
}

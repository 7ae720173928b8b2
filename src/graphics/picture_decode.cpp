#include "graphics/picture_decode.h"

#include <cstdlib>

#include "platform/jpeg_decode.h"

// BMP pictures go through stb_image, built here and private to this file,
// with its internal consistency asserts turned off: a picture that fails to
// load is only reported. JPEG pictures go through the platform's decoder.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_ASSERT(x) ((void)0)
#define STBI_MALLOC(n) malloc(n)
#define STBI_REALLOC(p, n) realloc(p, n)
#define STBI_FREE(p) free(p)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

static constexpr int MaxPictureSide = 16384;

uint8_t* DecodePicture(const uint8_t* bytes, size_t size, int* width, int* height) {
  if (!bytes) return nullptr;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return DecodeJpeg(bytes, size, MaxPictureSide, width, height);
  int w = 0, h = 0, channels = 0;
  if (size < 2 || bytes[0] != 'B' || bytes[1] != 'M' || size > 0x7FFFFFFF ||
      !stbi_info_from_memory(bytes, (int)size, &w, &h, &channels) || w <= 0 || h <= 0 || w > MaxPictureSide ||
      h > MaxPictureSide)
    return nullptr;
  // The BMP files read here hold their rows uncompressed, at least one bit a
  // pixel: a file too short for the size it states is damaged (and a few
  // bytes may not ask for gigabytes of pixels).
  if ((uint64_t)((w + 31) / 32) * 4 * (uint64_t)h > size) return nullptr;
  uint8_t* pixels = stbi_load_from_memory(bytes, (int)size, &w, &h, &channels, 4);
  if (!pixels) return nullptr;
  *width = w;
  *height = h;
  return pixels;
}

// Both decoders allocate with malloc.
void FreePicture(uint8_t* pixels) { free(pixels); }

#include "graphics/picture_decode.h"

// The decoder is built here, private to this file, with its internal
// consistency asserts turned off: the packaged library aborts the whole
// program on some damaged JPEG files, where a picture that fails to load
// should only be reported.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_ASSERT(x) ((void)0)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

// The image library reads many formats; the program's pictures are JPEG and BMP only.
static bool IsJpegOrBmp(const uint8_t* b, size_t size) {
  return (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) || (size >= 2 && b[0] == 'B' && b[1] == 'M');
}

// Every Huffman table of a JPEG file holds at most 256 codes and fits its
// segment. The decoder builds its tables without that check and writes past
// them on a damaged file, and it finds markers wherever they stand, so every
// table marker in the file is checked and a file with a bad one is refused.
static bool JpegTablesSound(const uint8_t* b, size_t size) {
  for (size_t at = 0; at + 1 < size; ++at) {
    if (b[at] != 0xFF || b[at + 1] != 0xC4) continue;
    if (at + 4 > size) return false;
    const size_t length = (size_t)b[at + 2] << 8 | b[at + 3];
    const size_t end = at + 2 + length;
    if (length < 2 || end > size) return false;
    for (size_t t = at + 4; t < end;) {
      if (t + 17 > end) return false;
      size_t codes = 0;
      for (int i = 1; i <= 16; ++i) codes += b[t + i];
      if (codes > 256 || t + 17 + codes > end) return false;
      t += 17 + codes;
    }
  }
  return true;
}

uint8_t* DecodePicture(const uint8_t* bytes, size_t size, int* width, int* height) {
  int w = 0, h = 0, channels = 0;
  if (!IsJpegOrBmp(bytes, size) || size > 0x7FFFFFFF || (bytes[0] == 0xFF && !JpegTablesSound(bytes, size)) ||
      !stbi_info_from_memory(bytes, (int)size, &w, &h, &channels) || w <= 0 || h <= 0 || w > 16384 || h > 16384)
    return nullptr;
  uint8_t* pixels = stbi_load_from_memory(bytes, (int)size, &w, &h, &channels, 4);
  if (!pixels) return nullptr;
  *width = w;
  *height = h;
  return pixels;
}

void FreePicture(uint8_t* pixels) { stbi_image_free(pixels); }

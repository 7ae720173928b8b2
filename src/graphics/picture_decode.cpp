#include "graphics/picture_decode.h"

#include <stb/stb_image.h>

// The image library reads many formats; the program's pictures are JPEG and BMP only.
static bool IsJpegOrBmp(const uint8_t* b, size_t size) {
  return (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) || (size >= 2 && b[0] == 'B' && b[1] == 'M');
}

uint8_t* DecodePicture(const uint8_t* bytes, size_t size, int* width, int* height) {
  int w = 0, h = 0, channels = 0;
  if (!IsJpegOrBmp(bytes, size) || size > 0x7FFFFFFF ||
      !stbi_info_from_memory(bytes, (int)size, &w, &h, &channels) || w <= 0 || h <= 0 || w > 16384 || h > 16384)
    return nullptr;
  uint8_t* pixels = stbi_load_from_memory(bytes, (int)size, &w, &h, &channels, 4);
  if (!pixels) return nullptr;
  *width = w;
  *height = h;
  return pixels;
}

void FreePicture(uint8_t* pixels) { stbi_image_free(pixels); }

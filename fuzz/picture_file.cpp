// Feeds arbitrary bytes to the JPEG and BMP picture reader and halves what it
// gives down to one pixel, as a mip chain is made.
#include <cstdint>
#include <cstring>

#include "graphics/picture_decode.h"
#include "graphics/raw_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  uint8_t* pixels = DecodePicture(data, size, &w, &h);
  if (!pixels) return 0;
  if ((size_t)w * h <= 1 << 20)
    while (w > 1 || h > 1) HalvePixels(pixels, &w, &h, data[0] & 1);
  FreePicture(pixels);
  return 0;
}

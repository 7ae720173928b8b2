// Feeds arbitrary bytes to the DDS reader (the cache files and DDS pictures)
// and decodes every level it accepts.
#include <cstdint>
#include <vector>

#include "graphics/dds_files.h"
#include "graphics/texture_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DdsHeaderFields fields;
  ReadDdsHeaderFields(data, size, &fields);
  DdsImage image;
  if (ParseDdsImage(data, size, &image) != 0) return 0;
  uint32_t w = image.width, h = image.height;
  std::vector<uint8_t> pixels;
  for (const std::vector<uint8_t>& level : image.levels) {
    if (IsDxtFormat(image.format)) {
      if (level.size() != DxtLevelSize(image.format, w, h)) __builtin_trap();
      if ((size_t)w * h <= 1 << 20) DecompressLevel(level.data(), (int)w, (int)h, image.format, &pixels);
    } else if (level.size() != (size_t)w * h * 4) {
      __builtin_trap();
    }
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return 0;
}

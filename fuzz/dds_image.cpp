// Feeds arbitrary bytes to the DDS reader (the cache files and DDS pictures)
// and decodes every level it accepts, of every face of a cube.
#include <cstdint>
#include <vector>

#include "graphics/dds_files.h"
#include "graphics/texture_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DdsHeaderFields fields;
  ReadDdsHeaderFields(data, size, &fields);
  DdsImage image;
  if (ParseDdsImage(data, size, &image) != 0) return 0;
  // A cube lists its six faces one after the other, each from the top level.
  if (image.levelsPerFace == 0 || image.levels.size() != (image.cube ? 6u : 1u) * image.levelsPerFace)
    __builtin_trap();
  uint32_t w = image.width, h = image.height;
  std::vector<uint8_t> pixels;
  for (size_t i = 0; i < image.levels.size(); i++) {
    if (i % image.levelsPerFace == 0) w = image.width, h = image.height;
    const std::vector<uint8_t>& level = image.levels[i];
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

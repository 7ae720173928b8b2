/*
 * Makes managed device textures with their mip levels, from 32-bit pixels or from stored DXT
 * blocks, using squish to convert between the two. MakeTextureFromPixels derives each lower level
 * by halving the one above. MakeTextureFromDxtLevels uploads the stored levels unchanged and makes
 * only those that the file lacks.
 */
#include "graphics/texture_images.h"

#include <squish.h>

#include <cstring>

#include "graphics/d3d_device.h"
#include "graphics/dds_files.h"
#include "graphics/raw_images.h"

void CompressPixels(const uint8_t* rgba, int width, int height, uint32_t format, std::vector<uint8_t>* out) {
  out->assign(DxtLevelSize(format, width, height), 0);
  squish::CompressImage(rgba, width, height, out->data(), SquishFlags(format));
}

void DecompressLevel(const uint8_t* blocks, int width, int height, uint32_t format, std::vector<uint8_t>* out) {
  out->assign((size_t)width * height * 4, 0);
  squish::DecompressImage(out->data(), width, height, blocks, SquishFlags(format));
}

// Releases until the count reaches 0, dropping references held elsewhere too, so no other pointer
// to the texture may be used afterwards.
void ReleaseDeviceTexture(GpuTexture* texture) {
  if (!texture) return;
  while (texture->Release()) {
  }
}

// Counts halvings until both sides are 1, a side that gets there first staying at 1: 256 by 64 has
// nine levels.
static int LevelsOfChain(int width, int height) {
  int n = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    n++;
  }
  return n;
}

static void WriteLevel(GpuTexture* t, uint32_t level, const uint8_t* data, size_t bytes) {
  GpuLockedRect r;
  if (t->LockRect(level, &r, nullptr, 0) != GPU_OK) return;
  // The smaller of the two sizes is copied, so neither the source nor the level is overrun.
  memcpy(r.pBits, data, bytes < t->pixels[level].size() ? bytes : t->pixels[level].size());
  t->UnlockRect(level);
}

// Overwrites the caller's pixels when there is more than one level, since each is halved in place
// from the last. A levelCount of 0 asks the device for a full chain.
int MakeTextureFromPixels(uint8_t* pixels, int width, int height, uint32_t format, int levelCount, int weighted,
                          GpuTexture** out) {
  *out = nullptr;
  if (!D3DDevice) return -1;
  GpuTexture* t = nullptr;
  if (D3DDevice->CreateTexture(width, height, levelCount, 0, format, POOL_MANAGED, &t) != GPU_OK) return -1;
  int w = width, h = height;
  std::vector<uint8_t> blocks;
  for (uint32_t level = 0; level < t->GetLevelCount(); level++) {
    if (level > 0) HalvePixels(pixels, &w, &h, weighted);
    if (IsDxtFormat(format)) {
      CompressPixels(pixels, w, h, format, &blocks);
      WriteLevel(t, level, blocks.data(), blocks.size());
      continue;
    }
    GpuLockedRect r;
    if (t->LockRect(level, &r, nullptr, 0) != GPU_OK) continue;
    // Rows are placed by Pitch, which may be larger than the bytes of w pixels.
    for (int y = 0; y < h; y++) ConvertPixelRow(pixels + (size_t)y * w * 4, w, format, (uint8_t*)r.pBits + (size_t)y * r.Pitch);
    t->UnlockRect(level);
  }
  *out = t;
  return 0;
}

// width and height are those of levels[first], not of the file's top level; with first = 1 texture
// level 0 comes from levels[1].
int MakeTextureFromDxtLevels(uint32_t format, int width, int height, const std::vector<std::vector<uint8_t>>& levels,
                             int first, int levelCount, GpuTexture** out) {
  *out = nullptr;
  if (!D3DDevice || first >= (int)levels.size()) return -1;
  if (levelCount <= 0) levelCount = LevelsOfChain(width, height);
  GpuTexture* t = nullptr;
  if (D3DDevice->CreateTexture(width, height, levelCount, 0, format, POOL_MANAGED, &t) != GPU_OK) return -1;
  int w = width, h = height;
  std::vector<uint8_t> pixels, blocks;
  for (uint32_t level = 0; level < t->GetLevelCount(); level++) {
    size_t stored = (size_t)first + level;
    if (level > 0) {
      // Once the stored levels run out, halving the pixels also updates w and h; until then only
      // the sizes are stepped. A 64 by 64 image with two stored levels uploads 64 and 32,
      // decompresses the 32, and makes 16 down to 1 from it.
      if (stored >= levels.size() && !pixels.empty()) HalvePixels(pixels.data(), &w, &h, 0);
      else {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
      }
    }
    if (stored < levels.size()) {
      WriteLevel(t, level, levels[stored].data(), levels[stored].size());
      // The level below a stored one comes from its pixels when the file ends.
      if (stored + 1 >= levels.size() && level + 1 < t->GetLevelCount())
        DecompressLevel(levels[stored].data(), w, h, format, &pixels);
      continue;
    }
    // Compressed from the kept pixels rather than from the blocks above, so loss does not build up
    // from level to level.
    CompressPixels(pixels.data(), w, h, format, &blocks);
    WriteLevel(t, level, blocks.data(), blocks.size());
  }
  *out = t;
  return 0;
}

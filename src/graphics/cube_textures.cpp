/*
 * Builds a cube texture face by face and level by level. MakeCubeTextureFromDds copies compressed
 * levels of the wanted format through WriteBlocks and sends the others through WritePixels, which
 * compresses or converts 32-bit pixels. The pixels buffer carries one level on to the next within
 * a face, so the levels must run from the largest down.
 */
#include "graphics/cube_textures.h"

#include <cstring>
#include <vector>

#include "graphics/d3d_device.h"
#include "graphics/raw_images.h"
#include "graphics/texture_images.h"

namespace {

void WriteBlocks(GpuCubeTexture* t, uint32_t face, uint32_t level, const std::vector<uint8_t>& blocks) {
  GpuLockedRect r;
  if (t->LockRect(face, level, &r, nullptr, 0) != GPU_OK) return;
  // Copies no more than the level's own storage holds, even when the stored data is longer.
  size_t room = t->pixels[face * t->levelCount + level].size();
  memcpy(r.pBits, blocks.data(), blocks.size() < room ? blocks.size() : room);
  t->UnlockRect(face, level);
}

// Writes one face level of 32-bit pixels in the texture's format.
void WritePixels(GpuCubeTexture* t, uint32_t face, uint32_t level, const uint8_t* pixels, int w, int h) {
  if (IsDxtFormat(t->format)) {
    std::vector<uint8_t> blocks;
    CompressPixels(pixels, w, h, t->format, &blocks);
    WriteBlocks(t, face, level, blocks);
    return;
  }
  GpuLockedRect r;
  if (t->LockRect(face, level, &r, nullptr, 0) != GPU_OK) return;
  for (int y = 0; y < h; y++)
    ConvertPixelRow(pixels + (size_t)y * w * 4, w, (int)t->format, (uint8_t*)r.pBits + (size_t)y * r.Pitch);
  t->UnlockRect(face, level);
}

}  // namespace

int MakeCubeTextureFromDds(const DdsImage& image, uint32_t format, GpuCubeTexture** out) {
  *out = nullptr;
  // Faces must be square and each must have its full set of levels, since a level is found at face
  // x levelsPerFace + level.
  if (!D3DDevice || !image.cube || image.width != image.height || image.levelsPerFace == 0 ||
      image.levels.size() != (size_t)CUBEFACE_COUNT * image.levelsPerFace)
    return -1;
  GpuCubeTexture* t = nullptr;
  if (D3DDevice->CreateCubeTexture(image.width, 0, 0, format, POOL_MANAGED, &t) != GPU_OK) return -1;
  const bool asStored = IsDxtFormat(image.format) && image.format == format;
  for (uint32_t face = 0; face < CUBEFACE_COUNT; face++) {
    std::vector<uint8_t> pixels;
    int w = (int)image.width, h = (int)image.height;
    for (uint32_t level = 0; level < t->GetLevelCount(); level++) {
      if (level > 0) {
        if (level >= image.levelsPerFace) {
          // A face 256 wide with 3 stored levels takes 256, 128 and 64 from the file; from 32 down
          // each level is halved from the one above, with w and h passed for updating.
          HalvePixels(pixels.data(), &w, &h, 0);
        } else {
          w = w > 1 ? w / 2 : 1;
          h = h > 1 ? h / 2 : 1;
        }
      }
      if (level < image.levelsPerFace) {
        const std::vector<uint8_t>& stored = image.levels[face * image.levelsPerFace + level];
        if (asStored) {
          WriteBlocks(t, face, level, stored);
          // The level below the last stored one comes from its pixels.
          if (level + 1 == image.levelsPerFace && level + 1 < t->GetLevelCount())
            DecompressLevel(stored.data(), w, h, image.format, &pixels);
          continue;
        }
        if (IsDxtFormat(image.format))
          DecompressLevel(stored.data(), w, h, image.format, &pixels);
        else
          pixels = stored;
      }
      WritePixels(t, face, level, pixels.data(), w, h);
    }
  }
  *out = t;
  return 0;
}

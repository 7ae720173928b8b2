/*
 * Turns a rasterised font page into a named texture with a material, and can read it back.
 * PageMaterials keeps the material of each page, but the texture is looked up by name each time,
 * because a full release of the graphics can leave the stored pointer stale.
 */
#include "graphics/font_texture_upload.h"

#include <cstdio>

#include "frame/config_shared_values.h"
#include "graphics/d3d_device.h"
#include "graphics/materials.h"
#include "graphics/texture_files.h"
#include "graphics/textures.h"
#include "platform/gpu_types.h"

static Material* PageMaterials[3];
int FontPageTextureFailures = 0;

static void PageName(int page, char* name) { snprintf(name, 16, "FONT%dALPHA", page); }

int CreateFontPageTexture(int page, const uint32_t* pixels, int width, int height) {
  if (page < 0 || page >= 3 || !pixels || width <= 0 || width != height || !D3DDevice) return 0;
  // Comes before the release, so a forced failure leaves the page's earlier texture in place.
  if (FontPageTextureFailures > 0) {
    --FontPageTextureFailures;
    return 0;
  }
  ReleaseFontPageTexture(page);
  std::vector<uint8_t> rgba((size_t)width * height * 4);
  for (size_t i = 0; i < (size_t)width * height; ++i) {
    uint32_t p = pixels[i];
    // Reorders 0xAARRGGBB into the bytes R, G, B, A: 0x80112233 becomes 11 22 33 80.
    rgba[i * 4] = (uint8_t)(p >> 16), rgba[i * 4 + 1] = (uint8_t)(p >> 8), rgba[i * 4 + 2] = (uint8_t)p;
    rgba[i * 4 + 3] = (uint8_t)(p >> 24);
  }
  char name[16];
  PageName(page, name);
  int oldLimit = MaxTextureSize;
  if (MaxTextureSize > 512 || MaxTextureSize <= 0) MaxTextureSize = 512;
  Texture* texture = nullptr;
  int r = LoadTextureFromImage(name, rgba.data(), width, &texture);
  // Restored before the result is checked, so a failed load does not leave the lower limit behind.
  MaxTextureSize = oldLimit;
  // Getting DefaultTexture counts as failure. The old page is already released by now, so the page
  // is then left with no material.
  if (r != 0 || !texture || texture == DefaultTexture) return 0;
  PageMaterials[page] = CreateMaterial(texture, 0, 0, 1, 0, nullptr);
  return 1;
}

void ReleaseFontPageTexture(int page) {
  if (page < 0 || page >= 3) return;
  char name[16];
  PageName(page, name);
  // After a full release of the graphics neither record exists any more.
  Texture* texture = FindTexture(name);
  if (texture) {
    // These arguments must match those given to CreateMaterial above, or the page's material is
    // not found. It goes before the texture it refers to.
    if (Material* m = FindMaterial(texture, 0, 0, 1, 0, nullptr)) {
      DestroyMaterial(m);
      delete m;
    }
    DeleteTexture(texture);
  }
  PageMaterials[page] = nullptr;
}

int FontPageHasTexture(int page) {
  if (page < 0 || page >= 3 || !PageMaterials[page]) return 0;
  char name[16];
  PageName(page, name);
  Texture* texture = FindTexture(name);
  // The material is only dereferenced once the named texture has been found, so a stale pointer is
  // not followed after a full release.
  return texture && texture->texture && PageMaterials[page]->texture == texture;
}

Material* FontPageMaterial(int page) { return FontPageHasTexture(page) ? PageMaterials[page] : nullptr; }

int ReadFontPageImage(int page, FontPageImage* out) {
  if (!FontPageHasTexture(page)) return 0;
  Texture* t = PageMaterials[page]->texture;
  GpuLockedRect rect;
  if (t->texture->LockRect(0, &rect, nullptr, 0) != GPU_OK) return 0;
  out->Width = t->width;
  out->Height = t->height;
  out->Pixels.resize((size_t)t->width * t->height);
  for (int y = 0; y < t->height; ++y) {
    // Rows are stepped by Pitch, which can be larger than the width in bytes.
    const uint8_t* row = (const uint8_t*)rect.pBits + (size_t)y * rect.Pitch;
    for (int x = 0; x < t->width; ++x) {
      uint32_t v;
      if (t->format == FMT_A4R4G4B4) {
        uint32_t p = ((const uint16_t*)row)[x];
        // Multiplying by 17 spreads 4 bits over 8, so 15 becomes 255 and 8 becomes 136; 0x8FFF
        // reads as 0x88FFFFFF.
        v = ((p >> 12) & 15) * 17u << 24 | ((p >> 8) & 15) * 17u << 16 | ((p >> 4) & 15) * 17u << 8 | (p & 15) * 17u;
      } else {
        v = ((const uint32_t*)row)[x];
      }
      out->Pixels[(size_t)y * t->width + x] = v;
    }
  }
  t->texture->UnlockRect(0);
  return 1;
}

#include "graphics/font_texture_upload.h"

#include <cstddef>

static FontPageImage KeptPages[3];
static int PageHasTexture[3];
int FontPageTextureFailures = 0;

int CreateFontPageTexture(int page, const uint32_t* pixels, int width, int height) {
  if (page < 0 || page >= 3 || !pixels || width <= 0 || height <= 0) return 0;
  if (FontPageTextureFailures > 0) {
    --FontPageTextureFailures;
    return 0;
  }
  FontPageImage& kept = KeptPages[page];
  kept.Width = width;
  kept.Height = height;
  kept.Pixels.assign(pixels, pixels + (size_t)width * height);
  PageHasTexture[page] = 1;
  return 1;
}

void ReleaseFontPageTexture(int page) {
  if (page < 0 || page >= 3) return;
  KeptPages[page] = FontPageImage();
  PageHasTexture[page] = 0;
}

int FontPageHasTexture(int page) { return page >= 0 && page < 3 && PageHasTexture[page]; }

const FontPageImage* KeptFontPageImage(int page) {
  if (!FontPageHasTexture(page)) return nullptr;
  return &KeptPages[page];
}

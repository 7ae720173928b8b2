// The one road from the font rasteriser to the texture layer. A finished font
// page (32-bit pixels, 0xAARRGGBB, white with the glyphs in alpha) becomes the
// texture and material "FONT%dALPHA" with the page number, created from memory
// with the texture-size limit lowered to at most 512 for the call.
#pragma once
#include <cstdint>
#include <vector>

struct Material;

// 1 on success, 0 when no texture could be made (or there is no device).
int CreateFontPageTexture(int page, const uint32_t* pixels, int width, int height);
// Forgets the page's texture and material (0..2).
void ReleaseFontPageTexture(int page);
// 1 when the page has a texture.
int FontPageHasTexture(int page);
// The page's material, null when it has none.
Material* FontPageMaterial(int page);

// A page's texture read back (0xAARRGGBB), for a look at it.
struct FontPageImage {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};
// 1 when the page has a texture and it was read.
int ReadFontPageImage(int page, FontPageImage* out);
// Tests make the next creations fail.
extern int FontPageTextureFailures;

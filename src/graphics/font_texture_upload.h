// The one road from the font rasteriser to the texture layer. A finished font
// page (32-bit pixels, 0xAARRGGBB, white with the glyphs in alpha) becomes the
// material "FONT%dALPHA" with the page number, created with the texture-size
// limit lowered to at most 512 for the call.
//
// Until the texture and material layer takes it over, this least form keeps
// each page's image in memory so that it can be looked at.
#pragma once
#include <cstdint>
#include <vector>

// 1 on success, 0 when no texture could be made.
int CreateFontPageTexture(int page, const uint32_t* pixels, int width, int height);
// Forgets the page's texture (0..2).
void ReleaseFontPageTexture(int page);
// 1 when the page has a texture.
int FontPageHasTexture(int page);

// The least form's copy of a page: width, height and pixels; null when none.
struct FontPageImage {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
};
const FontPageImage* KeptFontPageImage(int page);
// Tests make the next creations fail.
extern int FontPageTextureFailures;

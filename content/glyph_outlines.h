// Glyph outlines for the vector font: characters of an outline font read with
// FreeType and the builder's own shapes, as flattened contours in the font's
// box (7 wide, 9 high, y up, baseline at 2), cut into triangles with the GLU
// tessellator and rasterised into the host window's 11-row bitmaps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BoxPoint {
  double X = 0, Y = 0;
};
using Contour = std::vector<BoxPoint>;

struct GlyphShape {
  std::vector<Contour> Contours;  // filled by the non-zero rule
  double Width = 1;               // advance width (without the drawing's gap)
  // Ink bounds in the box.
  double Left() const;
  double Right() const;
  double Top() const;
};

struct OutlineFont;
// null with a line on stderr when the font cannot be read.
OutlineFont* OpenOutlineFont(const std::string& path);
void CloseOutlineFont(OutlineFont* font);
bool FontHasCharacter(OutlineFont* font, uint32_t code);
// The character placed in the box: bearings kept where they leave room for
// the drawing's gap, squeezed to 7 wide where it is wider.
bool LoadCharacterShape(OutlineFont* font, uint32_t code, GlyphShape* shape);
// A combining mark as it sits over a small letter, centred on x.
bool LoadAccentShape(OutlineFont* font, uint32_t code, double centreX, GlyphShape* shape);
// The builder's own shapes by name (cursor, missing, arrow-left ...); false
// for an unknown name.
bool MakeBuilderShape(const std::string& name, GlyphShape* shape);

struct GlyphMesh {
  std::vector<float> Points;  // (x, y) pairs
  std::vector<int> Triangles;  // three point indices each, in the winding the fill draws
};
// Triangles of the shape, none of zero area; an unused point at the advance
// width when the ink ends short of it.
GlyphMesh TessellateShape(const GlyphShape& shape);
// The 11 rows of gdiWidth alpha bytes of the host window's text.
void RasteriseGlyphBitmap(OutlineFont* font, const GlyphShape& shape, int gdiWidth, uint8_t bitmap[100]);

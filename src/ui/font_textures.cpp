/*
 * BuildFontTextures lays the glyphs out in rows on a software surface and hands each full surface
 * to the texture layer as one page. Every glyph is left with the page and texture coordinates it
 * is to be drawn from. Rasterise does the drawing, turning triangles and curved strokes into calls
 * of SoftFillTriangle. The font must be loaded and prepared first, since the layout uses glyph
 * widths and stroke curves.
 */
#include "ui/font_textures.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "frame/globals.h"
#include "ui/message_lines.h"
#include "graphics/font_texture_upload.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/soft_fill.h"

int FontPagesBuilt = 0;

// Surface positions in quarter pixels, held within one surface size around
// the surface: glyphs of a damaged font can then neither overflow the fill's
// arithmetic nor keep it walking far outside the surface.
static int QuarterPixels(float v) {
  // NaN would pass both comparisons below unchanged, so it is caught first.
  if (!(v == v)) return 0;
  float limit = 8.0f * (float)(DisplayWidth > DisplayHeight ? DisplayWidth : DisplayHeight) + 16;
  if (v > limit) v = limit;
  if (v < -limit) v = -limit;
  return (int)std::lround(v);
}

void Glyph::Rasterise(float x, float y, float w, float h, uint32_t colour) const {
  // Maps -1..+1 to quarter pixels: on a surface 1024 wide, x = 0 gives 2048, which is pixel 512.
  float X = (float)QuarterPixels((x + 1) * 2 * (float)DisplayWidth);
  float Y = (float)QuarterPixels((y + 1) * 2 * (float)DisplayHeight);
  float P = (float)QuarterPixels(2 * (float)DisplayWidth * w);
  float Q = (float)QuarterPixels(2 * (float)DisplayHeight * h);
  auto corner = [&](int k, float px, float py) {
    TriangleX[k] = QuarterPixels(P * px / 7 + X);
    // Font y points up and surface y down, so a point at height 9 lands on the top of the box.
    TriangleY[k] = QuarterPixels((1 - py / 9) * Q + Y);
  };
  for (int i = 0; i < TriangleCount; ++i) {
    const GlyphTriangle& t = Triangles[i];
    for (int k = 0; k < 3; ++k) corner(k, Points[t.P[k] * 2], Points[t.P[k] * 2 + 1]);
    SoftFillTriangle(colour);
  }
  for (int i = 0; i < StrokeCount; ++i) {
    const GlyphStroke& s = Strokes[i];
    const GlyphEdge& a = Edges[s.StartEdge];
    const GlyphEdge& b = Edges[s.EndEdge];
    // Cross-sections (side 0 point, side 1 point); the ends are the edges' own points.
    float p[2][2], n[2][2];
    // Picks the ends that match sides 0 and 1 in PrepareStroke. The end edge runs the opposite
    // way, hence its swapped points.
    int a0 = s.StartSide == 1 ? a.P0 : a.P1, a1 = s.StartSide == 1 ? a.P1 : a.P0;
    int b0 = s.EndSide == 1 ? b.P1 : b.P0, b1 = s.EndSide == 1 ? b.P0 : b.P1;
    p[0][0] = Points[a0 * 2], p[0][1] = Points[a0 * 2 + 1];
    p[1][0] = Points[a1 * 2], p[1][1] = Points[a1 * 2 + 1];
    // Seven slices of two triangles each. The last slice ends on the edge's own points instead of
    // computed ones, so the stroke meets its neighbours exactly.
    for (int step = 1; step <= 7; ++step) {
      if (step == 7) {
        n[0][0] = Points[b0 * 2], n[0][1] = Points[b0 * 2 + 1];
        n[1][0] = Points[b1 * 2], n[1][1] = Points[b1 * 2 + 1];
      } else {
        float t = (float)step / 7;
        StrokePoint(s, 0, t, &n[0][0], &n[0][1]);
        StrokePoint(s, 1, t, &n[1][0], &n[1][1]);
      }
      corner(0, p[0][0], p[0][1]);
      corner(1, p[1][0], p[1][1]);
      corner(2, n[1][0], n[1][1]);
      SoftFillTriangle(colour);
      corner(0, p[0][0], p[0][1]);
      corner(1, n[1][0], n[1][1]);
      corner(2, n[0][0], n[0][1]);
      SoftFillTriangle(colour);
      p[0][0] = n[0][0], p[0][1] = n[0][1];
      p[1][0] = n[1][0], p[1][1] = n[1][1];
    }
  }
}

void ClearFontTextures() {
  for (int page = 0; page < FontPageSlots; ++page) ReleaseFontPageTexture(page);
  FontPagesBuilt = 0;
}

// Turns the finished surface into white pixels with the glyphs in alpha and
// hands it to the texture layer.
static void FinishPage(int page, const std::vector<uint16_t>& surface, std::vector<uint32_t>& image) {
  for (size_t i = 0; i < surface.size(); ++i) image[i] = surface[i] ? 0xFFFFFFFFu : 0x00FFFFFFu;
  // A failed upload is only reported; the page still counts as built and the layout goes on.
  if (!CreateFontPageTexture(page, image.data(), FontPageSize, FontPageSize)) {
    char line[64];
    snprintf(line, sizeof line, "Can't create : FONT%dALPHA", page);
    AddMessage(line, &LightRed, -1);
  }
  FontPagesBuilt = page + 1;
}

void BuildFontTextures() {
  // In pixels of a 1024 page, where 2 units span the width, the full box is 80 x 120, the gap 8
  // and the row step 128.
  const float cellScale = 0.15625f, boxHeight = 0.234375f, gap = 0.015625f;
  const float left = -0.984375f, right = 0.984375f, firstRow = -0.9921875f, rowStep = 0.25f;
  ClearFontTextures();

  std::vector<uint16_t> surface((size_t)FontPageSize * FontPageSize);
  std::vector<uint32_t> image((size_t)FontPageSize * FontPageSize);
  SoftSurfaceTarget target(surface.data(), FontPageSize);

  int page = 0;
  float penX = left, rowY = firstRow;
  int row = 0;
  auto startRow = [&](int r) {
    row = r;
    rowY = firstRow + rowStep * (float)r;
    penX = left;
    // Limits drawing to this row's band, 120 of its 128 lines, so that a tall glyph does not spill
    // into the next row.
    SoftClipTop = 128 * r;
    SoftClipBottom = 128 * r + 120;
  };
  SoftClear(0);
  startRow(0);
  for (int i = 0; i < GlyphCount; ++i) {
    Glyph& g = Glyphs[i];
    if (i > MissingGlyph && g.PointCount == 0) continue;  // placed after the loop
    // The space taken follows the glyph's own width: 3.5 units need 40 pixels. Rasterise still
    // gets the full box width, because it scales by 7 units.
    float cell = g.Width * cellScale / 7;
    if (penX + cell > right) {
      startRow(row + 1);
      // A page holds eight rows: row 7 starts at about 0.758, row 8 would start at about 1.008.
      if (rowY > 0.99f) {
        FinishPage(page, surface, image);
        if (++page >= FontPageSlots) {
          // No room is left: the rest show the missing-glyph box.
          for (int j = i; j < GlyphCount; ++j) Glyphs[j].Page = -2;
          break;
        }
        // startRow has moved the clip band below the page, so it is opened to the whole surface
        // before clearing.
        SoftClipTop = 0;
        SoftClipBottom = FontPageSize;
        SoftClear(0);
        startRow(0);
      }
    }
    g.Rasterise(penX, rowY, cellScale, boxHeight, 255);
    g.Page = page;
    g.U0 = (penX + 1) / 2;
    g.U1 = (penX + cell + 1) / 2;
    g.V0 = (rowY + 1) / 2;
    // Ends the texture box about 118 lines below its top, just inside the 120-line cell.
    g.V1 = rowY / 2 + 0.615f;
    penX += cell + gap;
  }
  // After the break page equals FontPageSlots and the last page is already finished, so it is not
  // handed over twice.
  if (page < FontPageSlots) FinishPage(page, surface, image);
  const Glyph& missing = Glyphs[MissingGlyph];
  // Runs after the layout because the box glyph's place must be known. Empty glyphs and those
  // marked -2 share its coordinates.
  for (int i = MissingGlyph + 1; i < GlyphCount; ++i) {
    Glyph& g = Glyphs[i];
    if (g.PointCount != 0 && g.Page != -2) continue;
    g.Page = missing.Page;
    g.U0 = missing.U0, g.U1 = missing.U1, g.V0 = missing.V0, g.V1 = missing.V1;
  }
}

// Small font files for the font tests, written through BinaryFile.
#pragma once
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frame/binary_file.h"
#include "frame/globals.h"
#include "ui/soft_fill.h"
#include "ui/font.h"

struct FixtureStroke {
  std::array<int, 4> Ends{};        // start edge, end edge, start side, end side
  std::array<float, 4> Angles{};    // side 0 start, end; side 1 start, end
};

struct FixtureGlyph {
  std::vector<float> Points;       // (x, y) pairs
  std::vector<int> Edges;          // pairs
  std::vector<int> Triangles;      // triples
  std::vector<FixtureStroke> Strokes;
  unsigned char Bitmap[100] = {};
};

struct FixtureFont {
  int Version = 248;
  int GlyphCountField = -1;  // -1: the number of glyphs given
  std::vector<FixtureGlyph> Glyphs;
  std::vector<CodePage> Pages;

  // A glyph that is a right triangle of width w.
  static FixtureGlyph Triangle(float w) {
    FixtureGlyph g;
    g.Points = {0, 2, w, 2, 0, 8};
    g.Triangles = {0, 1, 2};
    return g;
  }
  static CodePage IdentityPage(int number, int offset) {
    CodePage page;
    page.Number = number;
    for (int c = 32; c < 256; ++c) page.Entries[c - 32].Glyph = (uint16_t)(c - 32 + offset);
    return page;
  }
};

inline void FixtureFloat(BinaryFile& f, float v) {
  int bits;
  memcpy(&bits, &v, 4);
  f.WriteInt(bits);
}

inline int WriteFixtureFont(const char* path, const FixtureFont& font) {
  BinaryFile f;
  if (!f.Create(nullptr, path, "ZNCHAR", 0, font.Version)) return 0;
  if (font.Version >= 248) f.WriteInt(font.GlyphCountField >= 0 ? font.GlyphCountField : (int)font.Glyphs.size());
  for (const FixtureGlyph& g : font.Glyphs) {
    f.WriteInt((int)g.Points.size() / 2);
    for (float v : g.Points) FixtureFloat(f, v);
    f.WriteInt((int)g.Edges.size() / 2);
    for (int i : g.Edges) f.WriteInt(i);
    f.WriteInt((int)g.Triangles.size() / 3);
    for (int i : g.Triangles) f.WriteInt(i);
    f.WriteInt((int)g.Strokes.size());
    for (const FixtureStroke& s : g.Strokes) {
      for (int v : s.Ends) f.WriteInt(v);
      for (int side = 0; side < 2; ++side) {
        f.WriteInt(0);
        FixtureFloat(f, s.Angles[side * 2]);
        FixtureFloat(f, s.Angles[side * 2 + 1]);
      }
    }
    f.WriteBytes(g.Bitmap, 100);
  }
  if (font.Version >= 247) {
    f.WriteInt((int)font.Pages.size());
    for (const CodePage& page : font.Pages) {
      f.WriteInt(page.Number);
      for (const CodePageEntry& e : page.Entries) {
        f.WriteShort(e.Glyph);
        f.WriteByte(e.Accent);
        f.WriteByte(e.Raised);
      }
    }
  }
  return f.Close();
}

// 448 triangle glyphs of widths 1 + (i mod 5), glyph 0 empty, and the pages given.
inline FixtureFont StandardFixture(std::vector<CodePage> pages) {
  FixtureFont font;
  font.Glyphs.resize(448);
  for (int i = 1; i < 448; ++i) font.Glyphs[i] = FixtureFont::Triangle(1.0f + (float)(i % 5));
  font.Pages = std::move(pages);
  return font;
}

// Pixels a glyph covers when drawn alone with the fill, its box 80 x 120 pixels.
inline int CoveredPixels(const Glyph& g) {
  std::vector<uint16_t> surface(256 * 256);
  int oldW = DisplayWidth, oldH = DisplayHeight;
  SoftSurface = (uint8_t*)surface.data();
  SoftPitch = 512;
  SoftBitsPerPixel = 16;
  SoftClipTop = 0;
  SoftClipBottom = 256;
  DisplayWidth = DisplayHeight = 256;
  g.Rasterise(-0.75f, -0.75f, 80.0f / 128, 120.0f / 128, 255);
  DisplayWidth = oldW;
  DisplayHeight = oldH;
  SoftSurface = nullptr;
  int n = 0;
  for (uint16_t p : surface) n += p != 0;
  return n;
}

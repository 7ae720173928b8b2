// Fuzzes the font reader: each input is a whole font file. A file that loads
// must leave every index inside its arrays, and rasterising and drawing every
// glyph must stay inside the surface.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "fuzz_support.h"
#include "graphics/text_batch.h"
#include "platform/paths.h"
#include "ui/font.h"
#include "ui/soft_fill.h"
#include "ui/text_draw.h"

static void CheckLoadedFont() {
  FUZZ_CHECK(UsedCodePages >= 1 && UsedCodePages <= 7);
  for (int i = 0; i < GlyphCount; ++i) {
    const Glyph& g = Glyphs[i];
    for (int k = 0; k < g.EdgeCount; ++k)
      FUZZ_CHECK(g.Edges[k].P0 >= 0 && g.Edges[k].P0 < g.PointCount && g.Edges[k].P1 >= 0 && g.Edges[k].P1 < g.PointCount);
    for (int k = 0; k < g.TriangleCount; ++k)
      for (int p : g.Triangles[k].P) FUZZ_CHECK(p >= 0 && p < g.PointCount);
    for (int k = 0; k < g.StrokeCount; ++k)
      FUZZ_CHECK(g.Strokes[k].StartEdge < g.EdgeCount && g.Strokes[k].EndEdge < g.EdgeCount);
    FUZZ_CHECK(g.GdiWidth >= 0 && g.GdiWidth <= 9);
  }
  for (int p = 0; p < CodePageCount; ++p)
    for (const CodePageEntry& e : CodePages[p].Entries) FUZZ_CHECK(e.Glyph < GlyphCount);
}

// A small surface with a guard band: every glyph drawn over it.
static void RasteriseEveryGlyph() {
  const int side = 64;
  std::vector<uint16_t> surface(side * side + 64, 0);
  SoftSurface = (uint8_t*)surface.data();
  SoftPitch = side * 2;
  SoftBitsPerPixel = 16;
  SoftClipTop = 0;
  SoftClipBottom = side;
  DisplayWidth = DisplayHeight = side;
  for (int i = 0; i < GlyphCount; ++i) Glyphs[i].Rasterise(-0.9f, -0.9f, 0.5f, 0.7f, 0xffff);
  for (int i = side * side; i < side * side + 64; ++i) FUZZ_CHECK(surface[i] == 0);
  SoftSurface = nullptr;
  DisplayWidth = DisplayHeight = 0;
}

static void DrawEveryCharacter() {
  char text[226];
  for (int c = 32; c < 256; ++c) text[c - 32] = (char)c;
  text[224] = '^', text[225] = 0;
  for (int page = 0; page < 8; ++page) {
    QueueText(text, 0, 0, 0.1f, 0.1f, 0xffffffffu, 3, page);
    (void)TextWidth(text, 0.1f, page);
  }
  // The recording batch keeps every triangle: empty it for the next input.
  RecordedScreenBatch().Reset();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const char* const names[] = {"kvo.abc"};
  MakeFuzzProgramFolder("kivora_font_fuzz", names, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzInput("kvo.abc", data, size);
  if (LoadFont("kvo.abc")) {
    CheckLoadedFont();
    RasteriseEveryGlyph();
    DrawEveryCharacter();
  } else {
    FUZZ_CHECK(CodePages == nullptr);
  }
  FreeFont();
  return 0;
}

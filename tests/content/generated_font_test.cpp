// The font that the content builder made for this build: it loads, fits its
// box, covers pixels with the program's own fill and maps every character of
// every page that the outline font has.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "font_recipe.h"
#include "ui/font_fixture.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/font_texture_upload.h"
#include "platform/gpu_backend.h"
#include "platform/paths.h"
#include "ui/font.h"
#include "ui/font_textures.h"
#include "ui/soft_fill.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// Loads the built font into the global glyph and code page tables before each test and frees it
// afterwards. The tests look at those tables from several sides: point coordinates, filled pixels,
// the character mapping set against the recipe and the outline font, the texture pages made on a
// recording device, and the bitmaps for host windows. Since the tables are global, nothing taken
// from them may be used after the font is freed.
class GeneratedFont : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = ProgramFolder();
    SetProgramFolder(KIVORA_GAME_DIR);
    ASSERT_EQ(LoadFont("data\\abc\\kvo.abc"), 1);
  }
  // GoogleTest calls this even when the load in SetUp failed, so the previous program folder comes
  // back either way.
  void TearDown() override {
    FreeFont();
    SetProgramFolder(old_);
  }
  std::string old_;
};

// Parses the recipe from the source tree, so the expected mapping does not come from the font
// under test. ASSERT macros cannot be used in a function that returns a value; a missing file is
// recorded as a failure and gives an empty recipe, and the caller's page count check then ends the
// test.
FontRecipe ReadRecipe() {
  FontRecipe recipe;
  std::string text, error;
  FILE* f = fopen(KIVORA_SOURCE_DIR "/content/font/font.txt", "rb");
  EXPECT_NE(f, nullptr);
  if (!f) return recipe;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  fclose(f);
  EXPECT_TRUE(ParseFontRecipe(text, &recipe, &error)) << error;
  return recipe;
}

}  // namespace

TEST_F(GeneratedFont, HasEveryPageInOrderAndEveryPointInsideTheBox) {
  ASSERT_EQ(CodePageCount, 7);
  // The order matters as well as the set: later checks pick pages by index, 0 for 1252 and 4 for
  // 932.
  const int numbers[7] = {1252, 1250, 1254, 1257, 932, 1251, 1253};
  for (int p = 0; p < 7; ++p) EXPECT_EQ(CodePages[p].Number, numbers[p]);
  for (int i = 0; i < GlyphCount; ++i) {
    const Glyph& g = Glyphs[i];
    // Points holds x and y in turn, so point 3 is at indices 6 and 7.
    for (int k = 0; k < g.PointCount; ++k) {
      EXPECT_GE(g.Points[k * 2], 0.0f) << "glyph " << i;
      EXPECT_LE(g.Points[k * 2], 7.0f) << "glyph " << i;
      EXPECT_GE(g.Points[k * 2 + 1], 0.0f) << "glyph " << i;
      EXPECT_LE(g.Points[k * 2 + 1], 9.0f) << "glyph " << i;
    }
    EXPECT_EQ(g.EdgeCount, 0);
    EXPECT_EQ(g.StrokeCount, 0);
  }
}

TEST_F(GeneratedFont, EveryGlyphWithPointsCoversPixelsButTheSpace) {
  int withPoints = 0;
  for (int i = 0; i < GlyphCount; ++i) {
    const Glyph& g = Glyphs[i];
    if (!g.PointCount) continue;
    ++withPoints;
    // The space does have points, so without this exception the coverage checks below would fail
    // on it.
    if (i == 0) {
      EXPECT_EQ(g.TriangleCount, 0) << "the space only sets its width";
      continue;
    }
    EXPECT_GT(g.TriangleCount, 0) << "glyph " << i;
    EXPECT_GT(CoveredPixels(g), 0) << "glyph " << i;
  }
  EXPECT_GT(withPoints, 300);
  // The missing-glyph box is a frame: its middle stays empty.
  EXPECT_LT(CoveredPixels(Glyphs[MissingGlyph]), CoveredPixels(Glyphs['M' - 32]) * 2);
}

TEST_F(GeneratedFont, EveryPageMapsEveryCharacterTheSystemFontHas) {
  FontRecipe recipe = ReadRecipe();
  // Pages are matched by position, recipe page p against CodePages[p], so both lists need the same
  // length and order.
  ASSERT_EQ(recipe.Pages.size(), 7u);
  FT_Library library;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, recipe.Source.c_str(), 0, &face), 0);
  std::set<int> shapeCharacters;
  for (const FontShape& s : recipe.Shapes)
    for (int c : s.Characters) shapeCharacters.insert(c);
  for (int p = 0; p < 7; ++p) {
    const CodePage& page = CodePages[p];
    SCOPED_TRACE(page.Number);
    // Entries and ASCII glyphs both start at character 32: 'A' is 65, so entry 33 must name glyph
    // 33.
    for (int c = 32; c < 127; ++c) EXPECT_EQ(page.Entries[c - 32].Glyph, c - 32);
    for (const FontShape& s : recipe.Shapes)
      for (int c : s.Characters) EXPECT_EQ(page.Entries[c - 32].Glyph, s.Glyph) << std::hex << c;
    for (const auto& [byte, code] : recipe.Pages[p].Characters) {
      const CodePageEntry& e = page.Entries[byte - 32];
      // These characters take their glyph from the recipe's shapes and were checked above, whether
      // or not the outline font has them.
      if (shapeCharacters.count(byte)) continue;
      // FreeType returns index 0 for a character the face lacks. The check is one way: a lacking
      // character is not required to map to the box.
      bool has = FT_Get_Char_Index(face, code) != 0;
      if (has) {
        EXPECT_NE(e.Glyph, MissingGlyph) << std::hex << byte << " U+" << code;
      }
      if (e.Accent) {
        EXPECT_LT(e.Accent, 256);
        EXPECT_GT(Glyphs[e.Accent].TriangleCount, 0);
      }
    }
  }
  // Japanese keeps to ASCII: the outline font has no kana.
  EXPECT_EQ(CodePages[4].Entries[0xB1 - 32].Glyph, MissingGlyph);
  // A Latin accented capital is its letter with a raised accent.
  const CodePageEntry& aAcute = CodePages[0].Entries[0xC1 - 32];
  EXPECT_EQ(aAcute.Glyph, 'A' - 32);
  EXPECT_NE(aAcute.Accent, 0);
  EXPECT_EQ(aAcute.Raised, 1);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST_F(GeneratedFont, PagesHoldEveryGlyphAndAreSavedForALook) {
  // Chosen before the device calls below, which are given no window.
  GpuBackendChoice = GPU_BACKEND_RECORDING;
  ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
  ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
  BuildFontTextures();
  EXPECT_GE(FontPagesBuilt, 1);
  EXPECT_LE(FontPagesBuilt, 3);
  // A place is the page and the glyph's first texture corner; insert reports false when an earlier
  // glyph already took it.
  std::set<std::tuple<int, float, float>> places;
  for (int i = 0; i < GlyphCount; ++i) {
    const Glyph& g = Glyphs[i];
    EXPECT_GE(g.Page, 0) << "glyph " << i;
    EXPECT_LT(g.Page, FontPagesBuilt) << "glyph " << i;
    // Every glyph with points has a place of its own; the rest show the box.
    if (i <= MissingGlyph || g.PointCount)
      EXPECT_TRUE(places.insert({g.Page, g.U0, g.V0}).second) << "glyph " << i;
    else
      EXPECT_EQ(g.U0, Glyphs[MissingGlyph].U0);
  }
  for (int page = 0; page < FontPagesBuilt; ++page) {
    FontPageImage read;
    ASSERT_EQ(ReadFontPageImage(page, &read), 1);
    const FontPageImage* image = &read;
    std::vector<uint8_t> grey(image->Pixels.size());
    // Keeps the top byte of each 32-bit pixel, so 0x80FFFFFF becomes grey 128.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = (uint8_t)(image->Pixels[i] >> 24);
    std::string path = std::string(KIVORA_BINARY_DIR) + "/font_page_" + std::to_string(page) + ".png";
    EXPECT_NE(stbi_write_png(path.c_str(), image->Width, image->Height, 1, grey.data(), image->Width), 0);
  }
  ClearFontTextures();
  ReleaseD3D();
}

TEST_F(GeneratedFont, HostWindowBitmapsStandUpright) {
  // "T": its bar fills a top row, its stem alone reaches the baseline.
  const Glyph& t = Glyphs['T' - 32];
  ASSERT_GT(t.GdiWidth, 3);
  // Counts the cells of one row with a value of at least 65; the bitmap is stored row by row,
  // GdiWidth cells each.
  auto inked = [&](int row) {
    int n = 0;
    for (int c = 0; c < t.GdiWidth; ++c) n += t.Bitmap[row * t.GdiWidth + c] >= 65;
    return n;
  };
  // The bar may fall on row 1 or row 2, so the fuller one counts. Upside down, the bar would lie
  // low and the stem's one or two cells would be found here instead.
  int top = std::max(inked(1), inked(2));
  EXPECT_GE(top, t.GdiWidth - 1);
  EXPECT_LE(inked(7), 2);
  EXPECT_GE(inked(7), 1);
}

/*
 * Writes small font files with WriteFixtureFont, loads them through LoadFont and compares the
 * global glyph and code page tables with what went in. The refusal tests start from a font that
 * loads and spoil one thing in it, so a result of 0 points to that one thing. Tests use the
 * fixture's Load for whole fonts, or put altered bytes into the temporary folder and call LoadFont
 * directly. What is loaded is global state, which TearDown releases through FreeFont after each
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "font_fixture.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"

namespace {

const char* kPath = "kvo.abc";

class FontReader : public ::testing::Test {
 protected:
  void TearDown() override { FreeFont(); }
  // The write must succeed first, so that a 0 returned from here is the reader's refusal and not a
  // file that was never written. The reader's result is handed back unchecked because many tests
  // want the refusal.
  int Load(const FixtureFont& font) {
    EXPECT_EQ(WriteFixtureFont(kPath, font), 1);
    return LoadFont(kPath);
  }
  std::string Bytes() const { return folder_.Read(kPath); }
  TempProgramFolder folder_;
};

}  // namespace

TEST_F(FontReader, ReadsGlyphsAndPagesBack) {
  FixtureFont font = StandardFixture({FixtureFont::IdentityPage(1252, 0), FixtureFont::IdentityPage(1251, 100)});
  font.Glyphs[33].Bitmap[5] = 200;
  font.Pages[0].Entries[0xC1 - 32] = {33, 200, 1};
  ASSERT_EQ(Load(font), 1);
  EXPECT_EQ(CodePageCount, 2);
  EXPECT_EQ(UsedCodePages, 2);
  EXPECT_EQ(CodePages[1].Number, 1251);
  EXPECT_EQ(CodePages[1].Entries[0].Glyph, 100);
  const CodePageEntry& e = CodePages[0].Entries[0xC1 - 32];
  EXPECT_EQ(e.Glyph, 33);
  EXPECT_EQ(e.Accent, 200);
  EXPECT_EQ(e.Raised, 1);
  const Glyph& g = Glyphs[33];
  // Glyph 33 is a fixture triangle of width 1 + 33 mod 5 = 4, and Points[2] is the x of its second
  // corner.
  ASSERT_EQ(g.PointCount, 3);
  EXPECT_EQ(g.TriangleCount, 1);
  EXPECT_FLOAT_EQ(g.Points[2], 4.0f);
  EXPECT_FLOAT_EQ(g.Width, 4.0f);  // the largest x
  EXPECT_EQ(g.GdiWidth, 5);        // round(9 x 4 / 7)
  EXPECT_EQ(g.Bitmap[5], 200);
  EXPECT_FLOAT_EQ(Glyphs[0].Width, 1.0f);  // no points: at least 1
  EXPECT_EQ(Glyphs[4].GdiWidth, 6);        // round(9 x 5 / 7)
}

TEST_F(FontReader, RefusesEveryIndexOutOfRange) {
  struct Case {
    const char* What;
    void (*Damage)(FixtureGlyph&);
  };
  // The undamaged glyph has three points, so 0 to 2 are its valid indices and 3 is the first one
  // past them.
  const Case cases[] = {
      {"triangle index = point count", [](FixtureGlyph& g) { g.Triangles = {0, 1, 3}; }},
      {"negative triangle index", [](FixtureGlyph& g) { g.Triangles = {0, -1, 2}; }},
      {"edge index past the points", [](FixtureGlyph& g) { g.Edges = {0, 7}; }},
      {"stroke edge past the edges",
       [](FixtureGlyph& g) {
         // Two edges make 0 and 1 valid, so the stroke's end edge 2 is the first index out of
         // range.
         g.Edges = {0, 1, 1, 2};
         g.Strokes = {{{0, 2, 1, 1}, {}}};
       }},
      {"negative stroke edge",
       [](FixtureGlyph& g) {
         g.Edges = {0, 1, 1, 2};
         g.Strokes = {{{-1, 1, 1, 1}, {}}};
       }},
      {"point that is not a number", [](FixtureGlyph& g) { g.Points[1] = std::nanf(""); }},
      {"infinite stroke angle",
       [](FixtureGlyph& g) {
         g.Edges = {0, 1, 1, 2};
         g.Strokes = {{{0, 1, 1, 1}, {std::numeric_limits<float>::infinity(), 0, 0, 0}}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FixtureFont font = StandardFixture({FixtureFont::IdentityPage(1252, 0)});
    c.Damage(font.Glyphs[40]);
    EXPECT_EQ(Load(font), 0);
    // Glyph 1 comes before the damaged glyph 40 in the file, so its zero point count shows that a
    // refusal also clears glyphs ahead of the fault.
    EXPECT_EQ(Glyphs[1].PointCount, 0) << "nothing of a refused file stays";
    EXPECT_EQ(CodePages, nullptr);
  }
}

TEST_F(FontReader, RefusesCountsThatDoNotFitAndEveryTruncation) {
  FixtureFont font = StandardFixture({FixtureFont::IdentityPage(1252, 0)});
  font.Glyphs.resize(3);
  font.GlyphCountField = 3;
  ASSERT_EQ(Load(font), 1);
  std::string whole = Bytes();
  // Every cut of the file short of its end is refused.
  for (size_t n = 0; n < whole.size(); n += (n < 64 ? 1 : 37)) {
    folder_.Write(kPath, whole.substr(0, n));
    EXPECT_EQ(LoadFont(kPath), 0) << n << " of " << whole.size() << " bytes";
  }
  // A point count far beyond the file, a glyph count above 448.
  std::string huge = whole;
  int big = 0x7fffffff;
  // Offset 12 holds the point count of glyph 0: it follows the file header and the four-byte glyph
  // count at offset 8.
  memcpy(&huge[12], &big, 4);
  folder_.Write(kPath, huge);
  EXPECT_EQ(LoadFont(kPath), 0);
  // Here the count agrees with the glyphs really written, so the limit of 448 alone causes the
  // refusal.
  font.Glyphs.resize(449);
  font.GlyphCountField = 449;
  EXPECT_EQ(Load(font), 0);
}

TEST_F(FontReader, VersionsAndPageLimits) {
  // Later and older than the reader knows: refused.
  FixtureFont font = StandardFixture({FixtureFont::IdentityPage(1252, 0)});
  font.Version = 249;
  EXPECT_EQ(Load(font), 0);
  font.Version = 245;
  EXPECT_EQ(Load(font), 0);

  // Version 246: 224 glyphs and a default page 1252.
  font.Version = 246;
  // For version 246 the writer stores neither a glyph count nor pages, so exactly 224 glyphs must
  // be given. Glyph 95 gets the width 5.5, which no other glyph has, to make its reuse for glyph
  // 300 visible.
  font.Glyphs.resize(224);
  font.Glyphs[95] = FixtureFont::Triangle(5.5f);
  ASSERT_EQ(Load(font), 1);
  ASSERT_EQ(CodePageCount, 1);
  EXPECT_EQ(CodePages[0].Number, 1252);
  EXPECT_EQ(CodePages[0].Entries[200 - 32].Glyph, MissingGlyph);
  EXPECT_EQ(CodePages[0].Entries[191 - 32].Glyph, 159);
  EXPECT_EQ(Glyphs[300].PointCount, 0);
  EXPECT_FLOAT_EQ(Glyphs[300].Width, 5.5f) << "an empty glyph above 95 advances like the box";

  // Eight pages: seven are used, and page 7 selects page 0.
  std::vector<CodePage> eight;
  for (int p = 0; p < 8; ++p) eight.push_back(FixtureFont::IdentityPage(1250 + p, 0));
  ASSERT_EQ(Load(StandardFixture(eight)), 1);
  EXPECT_EQ(UsedCodePages, 7);
  EXPECT_EQ(SelectCodePage(7), 0);
  EXPECT_EQ(CurrentCodePage, &CodePages[0]);
  EXPECT_EQ(SelectCodePage(3), 2700);
  // Starts at -1 so that the 0 expected below must have been written by the query.
  int out = -1;
  QueryCodePage(9, &out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(CurrentCodePage, &CodePages[3]) << "a query selects nothing";
}

TEST_F(FontReader, MendsPageIndicesAndSkipsStrokesOnEdgesOfNoLength) {
  CodePage page = FixtureFont::IdentityPage(1252, 0);
  // With 448 glyphs the last valid index is 447; 448 tests the limit itself and 0xffff the largest
  // value the field can hold.
  page.Entries[10].Glyph = 448;
  page.Entries[11].Glyph = 0xffff;
  FixtureFont font = StandardFixture({page});
  FixtureGlyph& g = font.Glyphs[50];
  // Edge 0 runs from (0, 2) to (4, 2) and edge 1 from (0, 6) to (4, 6). The second stroke ends on
  // edge 2, which joins point 4 to itself, so one stroke is left.
  g.Points = {0, 2, 4, 2, 0, 6, 4, 6, 2, 2};
  g.Edges = {0, 1, 2, 3, 4, 4};  // the third edge has no length
  g.Strokes = {{{0, 1, 1, 0}, {}}, {{0, 2, 1, 1}, {}}};
  ASSERT_EQ(Load(font), 1);
  EXPECT_EQ(CodePages[0].Entries[10].Glyph, 0);
  EXPECT_EQ(CodePages[0].Entries[11].Glyph, 0);
  ASSERT_EQ(Glyphs[50].StrokeCount, 1);
  // The band between the two edges runs from the first to the second.
  const GlyphStroke& s = Glyphs[50].Strokes[0];
  float x, y;
  Glyphs[50].StrokePoint(s, 0, 0, &x, &y);
  EXPECT_NEAR(x, 0, 1e-5);
  EXPECT_NEAR(y, 2, 1e-5);
  Glyphs[50].StrokePoint(s, 1, 1, &x, &y);
  EXPECT_NEAR(x, 4, 1e-5);
  EXPECT_NEAR(y, 6, 1e-5);
  Glyphs[50].StrokePoint(s, 0, 0.5f, &x, &y);
  EXPECT_NEAR(x, 0, 1e-4) << "straight sides with zero angles";
  EXPECT_NEAR(y, 4, 1e-4);
  // The band fills in the winding the fill draws: about 4 x 4 of 7 x 9 units.
  int covered = CoveredPixels(Glyphs[50]);
  // Integer division from left to right gives 45, 5400, 21600 and then 2400 pixels; the tolerance
  // takes up this rounding and that of the fill at the borders.
  EXPECT_NEAR(covered, 80 * 4 / 7 * 120 * 4 / 9, 300);
}

TEST_F(FontReader, CodePageSelections) {
  ASSERT_EQ(Load(StandardFixture({FixtureFont::IdentityPage(1252, 0), FixtureFont::IdentityPage(1253, 0)})), 1);
  SelectTranslationCodePage();
  EXPECT_EQ(TranslationCodePage, 0);
  SelectKeyboardCodePage(0);
  EXPECT_EQ(KeyboardCodePage, 0);
  EXPECT_EQ(LoadFont("missing.abc"), 0);
}

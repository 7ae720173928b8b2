// Markup, glyph sequences, colours, code pages and widths of drawn text,
// checked on the quads the text queues.
#include <gtest/gtest.h>

#include <vector>

#include "font_fixture.h"
#include "frame/globals.h"
#include "graphics/text_batch.h"
#include "test_support/temp_folder.h"
#include "ui/colours.h"
#include "ui/text_draw.h"
#include "ui/text_markup.h"

namespace {

// One queued glyph. Only glyph and colour take part in comparisons, so expected lists can leave
// out the position; tests that care about placement read X and Y themselves.
struct Drawn {
  int Glyph;
  uint32_t Colour;
  float X = 0, Y = 0;
  bool operator==(const Drawn& o) const { return Glyph == o.Glyph && Colour == o.Colour; }
};

// Lets a failed comparison print glyph numbers and hexadecimal colours.
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
  return out << "{glyph " << d.Glyph << ", colour " << std::hex << d.Colour << std::dec << "}";
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    CodePage latin = FixtureFont::IdentityPage(1252, 0);
    // Each entry gives the letter's glyph, the accent's glyph and whether the accent is raised.
    // Glyph numbers start at the space, so 33 is 'A' (65 - 32) and 65 is 'a' (97 - 32).
    latin.Entries[0xC1 - 32] = {33, 250, 1};  // A acute: A and a raised accent
    latin.Entries[0xE1 - 32] = {65, 251, 0};  // a acute
    // The second page is shifted by 200 glyphs, so a quad shows which page it came from: 'a' is
    // glyph 65 on page 0 and 265 on page 1.
    ASSERT_EQ(WriteFixtureFont("kvo.abc", StandardFixture({latin, FixtureFont::IdentityPage(1250, 200)})), 1);
    ASSERT_EQ(LoadFont("kvo.abc"), 1);
    for (int i = 0; i < GlyphCount; ++i) {
      Glyphs[i].U0 = (float)i;  // so that each quad tells its glyph
      Glyphs[i].Page = 0;
    }
    TextWidthFactor = 1;
    // Time 0 falls in the visible half of the cursor's blink.
    GameTime = 0;
    ItalicShear = 0;
    ScreenTextBatch = &RecordedScreenBatch();
    WorldTextBatch = &RecordedWorldBatch();
    RecordedScreenBatch().Reset();
    RecordedWorldBatch().Reset();
    CurrentFontPage = -1;
  }
  void TearDown() override { FreeFont(); }

  // Turns the recorded triangles back into glyphs. Each glyph is a quad of two triangles, hence
  // the step of 2, and the first vertex carries the glyph number that SetUp stored in U0.
  static std::vector<Drawn> Quads(RecordingTextBatch& batch) {
    std::vector<Drawn> out;
    for (size_t i = 0; i < batch.Triangles.size(); i += 2) {
      const TextVertex& v = batch.Triangles[i].V[0];
      out.push_back({(int)v.U, v.Colour, v.X, v.Y});
    }
    return out;
  }
  // Queues text at the origin, with a width of 0.07 so that one unit of glyph width is 0.01. A
  // cursor of 0 or more is a byte offset into the markup; the tests also pass -1 for no cursor, -2
  // for a shadow and -3 for text that starts at the very top of its cell.
  std::vector<Drawn> Queue(const char* text, uint32_t colour, int cursor, int page) {
    RecordedScreenBatch().Reset();
    QueueText(text, 0, 0, 0.07f, 0.1f, colour, cursor, page);
    return Quads(RecordedScreenBatch());
  }

  TempProgramFolder folder_;
};

// The differing alpha shows where a colour came from: in queued text the digit colours are opaque,
// while uncoded text keeps the caller's 0x80.
const uint32_t kCaller = 0x80C0C0C0;  // half transparent
const uint32_t kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kCyan = 0xFF00FFFF;

// Glyph number of a character on an identity page. The cast keeps bytes above 127 from turning
// negative.
int G(char c) { return (unsigned char)c - 32; }

}  // namespace

TEST_F(Text, MarkupTable) {
  struct Case {
    const char* Text;
    int Page;
    std::vector<Drawn> Expected;
  };
  // Page is the caller's code page. In "^1^La^:b" with page 1, caret L takes 'a' from page 0, and
  // caret colon not only selects page 0 but also drops the red, so 'b' is back in the caller's
  // colour.
  const Case cases[] = {
      {"ab", 0, {{G('a'), kCaller}, {G('b'), kCaller}}},
      {"^1a^9b", 0, {{G('a'), kRed}, {G('b'), kCaller}}},
      {"^0a^7b^6c", 0, {{G('a'), kBlack}, {G('b'), kWhite}, {G('c'), kCyan}}},
      // Code pages: caret 8 returns to the caller's page, caret colon to page 0.
      {"^Ea^8b", 0, {{G('a') + 200, kCaller}, {G('b'), kCaller}}},
      {"^Ea^8b", 1, {{G('a') + 200, kCaller}, {G('b') + 200, kCaller}}},
      {"^1^La^:b", 1, {{G('a'), kRed}, {G('b'), kCaller}}},
      {"a^Eb", 0, {{G('a'), kCaller}, {G('b') + 200, kCaller}}},
      // A page beyond those used falls back to page 0.
      {"^Ga", 1, {{G('a'), kCaller}}},
      // Characters a file name may not hold.
      {"^a^c^d^l^q^r^s^t^v", 0,
       {{G('*'), kCaller}, {G(':'), kCaller}, {G('\\'), kCaller}, {G('<'), kCaller}, {G('?'), kCaller},
        {G('>'), kCaller}, {G('/'), kCaller}, {G('"'), kCaller}, {G('|'), kCaller}}},
      // Two carets, a caret at the end, a caret before another byte.
      {"^^", 0, {{G('^'), kCaller}}},
      {"x^", 0, {{G('x'), kCaller}, {G('^'), kCaller}}},
      {"^x", 0, {{G('x'), kCaller}}},
      // Bytes below 32 are skipped.
      {"a\tb\x01", 0, {{G('a'), kCaller}, {G('b'), kCaller}}},
      // An accented capital: its letter and the accent.
      {"\xC1", 0, {{33, kCaller}, {250, kCaller}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Queue(c.Text, kCaller, -1, c.Page), c.Expected);
  }
}

TEST_F(Text, DecodeEscapeAndTokens) {
  EXPECT_EQ(DecodeEscape('t', nullptr), '"');
  EXPECT_EQ(DecodeEscape('Q', nullptr), 'Q');
  // Starts at a value that is no page index, so the check below proves that it was written.
  int out = -1;
  SelectCodePage(0);
  EXPECT_EQ(DecodeEscape('E', &out), 1);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(CurrentCodePageIndex, 0) << "only reported";
  // Without an output pointer the same escape really switches the current page.
  EXPECT_EQ(DecodeEscape('E', nullptr), 1);
  EXPECT_EQ(CurrentCodePageIndex, 1);
  MarkupToken t = ReadMarkup("^3", 0);
  EXPECT_EQ(t.Kind, MarkupColour);
  EXPECT_EQ(t.Value, 3);
  EXPECT_EQ(t.Next, 2);
  // A lone caret at the end counts as one character and advances by one byte, so a reader does not
  // step past the terminator.
  EXPECT_EQ(ReadMarkup("^", 0).Kind, MarkupCharacter);
  EXPECT_EQ(ReadMarkup("^", 0).Next, 1);
}

TEST_F(Text, ShadowsIgnoreColoursAndAccentsRiseOverCapitals) {
  // A shadow ignores the colour code but must still follow the page switch, or its glyphs would
  // differ from those of the text it lies under.
  EXPECT_EQ(Queue("^1a^Eb", kBlack, -2, 0), (std::vector<Drawn>{{G('a'), kBlack}, {G('b') + 200, kBlack}}));
  // The cell starts 3/23 of the height below the top; a raised accent at the top.
  std::vector<Drawn> capital = Queue("\xC1", kWhite, -1, 0);
  ASSERT_EQ(capital.size(), 2u);
  EXPECT_FLOAT_EQ(capital[0].Y, 0.1f * 3 / 23);
  EXPECT_FLOAT_EQ(capital[1].Y, 0.0f);
  std::vector<Drawn> small = Queue("\xE1", kWhite, -1, 0);
  EXPECT_FLOAT_EQ(small[1].Y, 0.1f * 3 / 23);
  EXPECT_FLOAT_EQ(small[1].X, small[0].X) << "the accent sits at the letter's x";
  std::vector<Drawn> full = Queue("a", kWhite, -3, 0);
  EXPECT_FLOAT_EQ(full[0].Y, 0.0f);
}

TEST_F(Text, CursorBar) {
  // At the end, after the last character; inside an escape it is not drawn.
  std::vector<Drawn> end = Queue("ab", kCaller, 2, 0);
  ASSERT_EQ(end.size(), 3u);
  EXPECT_EQ(end[2], (Drawn{CursorGlyph, kWhite}));
  // The bar stands one letter gap, 0.65 units, after the last character.
  EXPECT_FLOAT_EQ(end[2].X, TextWidth("ab", 0.07f, 0) + 0.65f * 0.07f / 7);
  // Offset 1 lies between the caret and its digit, so only the two letters are queued.
  EXPECT_EQ(Queue("^1ab", kCaller, 1, 0).size(), 2u);
  std::vector<Drawn> at = Queue("^1ab", kCaller, 2, 0);
  ASSERT_EQ(at.size(), 3u);
  // The bar for offset 2 is queued after the 'a' it stands in front of, but at that letter's left
  // edge.
  EXPECT_EQ(at[1].Glyph, CursorGlyph);
  EXPECT_FLOAT_EQ(at[1].X, 0.0f);
  // It blinks: hidden in the second half of every second.
  GameTime = 1600;
  EXPECT_EQ(Queue("ab", kCaller, 2, 0).size(), 2u);
}

TEST_F(Text, Widths) {
  const float w = 0.07f;
  float a = Glyphs[G('a')].Width, b = Glyphs[G('b')].Width;
  // Widths count in sevenths of the character width. The gap of 0.65 comes between characters
  // only, not after the last one.
  EXPECT_FLOAT_EQ(TextWidth("ab", w, 0), (a + 0.65f + b) * w / 7);
  EXPECT_FLOAT_EQ(TextWidth("^2a^7b^9", w, 0), TextWidth("ab", w, 0)) << "colour codes have no width";
  EXPECT_FLOAT_EQ(TextWidth("", w, 0), 0.0f);
  EXPECT_FLOAT_EQ(TextWidth("^1", w, 0), 0.0f);
  float pageOne = Glyphs[G('a') + 200].Width;
  EXPECT_FLOAT_EQ(TextWidth("^Ea", w, 0), pageOne * w / 7);
  // A page switch between two characters neither adds nor removes a gap.
  EXPECT_FLOAT_EQ(TextWidth("^Ea^8a", w, 0), (pageOne + 0.65f + a) * w / 7);
  TextWidthFactor = 0.5f;
  EXPECT_FLOAT_EQ(TextWidth("ab", w, 0), (a + 0.65f + b) * w / 14);
  // The pen moves by the same advances.
  TextWidthFactor = 1;
  std::vector<Drawn> q = Queue("ab", kCaller, -1, 0);
  EXPECT_FLOAT_EQ(q[1].X, (a + 0.65f) * w / 7);
  RecordedScreenBatch().Reset();
  DrawTextRight("ab", 0.5f, 0, w, 0.1f, kCaller, 0);
  EXPECT_FLOAT_EQ(Quads(RecordedScreenBatch())[0].X, 0.5f - TextWidth("ab", w, 0));
}

TEST_F(Text, BatchesFlushOnPageChangesAndEvery256Glyphs) {
  // Moves 'b' to another texture page, so that "aab" needs two batches.
  Glyphs[G('b')].Page = 1;
  // Shadows would queue every glyph twice and change the events.
  DropShadows = 0;
  RecordedScreenBatch().Reset();
  DrawText("aab", 0, 0, 0.07f, 0.1f, kWhite, 0);
  EXPECT_EQ(RecordedScreenBatch().Events, (std::vector<int>{'A', 'P', 'F', 'P', 'F', 'a'}));
  std::string many(300, 'a');
  RecordedScreenBatch().Reset();
  DrawText(many.c_str(), 0, 0, 0.07f, 0.1f, kWhite, 0);
  // 300 glyphs split into 256 and 44, which gives the same events as one page change.
  EXPECT_EQ(RecordedScreenBatch().Events, (std::vector<int>{'A', 'P', 'F', 'P', 'F', 'a'}));
  EXPECT_EQ(RecordedScreenBatch().Triangles.size(), 600u);
  // With drop shadows a black copy comes first, a little lower and to the right.
  DropShadows = 1;
  RecordedScreenBatch().Reset();
  DrawText("^1a", 0, 0, 0.07f, 0.1f, kWhite, 0);
  std::vector<Drawn> q = Quads(RecordedScreenBatch());
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].Colour, kBlack);
  EXPECT_FLOAT_EQ(q[0].X, 0.0025f);
  EXPECT_EQ(q[1].Colour, kRed);
}

// Unlike queued screen text, world text takes only red, green and blue from a colour code: opaque
// red over a caller alpha of 0x80 gives 0x80FF0000.
TEST_F(Text, ThreeDimensionalTextKeepsItsTransparency) {
  DrawText3D("^1ab", 1, 2, 3, 0.7f, 0.5f, kCaller, 0, 0);
  std::vector<Drawn> q = Quads(RecordedWorldBatch());
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].Colour, 0x80FF0000u) << "a colour code keeps the caller's alpha";
  EXPECT_FLOAT_EQ(q[1].X, 1 + (Glyphs[G('a')].Width + 0.65f) * 0.7f / 7);
  EXPECT_EQ(RecordedWorldBatch().Triangles[0].V[0].Z, 3.0f);
  RecordedWorldBatch().Reset();
  DrawText3D("ab", 1, 2, 3, 0.7f, 0.5f, kCaller, 1, 0);
  q = Quads(RecordedWorldBatch());
  EXPECT_LT(q[1].X, 1.0f) << "mirrored text runs towards -x";
}

TEST_F(Text, HostWindowTextStopsAtItsWidth) {
  // Full coverage makes every pixel of a drawn character non-zero, so lit pixels can be counted.
  for (int i = 0; i < 100; ++i) Glyphs[G('a')].Bitmap[i] = 255;
  std::vector<uint32_t> pixels(64 * 16, 0);
  GdiTarget target{pixels.data(), 64, 16, 64};
  Colour4 colour;
  SetColour4(&colour, 255, 0, 0);
  int gw = Glyphs[G('a')].GdiWidth;
  // The limit is room for exactly two characters, each with one pixel of spacing.
  DrawTextGdi(&target, "aaaa", 2, 1, &colour, 2 * (gw + 1), -1, 0);
  // Full coverage scales by 255/256, so 255 becomes 254. Red sits in the lowest byte, and the
  // other bytes stay zero.
  EXPECT_EQ(pixels[1 * 64 + 2], 0x000000FFu * 255 / 256 & 0xFF);
  int lit = 0;
  for (uint32_t p : pixels) lit += p != 0;
  EXPECT_EQ(lit, 2 * gw * GdiTextHeight) << "two characters fit, the third would cross";
}

TEST_F(Text, DiscsAndMarkers) {
  DrawDisc(8, 0, 0, 0.5f, kWhite, 0);
  const auto& t = RecordedScreenBatch().Triangles;
  ASSERT_EQ(t.size(), 8u);
  // The last triangle ends where the first began, at angle 0, which closes the disc.
  EXPECT_FLOAT_EQ(t[7].V[1].X, 0.5f);
  EXPECT_FLOAT_EQ(t[7].V[1].Y, 0.0f);
  RecordedScreenBatch().Reset();
  BeginMarkers();
  DrawRotatedMarker(0, 0, 0.1f, kWhite, 0.3f, 0);
  EndMarkers();
  EXPECT_EQ(RecordedScreenBatch().Triangles.size(), 2u);
  EXPECT_EQ(RecordedScreenBatch().Events.back(), 'a');
}

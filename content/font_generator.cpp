// The vector font "data\abc\kvo.abc" from the recipe content/font/font.txt.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "content_builder.h"
#include "font_recipe.h"
#include "frame/binary_file.h"
#include "glyph_outlines.h"
#include "ui/font.h"

namespace {

const char* kFontPath = "data\\abc\\kvo.abc";
const char* kLicencePath = "data\\abc\\DejaVu-LICENSE.txt";
const int kAccentLimit = 256;  // accents are a byte in the code pages

// Used, not an empty outline, tells whether a slot is taken: a space is used but has no contours.
struct BuiltGlyph {
  bool Used = false;
  GlyphShape Shape;
};

// State of one font build. A slot is not given back once taken, so the indices held in the two
// maps stay valid to the end.
struct FontBuild {
  const FontRecipe* Recipe = nullptr;
  OutlineFont* Font = nullptr;
  BuiltGlyph Glyphs[GlyphCount];
  std::map<uint32_t, int> OfCharacter;          // Unicode -> glyph
  std::map<std::pair<uint32_t, int>, int> OfAccent;  // (mark, centre in quarter units) -> glyph
  int NextFree = 0;

  // Hands out the lowest unused slot from NextFree up, or -1 at the limit. The cursor stays on the
  // slot it returns and steps over it next time, as that slot is now Used. Accents and characters
  // share the cursor, so once it has reached 256 no new accent can be placed.
  int Take(int limit) {
    while (NextFree < limit && Glyphs[NextFree].Used) ++NextFree;
    if (NextFree >= limit) return -1;
    Glyphs[NextFree].Used = true;
    return NextFree;
  }
};

// Follows one step of the Same map only: with a -> b and b -> c, a gives b.
uint32_t Canonical(const FontRecipe& recipe, uint32_t code) {
  auto same = recipe.Same.find(code);
  return same == recipe.Same.end() ? code : same->second;
}

// Exact comparison also demands the same point order and starting point; a contour that begins
// elsewhere counts as different.
bool SameShape(const GlyphShape& a, const GlyphShape& b) {
  if (a.Width != b.Width || a.Contours.size() != b.Contours.size()) return false;
  for (size_t k = 0; k < a.Contours.size(); ++k) {
    const Contour &ca = a.Contours[k], &cb = b.Contours[k];
    if (ca.size() != cb.size()) return false;
    for (size_t i = 0; i < ca.size(); ++i)
      if (ca[i].X != cb[i].X || ca[i].Y != cb[i].Y) return false;
  }
  return true;
}

// The glyph of a character, made when the outline font has it; -1 otherwise.
int CharacterGlyph(FontBuild& b, uint32_t code) {
  code = Canonical(*b.Recipe, code);
  auto found = b.OfCharacter.find(code);
  if (found != b.OfCharacter.end()) return found->second;
  GlyphShape shape;
  if (!LoadCharacterShape(b.Font, code, &shape)) return -1;
  // Letters that look alike in several alphabets (Latin, Greek and Cyrillic
  // capitals above all) share one glyph.
  for (int i = 0; i < GlyphCount; ++i)
    if (b.Glyphs[i].Used && SameShape(b.Glyphs[i].Shape, shape)) {
      b.OfCharacter[code] = i;
      return i;
    }
  int glyph = b.Take(GlyphCount);
  if (glyph < 0) return -1;
  b.Glyphs[glyph].Shape = shape;
  b.OfCharacter[code] = glyph;
  return glyph;
}

// An accent centred over a base glyph; accents must lie below 256.
int AccentGlyph(FontBuild& b, uint32_t mark, int base) {
  const GlyphShape& s = b.Glyphs[base].Shape;
  // The centre is rounded to quarter units so that similar bases share an accent: 2.2 and 2.3 both
  // round to 9 quarters, drawn at 2.25. The accent is thus at most an eighth of a unit off centre.
  double centre = s.Contours.empty() ? s.Width / 2 : (s.Left() + s.Right()) / 2;
  int quarters = (int)std::lround(centre * 4);
  auto key = std::make_pair(mark, quarters);
  auto found = b.OfAccent.find(key);
  if (found != b.OfAccent.end()) return found->second;
  GlyphShape shape;
  if (!LoadAccentShape(b.Font, mark, quarters / 4.0, &shape)) return -1;
  int glyph = b.Take(kAccentLimit);
  if (glyph < 0) return -1;
  b.Glyphs[glyph].Shape = shape;
  b.OfAccent[key] = glyph;
  return glyph;
}

// Tries the recipe's shapes first, then base plus accent, then a whole glyph; what none of them
// can supply keeps MissingGlyph.
CodePageEntry EntryFor(FontBuild& b, int byte, const FontRecipePage& page) {
  CodePageEntry e;
  e.Glyph = MissingGlyph;
  for (const FontShape& s : b.Recipe->Shapes)
    for (int c : s.Characters)
      if (c == byte) {
        e.Glyph = (uint16_t)s.Glyph;
        return e;
      }
  auto character = page.Characters.find(byte);
  if (character == page.Characters.end()) return e;
  uint32_t code = Canonical(*b.Recipe, character->second);
  auto split = b.Recipe->Splits.find(code);
  // A character that already has a whole glyph is not split. One whose accent found no slot in the
  // first pass got such a glyph then, and keeps it in the second.
  if (split != b.Recipe->Splits.end() && !b.OfCharacter.count(code)) {
    uint32_t base = split->second.Base;
    int baseGlyph = CharacterGlyph(b, base);
    int accent = baseGlyph >= 0 ? AccentGlyph(b, split->second.Accent, baseGlyph) : -1;
    if (accent > 0) {
      e.Glyph = (uint16_t)baseGlyph;
      e.Accent = (uint8_t)accent;
      e.Raised = split->second.Raised ? 1 : 0;
      return e;
    }
  }
  int glyph = CharacterGlyph(b, code);
  if (glyph >= 0) e.Glyph = (uint16_t)glyph;
  return e;
}

void WriteFloat(BinaryFile& f, float v) {
  int bits;
  memcpy(&bits, &v, 4);
  f.WriteInt(bits);
}

// An unused slot still gets a full record, with no points and a blank bitmap, because the file
// states GlyphCount ahead of the glyphs and their position is their index.
void WriteGlyph(BinaryFile& f, FontBuild& b, int index) {
  const GlyphShape& shape = b.Glyphs[index].Shape;
  GlyphMesh mesh = b.Glyphs[index].Used ? TessellateShape(shape) : GlyphMesh();
  f.WriteInt((int)mesh.Points.size() / 2);
  for (float v : mesh.Points) WriteFloat(f, v);
  f.WriteInt(0);  // edges: triangles suffice
  f.WriteInt((int)mesh.Triangles.size() / 3);
  for (int i : mesh.Triangles) f.WriteInt(i);
  f.WriteInt(0);  // strokes
  // The small bitmap is as wide as the reader will make it from the points.
  float width = 1;
  for (size_t i = 0; i < mesh.Points.size(); i += 2) width = std::max(width, mesh.Points[i]);
  // Seven box units make nine columns: a width of 3.5 gives 4.5, rounded to 5. The width starts at
  // 1, so there is at least one column, and the cap keeps a row within nine.
  float gdi = 9 * width / 7;
  int gdiWidth = gdi >= 9 ? 9 : (int)std::lround(gdi);
  uint8_t bitmap[100];
  RasteriseGlyphBitmap(b.Font, shape, gdiWidth, bitmap);
  f.WriteBytes(bitmap, 100);
}

// Shapes take the slot numbers the recipe gives them, so this must run before any other glyph is
// placed; the later steps leave Used slots alone.
bool BuildShapes(FontBuild& b) {
  for (const FontShape& s : b.Recipe->Shapes) {
    if (s.Glyph < 0 || s.Glyph >= GlyphCount || !MakeBuilderShape(s.Name, &b.Glyphs[s.Glyph].Shape)) {
      fprintf(stderr, "kivora_content: unknown shape %s for glyph %d\n", s.Name.c_str(), s.Glyph);
      return false;
    }
    b.Glyphs[s.Glyph].Used = true;
  }
  return true;
}

}  // namespace

int BuildVectorFont(const ContentContext& context) {
  std::string text, error;
  FontRecipe recipe;
  if (!ReadSourceFile(context.SourceFolder + "/font/font.txt", &text) || !ParseFontRecipe(text, &recipe, &error)) {
    fprintf(stderr, "kivora_content: content/font/font.txt: %s\n", error.empty() ? "cannot be read" : error.c_str());
    return 0;
  }
  // Static storage keeps the glyph table off the stack, and the assignment clears what an earlier
  // call left in it.
  static FontBuild b;
  b = FontBuild();
  b.Recipe = &recipe;
  b.Font = OpenOutlineFont(recipe.Source);
  if (!b.Font) return 0;
  if (!BuildShapes(b)) {
    CloseOutlineFont(b.Font);
    return 0;
  }
  // Glyphs 0..95 are the characters 32..127, but for the shapes among them.
  for (int c = 32; c < 128; ++c) {
    BuiltGlyph& g = b.Glyphs[c - 32];
    if (g.Used) continue;
    // A character the font lacks borrows the missing-glyph shape, which the recipe's shapes
    // supply; that is another reason for building them first.
    if (!LoadCharacterShape(b.Font, (uint32_t)c, &g.Shape)) g.Shape = b.Glyphs[MissingGlyph].Shape;
    g.Used = true;
    b.OfCharacter[(uint32_t)c] = c - 32;
  }
  // Accents first, while there is room below 256, then whole characters.
  b.NextFree = MissingGlyph + 1;
  std::vector<CodePage> pages(recipe.Pages.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t p = 0; p < recipe.Pages.size(); ++p) {
      const FontRecipePage& page = recipe.Pages[p];
      pages[p].Number = page.Number;
      for (int c = 32; c < 256; ++c) {
        CodePageEntry& e = pages[p].Entries[c - 32];
        if (c < 128) {
          e = CodePageEntry();
          // These bytes are the same in every page: 'A' (65) is glyph 33. They bypass EntryFor, so
          // a shape's character list matters only from 128 up.
          e.Glyph = (uint16_t)(c - 32);
          continue;
        }
        if (pass == 0) {
          // Only the splits, so that their accents take the low slots.
          auto character = page.Characters.find(c);
          // The entry is dropped; the call is made for the slots it takes. The second pass finds
          // the same glyphs through the maps and stores the entries.
          if (character != page.Characters.end() && recipe.Splits.count(character->second))
            (void)EntryFor(b, c, page);
          continue;
        }
        e = EntryFor(b, c, page);
      }
    }

  MakeFoldersFor(kFontPath);
  BinaryFile f;
  int ok = f.Create(nullptr, kFontPath, "ZNCHAR", 0, FontVersion);
  if (ok) {
    f.WriteInt(GlyphCount);
    for (int i = 0; i < GlyphCount; ++i) WriteGlyph(f, b, i);
    f.WriteInt((int)pages.size());
    for (const CodePage& page : pages) {
      f.WriteInt(page.Number);
      for (const CodePageEntry& e : page.Entries) {
        f.WriteShort(e.Glyph);
        f.WriteByte(e.Accent);
        f.WriteByte(e.Raised);
      }
    }
    ok = f.Close();
  }
  CloseOutlineFont(b.Font);
  if (!ok) {
    fprintf(stderr, "kivora_content: cannot write %s\n", kFontPath);
    return 0;
  }
  // The notice is part of the result: if it cannot be copied the build fails, although the font
  // itself is already written.
  std::string licence;
  if (!ReadSourceFile(context.SourceFolder + "/font/" + recipe.Licence, &licence) ||
      !WriteWholeFile(kLicencePath, licence.data(), licence.size())) {
    fprintf(stderr, "kivora_content: cannot ship the font's licence notice\n");
    return 0;
  }
  return 1;
}

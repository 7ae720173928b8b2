/*
 * LoadFont fills the global glyph table and the code pages from one file, and frees everything
 * again if any part is damaged. Each glyph is read and checked, then prepared, which derives its
 * width, edge angles and stroke curves from the raw record. Characters reach glyphs through the
 * current code page, which CodePageLookup reads. The translation and keyboard selections search
 * the loaded pages by number, so they have to run after a load.
 */
#include "ui/font.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "frame/binary_file.h"
#include "frame/debug_log.h"
#include "ui/message_lines.h"
#include "ui/code_pages.h"
#include "ui/colours.h"

Glyph Glyphs[GlyphCount];
CodePage* CodePages = nullptr;
int CodePageCount = 0, UsedCodePages = 0;
const CodePage* CurrentCodePage = nullptr;
int CurrentCodePageIndex = 0;
int NoArticle = 0;
const char CodePageLetters[MaxUsedCodePages + 1] = "LETBJCG";
const char* const CodePageNames[MaxUsedCodePages] = {"Latin 1", "Central Europe", "Turkish", "Baltic",
                                                     "Japanese", "Cyrillic", "Greek"};

Glyph::~Glyph() { Clear(); }

void Glyph::Clear() {
  delete[] Points;
  delete[] Edges;
  delete[] Triangles;
  delete[] Strokes;
  Points = nullptr;
  Edges = nullptr;
  Triangles = nullptr;
  Strokes = nullptr;
  PointCount = 0;
  EdgeCount = TriangleCount = StrokeCount = 0;
}

// Bytes left in a loaded file, so that no count can ask for more than it holds.
static long BytesLeft(const BinaryFile& f) { return f.PastEnd ? 0 : (long)(f.ReadEnd - f.ReadPtr); }

// A count read from the file: 0..65535 and its records must fit in what is left.
static int ReadCount(BinaryFile& f, int recordBytes, int* count) {
  int n = f.ReadInt();
  // The range is tested before the multiplication, so the largest product is 65535 x 40 = 2621400.
  // The upper limit also lets the counts fit the 16-bit fields of Glyph.
  if (f.PastEnd || n < 0 || n > 65535 || (long)n * recordBytes > BytesLeft(f)) return 0;
  *count = n;
  return 1;
}

static int ValidIndex(int i, int count) { return i >= 0 && i < count; }

// The order of the sections matters: edges and triangles are checked against the point count,
// strokes against the edge count. A failure leaves the glyph partly filled, and LoadFont then
// frees the whole font.
int Glyph::Read(BinaryFile& f, int) {
  Clear();
  int points = 0, edges = 0, triangles = 0, strokes = 0;
  if (!ReadCount(f, 8, &points)) return 0;
  Points = new float[(size_t)points * 2 + 2];
  PointCount = points;
  for (int i = 0; i < points * 2; ++i) {
    Points[i] = f.ReadFloat();
    if (!std::isfinite(Points[i])) return 0;
  }
  if (!ReadCount(f, 8, &edges)) return 0;
  Edges = new GlyphEdge[(size_t)edges + 1];
  EdgeCount = (uint16_t)edges;
  for (int i = 0; i < edges; ++i) {
    Edges[i].P0 = f.ReadInt();
    Edges[i].P1 = f.ReadInt();
    if (!ValidIndex(Edges[i].P0, points) || !ValidIndex(Edges[i].P1, points)) return 0;
  }
  if (!ReadCount(f, 12, &triangles)) return 0;
  Triangles = new GlyphTriangle[(size_t)triangles + 1];
  TriangleCount = (uint16_t)triangles;
  for (int i = 0; i < triangles; ++i)
    for (int& p : Triangles[i].P) {
      p = f.ReadInt();
      if (!ValidIndex(p, points)) return 0;
    }
  // A stroke record is 40 bytes: four integers, then two sides of 12 bytes each.
  if (!ReadCount(f, 40, &strokes)) return 0;
  Strokes = new GlyphStroke[(size_t)strokes + 1];
  int kept = 0;
  for (int i = 0; i < strokes; ++i) {
    // A stroke that is left out does not advance kept, so the next one reuses its slot. Its record
    // is still read in full to keep the file position right.
    GlyphStroke& s = Strokes[kept];
    s = GlyphStroke();
    s.StartEdge = f.ReadInt();
    s.EndEdge = f.ReadInt();
    s.StartSide = f.ReadInt();
    s.EndSide = f.ReadInt();
    for (GlyphStrokeSide& side : s.Sides) {
      side.Unused = f.ReadInt();
      side.StartAngle = f.ReadFloat();
      side.EndAngle = f.ReadFloat();
      if (!std::isfinite(side.StartAngle) || !std::isfinite(side.EndAngle)) return 0;
    }
    // Must come before the length test, which uses both indexes to reach into Edges and Points.
    if (!ValidIndex(s.StartEdge, edges) || !ValidIndex(s.EndEdge, edges)) return 0;
    // A stroke on an edge of no length has no cross-section: leave it out.
    auto length = [&](const GlyphEdge& e) {
      return std::hypot(Points[e.P1 * 2] - Points[e.P0 * 2], Points[e.P1 * 2 + 1] - Points[e.P0 * 2 + 1]);
    };
    // PrepareStroke divides by the half length of both edges, so neither may be zero.
    if (length(Edges[s.StartEdge]) > 0 && length(Edges[s.EndEdge]) > 0) ++kept;
  }
  StrokeCount = (uint16_t)kept;
  f.ReadBytes(Bitmap, 100);
  return f.PastEnd ? 0 : 1;
}

// An empty glyph above MissingGlyph borrows that glyph's width, so MissingGlyph has to be prepared
// first; ReadFontBody does this by going upwards. Other glyphs are as wide as their rightmost
// point, but at least 1.
void Glyph::Prepare(int index) {
  if (index > MissingGlyph && PointCount == 0) {
    Width = Glyphs[MissingGlyph].Width;
  } else {
    float largest = 1;
    for (int i = 0; i < PointCount; ++i)
      if (Points[i * 2] > largest) largest = Points[i * 2];
    Width = largest;
  }
  float gdi = 9 * Width / 7;
  // Scales 7 font units to 9 columns and stops at 9. A width of 3.5 gives 4.5, which rounds to 5.
  GdiWidth = gdi >= 9 ? 9 : (int)std::lround(gdi);
  for (int i = 0; i < EdgeCount; ++i) {
    GlyphEdge& e = Edges[i];
    // PrepareStroke reads these angles, so all edges are done before the first stroke.
    e.Angle = std::atan2(Points[e.P1 * 2 + 1] - Points[e.P0 * 2 + 1], Points[e.P1 * 2] - Points[e.P0 * 2]);
  }
  for (int i = 0; i < StrokeCount; ++i) PrepareStroke(Strokes[i]);
}

// Describes both sides of the band as offsets from one straight line P0 to P1. The offset is
// measured in multiples of a cross vector that runs from D0 at the start to D1 at the end.
// StrokePoint evaluates the result.
void Glyph::PrepareStroke(GlyphStroke& s) {
  const float pi = 3.14159265358979f;
  const GlyphEdge& ea = Edges[s.StartEdge];
  const GlyphEdge& eb = Edges[s.EndEdge];
  float a = ea.Angle + (s.StartSide != 1 ? pi : 0);
  float b = eb.Angle + (s.EndSide != 1 ? pi : 0);
  auto half = [&](const GlyphEdge& e) {
    return 0.5f * std::hypot(Points[e.P1 * 2] - Points[e.P0 * 2], Points[e.P1 * 2 + 1] - Points[e.P0 * 2 + 1]);
  };
  float hA = half(ea), hB = half(eb);
  float mA[2] = {(Points[ea.P0 * 2] + Points[ea.P1 * 2]) / 2, (Points[ea.P0 * 2 + 1] + Points[ea.P1 * 2 + 1]) / 2};
  float mB[2] = {(Points[eb.P0 * 2] + Points[eb.P1 * 2]) / 2, (Points[eb.P0 * 2 + 1] + Points[eb.P1 * 2 + 1]) / 2};
  float uA[2] = {std::cos(a), std::sin(a)}, uB[2] = {std::cos(b), std::sin(b)};
  float first0[2] = {mA[0] - hA * uA[0], mA[1] - hA * uA[1]};
  float first1[2] = {mB[0] + hB * uB[0], mB[1] + hB * uB[1]};
  float second0[2] = {mA[0] + hA * uA[0], mA[1] + hA * uA[1]};
  float second1[2] = {mB[0] - hB * uB[0], mB[1] - hB * uB[1]};
  float dFirst = std::hypot(first1[0] - first0[0], first1[1] - first0[1]);
  float dSecond = std::hypot(second1[0] - second0[0], second1[1] - second0[1]);
  float eA;
  // The shorter of the two lines joining the edge ends becomes the reference line. eA records at
  // which end of the start edge it begins.
  if (dFirst < dSecond) {
    memcpy(s.P0, first0, sizeof s.P0);
    memcpy(s.P1, first1, sizeof s.P1);
    eA = -hA;
  } else {
    memcpy(s.P0, second0, sizeof s.P0);
    memcpy(s.P1, second1, sizeof s.P1);
    eA = hA;
  }
  s.D0[0] = 2 * hA * uA[0];
  s.D0[1] = 2 * hA * uA[1];
  s.D1[0] = -2 * hB * uB[0];
  s.D1[1] = -2 * hB * uB[1];
  for (int k = 0; k < 2; ++k) {
    GlyphStrokeSide& side = s.Sides[k];
    float sAk = k == 0 ? -hA : hA;
    // H is the side's offset at both ends of the stroke. If the first line was chosen, side 0 gets
    // 0 and side 1 gets 1; otherwise they get -1 and 0.
    float H = (sAk - eA) / (2 * hA);
    float c[2] = {(s.P1[0] + H * s.D1[0]) - (s.P0[0] + H * s.D0[0]), (s.P1[1] + H * s.D1[1]) - (s.P0[1] + H * s.D0[1])};
    float chord = std::hypot(c[0], c[1]);
    // m0 and m1 are the slopes of the offset at t = 0 and t = 1. They are chosen so that with an
    // angle of 0 the side leaves or meets its edge at a right angle; other angles tilt it by their
    // tangent times the chord.
    float m0 = -(c[0] * uA[0] + c[1] * uA[1] + std::tan(side.StartAngle) * chord) / (2 * hA);
    float m1 = (c[0] * uB[0] + c[1] * uB[1] - std::tan(side.EndAngle) * chord) / (2 * hB);
    // Cubic with value H at both ends and slopes m0 and m1: at t = 1 the terms A + B + C cancel to
    // 0 and leave D, while 3A + 2B + C gives m1.
    side.A = m0 + m1;
    side.B = -2 * m0 - m1;
    side.C = m0;
    side.D = H;
  }
}

void Glyph::StrokePoint(const GlyphStroke& s, int k, float t, float* x, float* y) const {
  const GlyphStrokeSide& side = s.Sides[k];
  float f = ((side.A * t + side.B) * t + side.C) * t + side.D;
  *x = s.P0[0] + (s.P1[0] - s.P0[0]) * t + (s.D0[0] + (s.D1[0] - s.D0[0]) * t) * f;
  *y = s.P0[1] + (s.P1[1] - s.P0[1]) * t + (s.D0[1] + (s.D1[1] - s.D0[1]) * t) * f;
}

static void FreeCodePages() {
  delete[] CodePages;
  CodePages = nullptr;
  CodePageCount = UsedCodePages = 0;
  CurrentCodePage = nullptr;
  CurrentCodePageIndex = 0;
}

static void MakeDefaultCodePage() {
  AddMessage("Warning : created default codepage", &LightRed, -1);
  CodePages = new CodePage[1];
  CodePageCount = 1;
  CodePages[0].Number = 1252;
  // Characters 32 to 191 map straight to glyphs 0 to 159, so 'A' (65) gets glyph 33. The rest show
  // the missing-glyph box.
  for (int c = 32; c < 256; ++c) CodePages[0].Entries[c - 32].Glyph = (uint16_t)(c < 192 ? c - 32 : MissingGlyph);
}

static int ReadCodePages(BinaryFile& f) {
  int count = f.ReadInt();
  // A page takes 900 bytes: a 4-byte number and 224 entries of 4 bytes.
  if (f.PastEnd || count < 0 || (long)count * 900 > BytesLeft(f)) return 0;
  if (count == 0) {
    MakeDefaultCodePage();
    return 1;
  }
  CodePages = new CodePage[count];
  CodePageCount = count;
  for (int p = 0; p < count; ++p) {
    CodePage& page = CodePages[p];
    page.Number = f.ReadInt();
    for (CodePageEntry& e : page.Entries) {
      int glyph = f.ReadShort() & 0xffff;
      // The mask above undoes any sign extension. An index of 448 or more becomes 0, so later
      // lookups in Glyphs stay in range.
      e.Glyph = (uint16_t)(glyph < GlyphCount ? glyph : 0);
      e.Accent = (uint8_t)f.ReadByte();
      e.Raised = (uint8_t)f.ReadByte();
    }
  }
  return !f.PastEnd;
}

static int ReadFontBody(BinaryFile& f, int version) {
  // Versions 246 and 247 have fixed glyph counts; later ones store the count in the file. Glyphs
  // beyond the count are cleared but still prepared, so they get a width.
  int count = version == 246 ? 224 : version == 247 ? 416 : f.ReadInt();
  if (f.PastEnd || count < 0 || count > GlyphCount) return 0;
  if (version < 248) AddMessage("Warning : using obsolete font file", &LightRed, -1);
  for (int i = 0; i < GlyphCount; ++i) {
    if (i < count) {
      if (!Glyphs[i].Read(f, version)) return 0;
    } else {
      Glyphs[i].Clear();
    }
    Glyphs[i].Prepare(i);
  }
  if (version == 246) {
    MakeDefaultCodePage();
    return 1;
  }
  return ReadCodePages(f);
}

int LoadFont(const char* path) {
  // The old font goes first, so a failed load leaves no font at all.
  FreeFont();
  BinaryFile f;
  int reserved = 0, version = 0;
  if (!f.Open(nullptr, path, "ZNCHAR", &reserved, &version, FontVersion, 0)) return 0;
  int ok = version >= 246 && ReadFontBody(f, version);
  f.Close();
  if (!ok) {
    FreeFont();
    return 0;
  }
  // Has to be set before SelectCodePage, which clamps against it. It also keeps page indexes
  // within CodePageNames and CodePageLetters.
  UsedCodePages = CodePageCount < MaxUsedCodePages ? CodePageCount : MaxUsedCodePages;
  SelectCodePage(0);
  return 1;
}

void FreeFont() {
  for (Glyph& g : Glyphs) g.Clear();
  FreeCodePages();
}

// The result is the byte offset of the page, so page 2 gives 1800. With no pages loaded n becomes
// 0 and the current page null.
int QueryCodePage(int n, int* out) {
  if (n < 0 || n >= UsedCodePages) n = 0;
  if (out) {
    *out = n;
  } else {
    CurrentCodePageIndex = n;
    CurrentCodePage = CodePages ? &CodePages[n] : nullptr;
  }
  return n * 900;
}

int SelectCodePage(int n) { return QueryCodePage(n, nullptr); }

const CodePageEntry& CodePageLookup(unsigned char c) {
  static const CodePageEntry none;
  // Control characters, and every character while no page is current, get an empty entry, so
  // callers need no null check.
  if (!CurrentCodePage || c < 32) return none;
  return CurrentCodePage->Entries[c - 32];
}

// Until the language table offers its texts, the translation is English.
static const char* TranslationText(const char* key) {
  if (strcmp(key, "tx_codepage") == 0) return "1252";
  return "";
}

// The ANSI code page of the keyboard's input language; the desktop offers
// only Western layouts so far.
static int KeyboardAnsiCodePage() { return 1252; }

// If two pages share a number the later one wins; -1 means that none has it.
static int LastPageNumbered(int number) {
  int found = -1;
  for (int i = 0; i < UsedCodePages; ++i)
    if (CodePages[i].Number == number) found = i;
  return found;
}

void SelectTranslationCodePage() {
  int page = LastPageNumbered(atoi(TranslationText("tx_codepage")));
  if (page < 0) {
    page = 0;
    AddMessage("Warning : translation uses an unknown codepage", &LightRed, -1);
  }
  TranslationCodePage = page;
  SelectCodePage(page);
  NoArticle = strcasecmp(TranslationText("tx_noun_adj"), "na") == 0;
}

// Stores the keyboard's page without making it current. An unknown page is stored as 0, but the
// local value stays negative so that the text says so and CodePageNames is not indexed with -1.
void SelectKeyboardCodePage(int report) {
  int page = LastPageNumbered(KeyboardAnsiCodePage());
  KeyboardCodePage = page < 0 ? 0 : page;
  char line[128];
  if (report) {
    snprintf(line, sizeof line, "%s : %s", "Keyboard", page < 0 ? "unknown" : CodePageNames[page]);
    AddMessage(line, &Grey, -1);
  } else {
    snprintf(line, sizeof line, "%s : %s", "kb", page < 0 ? "?" : CodePageNames[page]);
    WriteDebugLog(line);
  }
}

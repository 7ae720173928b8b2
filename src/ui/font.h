// The vector font "data\abc\kvo.abc": 448 glyphs designed in a box 7 units
// wide and 9 high (y up, baseline near 2), and the code pages that map the
// characters 32..255 of each Windows character set to a glyph and an accent.
#pragma once
#include <cstdint>

struct BinaryFile;

struct GlyphEdge {
  int P0 = 0, P1 = 0;
  float Angle = 0;  // atan2(y1 - y0, x1 - x0)
};

struct GlyphTriangle {
  int P[3] = {};
};

struct GlyphStrokeSide {
  int Unused = 0;
  float StartAngle = 0, EndAngle = 0;  // from the file
  float A = 0, B = 0, C = 0, D = 0;    // the side's cubic, computed
};

// A curved band between two edges.
struct GlyphStroke {
  int StartEdge = 0, EndEdge = 0;
  int StartSide = 0, EndSide = 0;  // 1 = the edge's own direction, 0 = reversed
  float P0[2] = {}, P1[2] = {}, D0[2] = {}, D1[2] = {};
  GlyphStrokeSide Sides[2];
};

struct CodePageEntry {
  uint16_t Glyph = 0;   // 0 = nothing drawn
  uint8_t Accent = 0;   // 0 = none
  uint8_t Raised = 0;   // 1 = the accent is drawn at the top of the line
};

struct CodePage {
  int Number = 0;  // Windows code page, e.g. 1252
  CodePageEntry Entries[224];  // characters 32..255
};
static_assert(sizeof(CodePage) == 900, "code page records are copied as they are");

class Glyph {
 public:
  virtual ~Glyph();

  int PointCount = 0;
  float* Points = nullptr;  // (x, y) pairs
  uint16_t EdgeCount = 0, TriangleCount = 0, StrokeCount = 0;
  GlyphEdge* Edges = nullptr;
  GlyphTriangle* Triangles = nullptr;
  GlyphStroke* Strokes = nullptr;
  int GdiWidth = 0;     // columns of the small bitmap, 0..9
  float Width = 1;      // advance width in font units
  int Page = -1;        // font texture holding the glyph
  float U0 = 0, U1 = 0, V0 = 0, V1 = 0;
  uint8_t Bitmap[100] = {};  // 11 rows of GdiWidth alpha bytes

  // Frees the arrays and clears the counts.
  void Clear();
  // One glyph record. 0 when the record is damaged: a count that does not fit
  // the file, an index out of range or a point that is not a number.
  int Read(BinaryFile& file, int version);
  void Prepare(int index);
  // Into the software surface; x, y the top-left of the box and w, h its size,
  // in surface units (-1..+1); colour the fill value.
  void Rasterise(float x, float y, float w, float h, uint32_t colour) const;
  // Side k of stroke s at t (0..1), in font units.
  void StrokePoint(const GlyphStroke& s, int k, float t, float* x, float* y) const;
  void QueueQuad(float x, float y, float w, float h, uint32_t colour) const;
  void QueueQuad3D(float x, float y, float z, float w, float h, uint32_t colour, int mirrored) const;

 private:
  void PrepareStroke(GlyphStroke& s);
};

enum { GlyphCount = 448, CursorGlyph = 92, MissingGlyph = 95, MarkerGlyph = 111, TickGlyph = 117 };
enum { FontVersion = 248, MaxUsedCodePages = 7 };

extern Glyph Glyphs[GlyphCount];
extern CodePage* CodePages;
extern int CodePageCount, UsedCodePages;
extern const CodePage* CurrentCodePage;
extern int CurrentCodePageIndex;
extern int TranslationCodePage, KeyboardCodePage;
extern int NoArticle;
extern const char CodePageLetters[MaxUsedCodePages + 1];  // "LETBJCG"
extern const char* const CodePageNames[MaxUsedCodePages];

// 1 on success; 0 when the file is missing, fails its header check, is older
// than version 246 or is damaged (start-up then stops).
int LoadFont(const char* path);
void FreeFont();
// Makes page n current (page 0 when n is not below UsedCodePages); returns n x 900.
int SelectCodePage(int n);
// The same clamping; with out given it only writes the clamped index there.
int QueryCodePage(int n, int* out);
void SelectTranslationCodePage();
void SelectKeyboardCodePage(int report);
// The entry of a character in the current page.
const CodePageEntry& CodePageLookup(unsigned char c);

// Drawing markup text as glyph quads: on screen (the screen batch), in the 3D
// scene (the 3D batch) and into the host window's pixels; measuring it; and a
// few 2D shapes on the same batches.
//
// Sizes: w is the glyph width scale (a glyph advances (Width + 0.65) x w / 7),
// h the text height, both in screen units; x, y the top-left corner; colour
// an ARGB word; cursor a raw byte index (-1 none, -2 a shadow copy that
// ignores colour codes, -3 glyphs at the full height h); codePage the page
// the text starts in.
#pragma once
#include <cstdint>

extern int CurrentFontPage;  // -1 none
extern int FontPageGlyphCount;
extern float ItalicShear;
extern int DropShadows;  // "Allow Drop "
enum { GdiTextHeight = 11 };

void QueueText(const char* text, float x, float y, float w, float h, uint32_t colour, int cursor, int codePage);
void DrawTextShadowed(const char* text, float x, float y, float w, float h, uint32_t colour, int codePage);
void DrawText(const char* text, float x, float y, float w, float h, uint32_t colour, int codePage);
void DrawTextRight(const char* text, float xRight, float y, float w, float h, uint32_t colour, int codePage);
void DrawTextWithCursor(const char* text, float x, float y, float w, float h, uint32_t colour, int cursor,
                        int codePage);
void DrawCentredText(const char* text, float w, float h, uint32_t colour);
void DrawCentredTextLower(const char* text, float w, float h, uint32_t colour);
float TextWidth(const char* text, float w, int codePage);
void DrawText3D(const char* text, float x, float y, float z, float w, float h, uint32_t colour, int mirrored,
                int codePage);

// The host window's pixels: Windows colour values (red in the low byte).
struct GdiTarget {
  uint32_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  int Pitch = 0;  // pixels from one row to the next
};
struct Colour4;
void DrawTextGdi(GdiTarget* target, const char* text, int x, int y, const Colour4* colour, int maxWidth,
                 int cursor, int codePage);

void DrawDisc(int segments, float x, float y, float radius, uint32_t colour, int aspect);
void DrawTexturedSquare(float x, float y, float half, uint32_t colour, int aspect);
void BeginMarkers();
void DrawRotatedMarker(float x, float y, float half, uint32_t colour, float angle, int aspect);
void EndMarkers();

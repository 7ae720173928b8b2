/*
 * Turns text with caret markup into glyph quads for the screen or world batch, or into pixels of a
 * GDI target. Each drawing function walks the tokens from ReadMarkup, switching colour and code
 * page on the way and moving a pen past each character. Batched glyphs gather per font page and
 * are flushed when the page changes or the run ends. The selected code page, CurrentFontPage and
 * FontPageGlyphCount are shared, so one text run must end before another begins. The file also
 * draws discs, squares and rotated markers through the screen batch.
 */
#include "ui/text_draw.h"

#include <cmath>

#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/text_batch.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/font_textures.h"
#include "ui/text_markup.h"

// Page the batch is set to: -1 before the first glyph of a run, FontPageSlots for glyphs without a
// texture.
int CurrentFontPage = -1;
int FontPageGlyphCount = 0;
// Sideways shift of a glyph's top corners, in screen units; 0 draws upright letters.
float ItalicShear = 0;
int DropShadows = 1;

// Space after a character, in the same units as Glyph::Width, of which 7 fill the nominal width w.
static const float kGap = 0.65f;
static const uint32_t kOpaqueWhite = 0xFFFFFFFFu, kOpaqueBlack = 0xFF000000u;

// A glyph that is on no page is drawn without a texture; the batch tells the
// two apart by the page it is given.
static int BatchPage(int page) { return page >= 0 && page < FontPageSlots ? page : FontPageSlots; }

// Selects the glyph's page, first flushing what was queued for the previous one, since a batch
// draws with a single page. It also flushes after 256 glyphs on the same page. Callers add to
// FontPageGlyphCount themselves.
static void UseFontPage(TextBatch* batch, int page) {
  int wanted = BatchPage(page);
  if (wanted == CurrentFontPage && FontPageGlyphCount < 256) return;
  if (CurrentFontPage != -1) batch->Flush();
  batch->SelectFontPage(wanted < FontPageSlots ? wanted : -1);
  CurrentFontPage = wanted;
  FontPageGlyphCount = 0;
}

static TextVertex Vertex(float x, float y, float z, uint32_t colour, float u, float v) {
  TextVertex t;
  t.X = x, t.Y = y, t.Z = z, t.Colour = colour, t.U = u, t.V = v;
  return t;
}

void Glyph::QueueQuad(float x, float y, float w, float h, uint32_t colour) const {
  UseFontPage(ScreenTextBatch, Page);
  ++FontPageGlyphCount;
  // Width counts sevenths of w, so a glyph of Width 7 is exactly w wide.
  float right = x + w * Width / 7;
  TextVertex topLeft = Vertex(x + ItalicShear, y, 0, colour, U0, V0);
  TextVertex bottomLeft = Vertex(x, y + h, 0, colour, U0, V1);
  TextVertex topRight = Vertex(right + ItalicShear, y, 0, colour, U1, V0);
  TextVertex bottomRight = Vertex(right, y + h, 0, colour, U1, V1);
  ScreenTextBatch->AddTriangle(topLeft, topRight, bottomRight);
  ScreenTextBatch->AddTriangle(topLeft, bottomRight, bottomLeft);
}

// Unlike on the screen, y grows upward here, so the bottom is y - h. Mirrored glyphs extend toward
// smaller x.
void Glyph::QueueQuad3D(float x, float y, float z, float w, float h, uint32_t colour, int mirrored) const {
  UseFontPage(WorldTextBatch, Page);
  ++FontPageGlyphCount;
  float far = mirrored ? x - w * Width / 7 : x + w * Width / 7;
  TextVertex topNear = Vertex(x, y, z, colour, U0, V0);
  TextVertex bottomNear = Vertex(x, y - h, z, colour, U0, V1);
  TextVertex topFar = Vertex(far, y, z, colour, U1, V0);
  TextVertex bottomFar = Vertex(far, y - h, z, colour, U1, V1);
  // Mirroring reverses the corner order, so the triangles are listed the other way round to keep
  // the same winding.
  if (mirrored) {
    WorldTextBatch->AddTriangle(topNear, bottomFar, topFar);
    WorldTextBatch->AddTriangle(topNear, bottomNear, bottomFar);
  } else {
    WorldTextBatch->AddTriangle(topNear, topFar, bottomFar);
    WorldTextBatch->AddTriangle(topNear, bottomFar, bottomNear);
  }
}

// Bit 1 is red, 2 green and 4 blue: 3 gives yellow and 7 white.
static uint32_t ColourOfBits(int bits) {
  return PackVertexColour(bits & 1 ? 255 : 0, bits & 2 ? 255 : 0, bits & 4 ? 255 : 0);
}

// The page part of caret-8 and caret-colon.
static void RestorePage(int code, int callerPage) {
  if (code == '8') SelectCodePage(callerPage);
  if (code == ':') SelectCodePage(0);
}

// For Width 7 and w = 0.07 the pen moves 0.0765. An accent adds nothing, as it shares its letter's
// cell.
static float Advance(const CodePageEntry& e, float w) { return (Glyphs[e.Glyph].Width + kGap) * w / 7; }

// Queues only; blending and the final flush belong to the caller. A cursor of 0 or more is a byte
// offset in text, -1 means none, -2 ignores colour markup, as shadows need, and -3 lets letters
// fill the full height.
void QueueText(const char* text, float x, float y, float w, float h, uint32_t colour, int cursor, int codePage) {
  SelectCodePage(codePage);
  w *= TextWidthFactor;
  // The cursor blinks: it shows during the first half of each second.
  if (cursor >= 0 && GameTime % 1000 > 500) cursor = -1;
  // The top 3/23 of the line is left free for raised accents: a height of 0.23 puts letters 0.03
  // lower and makes them 0.20 tall.
  float cellTop = y + h * 3 / 23, cellHeight = h * 20 / 23;
  if (cursor == -3) cellTop = y, cellHeight = h;
  uint32_t current = colour;
  float pen = x;
  int i = 0;
  // i has to be the offset at which the current token starts, so it takes t.Next before the next
  // token is read.
  for (MarkupToken t = ReadMarkup(text, 0); t.Kind != MarkupEnd; i = t.Next, t = ReadMarkup(text, i)) {
    if (t.Kind == MarkupColour) {
      if (cursor != -2) current = ColourOfBits(t.Value);
    } else if (t.Kind == MarkupRestore) {
      if (cursor != -2) current = colour;
      RestorePage(t.Value, codePage);
    } else if (t.Kind == MarkupPage) {
      SelectCodePage(t.Value);
    } else if (t.Kind == MarkupCharacter) {
      const CodePageEntry& e = CodePageLookup((unsigned char)t.Value);
      if (e.Glyph) Glyphs[e.Glyph].QueueQuad(pen, cellTop, w, cellHeight, current);
      if (e.Accent) Glyphs[e.Accent].QueueQuad(pen, e.Raised ? y : cellTop, w, cellHeight, current);
      // Compared with the token's start, so the cursor stands on the character it precedes.
      if (i == cursor) Glyphs[CursorGlyph].QueueQuad(pen, y, w, h, kOpaqueWhite);
      pen += Advance(e, w);
    }
  }
  // Here i is the offset after the last token, which covers a cursor behind the text and one in an
  // empty text.
  if (i == cursor) Glyphs[CursorGlyph].QueueQuad(pen, y, w, h, kOpaqueWhite);
}

// The shadow is queued first so that the text covers it. Its -2 keeps coloured passages black.
void DrawTextShadowed(const char* text, float x, float y, float w, float h, uint32_t colour, int codePage) {
  if (DropShadows) QueueText(text, x + 0.0025f, y + 0.005f, w, h, kOpaqueBlack, -2, codePage);
  QueueText(text, x, y, w, h, colour, -1, codePage);
}

// Forgetting the page forces the first glyph to select its own, whatever the batch was used for in
// between.
static void BeginTextRun(TextBatch* batch) {
  batch->SetAlphaBlending(1);
  CurrentFontPage = -1;
}

// The flush comes before blending goes off, or the last glyphs would be drawn without it. A page
// still at -1 means that no glyph was queued.
static void EndTextRun(TextBatch* batch) {
  if (CurrentFontPage != -1) batch->Flush();
  batch->SetAlphaBlending(0);
}

void DrawText(const char* text, float x, float y, float w, float h, uint32_t colour, int codePage) {
  BeginTextRun(ScreenTextBatch);
  DrawTextShadowed(text, x, y, w, h, colour, codePage);
  EndTextRun(ScreenTextBatch);
}

// Works because TextWidth applies the same width factor and markup as QueueText. Like that
// function, it leaves blending and flushing to the caller.
void DrawTextRight(const char* text, float xRight, float y, float w, float h, uint32_t colour, int codePage) {
  QueueText(text, xRight - TextWidth(text, w, codePage), y, w, h, colour, -1, codePage);
}

void DrawTextWithCursor(const char* text, float x, float y, float w, float h, uint32_t colour, int cursor,
                        int codePage) {
  BeginTextRun(ScreenTextBatch);
  QueueText(text, x, y, w, h, colour, cursor, codePage);
  EndTextRun(ScreenTextBatch);
}

// Zero is the middle of the screen in x, so the text starts half its width to the left.
static void DrawCentredAt(const char* text, float centreY, float w, float h, uint32_t colour) {
  float width = TextWidth(text, w, TranslationCodePage);
  DrawTextShadowed(text, -width / 2, centreY - h / 2, w, h, colour, TranslationCodePage);
}

void DrawCentredText(const char* text, float w, float h, uint32_t colour) { DrawCentredAt(text, -0.55f, w, h, colour); }
void DrawCentredTextLower(const char* text, float w, float h, uint32_t colour) {
  DrawCentredAt(text, -0.3f, w, h, colour);
}

float TextWidth(const char* text, float w, int codePage) {
  SelectCodePage(codePage);
  float scale = w * TextWidthFactor;
  float sum = 0;
  int characters = 0;
  for (MarkupToken t = ReadMarkup(text, 0); t.Kind != MarkupEnd; t = ReadMarkup(text, t.Next)) {
    if (t.Kind == MarkupPage) SelectCodePage(t.Value);
    if (t.Kind == MarkupRestore) RestorePage(t.Value, codePage);
    if (t.Kind != MarkupCharacter) continue;
    sum += Advance(CodePageLookup((unsigned char)t.Value), scale);
    ++characters;
  }
  // No gap follows the last character; a text without characters is 0 wide.
  return characters ? sum - kGap * scale / 7 : 0;
}

// Does not apply TextWidthFactor: w is used as given, for glyphs and advance alike.
void DrawText3D(const char* text, float x, float y, float z, float w, float h, uint32_t colour, int mirrored,
                int codePage) {
  SelectCodePage(codePage);
  BeginTextRun(WorldTextBatch);
  WorldTextBatch->SetIdentityView(1);
  uint32_t current = colour;
  for (MarkupToken t = ReadMarkup(text, 0); t.Kind != MarkupEnd; t = ReadMarkup(text, t.Next)) {
    // Markup replaces only the colour; the caller's alpha stays, so a translucent text remains so
    // throughout.
    if (t.Kind == MarkupColour) current = (colour & 0xFF000000u) | (ColourOfBits(t.Value) & 0x00FFFFFFu);
    if (t.Kind == MarkupRestore) {
      current = colour;
      RestorePage(t.Value, codePage);
    }
    if (t.Kind == MarkupPage) SelectCodePage(t.Value);
    if (t.Kind != MarkupCharacter) continue;
    const CodePageEntry& e = CodePageLookup((unsigned char)t.Value);
    if (e.Glyph) Glyphs[e.Glyph].QueueQuad3D(x, y, z, w, h, current, mirrored);
    // 0.15 is 3/20, the same lift relative to the letter height as on the screen, and upward means
    // adding to y.
    if (e.Accent) Glyphs[e.Accent].QueueQuad3D(x, e.Raised ? y + 0.15f * h : y, z, w, h, current, mirrored);
    x += mirrored ? -Advance(e, w) : Advance(e, w);
  }
  // Flushes while the identity view is still set; the queued glyphs depend on it.
  EndTextRun(WorldTextBatch);
  WorldTextBatch->SetIdentityView(0);
}

// White bar one pixel wide. Rows are tested one by one, so a bar partly outside the target is
// still drawn in part.
static void GdiBar(GdiTarget* target, int x, int y) {
  if (x < 0 || x >= target->Width) return;
  for (int row = 0; row < GdiTextHeight; ++row)
    if (y + row >= 0 && y + row < target->Height) target->Pixels[(y + row) * target->Pitch + x] = 0x00FFFFFFu;
}

// Writes pixels directly, without a batch. Here the cursor is compared with the offset after a
// character, so position 0 needs the bar drawn before the loop.
void DrawTextGdi(GdiTarget* target, const char* text, int x, int y, const Colour4* colour, int maxWidth,
                 int cursor, int codePage) {
  SelectCodePage(codePage);
  if (!target || !target->Pixels) return;
  if (cursor == 0) GdiBar(target, x, y);
  int r = colour->R, g = colour->G, b = colour->B;
  int pen = x;
  for (MarkupToken t = ReadMarkup(text, 0); t.Kind != MarkupEnd; t = ReadMarkup(text, t.Next)) {
    if (t.Kind == MarkupColour) {
      r = t.Value & 1 ? 255 : 0, g = t.Value & 2 ? 255 : 0, b = t.Value & 4 ? 255 : 0;
    } else if (t.Kind == MarkupRestore) {
      r = colour->R, g = colour->G, b = colour->B;
      RestorePage(t.Value, codePage);
    } else if (t.Kind == MarkupPage) {
      SelectCodePage(t.Value);
    } else if (t.Kind == MarkupCharacter) {
      const Glyph& glyph = Glyphs[CodePageLookup((unsigned char)t.Value).Glyph];
      // Stops at the first glyph that does not fit whole, so neither later text nor a cursor
      // behind it is drawn.
      if (pen + glyph.GdiWidth > x + maxWidth) return;
      for (int row = 0; row < GdiTextHeight; ++row)
        for (int col = 0; col < glyph.GdiWidth; ++col) {
          int a = glyph.Bitmap[row * glyph.GdiWidth + col];
          int px = pen + col, py = y + row;
          // Faint coverage below 65 leaves the pixel as it is. Anything stronger overwrites it
          // with the colour scaled by coverage, without mixing in the background: red 200 at
          // coverage 128 gives 100. Red goes in the low byte.
          if (a < 65 || px < 0 || py < 0 || px >= target->Width || py >= target->Height) continue;
          target->Pixels[py * target->Pitch + px] =
              (uint32_t)(r * a / 256) | (uint32_t)(g * a / 256) << 8 | (uint32_t)(b * a / 256) << 16;
        }
      pen += glyph.GdiWidth + 1;
      // The pen has already passed the one-pixel gap, so pen - 1 puts the bar into that gap.
      if (t.Next == cursor) GdiBar(target, pen - 1, y);
    }
  }
}

// The vertical size of a horizontal one on the display, when asked.
static float AspectScale(int aspect) {
  if (!aspect || DisplayHeight <= 0) return 1;
  float a = (float)DisplayWidth / (float)DisplayHeight;
  return TripleScreenFlag ? a / 3 : a;
}

// A fan of triangles around the centre. Angles run anticlockwise on the screen, so next is listed
// before previous to give the clockwise order of the glyph quads.
void DrawDisc(int segments, float x, float y, float radius, uint32_t colour, int aspect) {
  if (segments <= 0) return;
  float vertical = radius * AspectScale(aspect);
  TextVertex centre = Vertex(x, y, 0, colour, 0, 0);
  TextVertex previous = Vertex(x + radius, y, 0, colour, 0, 0);
  const float step = 6.28318530717959f / (float)segments;
  for (int i = 1; i <= segments; ++i) {
    float angle = step * (float)i;
    // The last corner repeats the first exactly; a computed one could differ by rounding and leave
    // a gap.
    TextVertex next = i == segments ? Vertex(x + radius, y, 0, colour, 0, 0)
                                    : Vertex(x + std::cos(angle) * radius, y - std::sin(angle) * vertical, 0, colour, 0, 0);
    ScreenTextBatch->AddTriangle(centre, next, previous);
    previous = next;
  }
}

// Spreads the whole of the selected texture over the square; choosing that texture is up to the
// caller.
void DrawTexturedSquare(float x, float y, float half, uint32_t colour, int aspect) {
  float hy = half * AspectScale(aspect);
  TextVertex topLeft = Vertex(x - half, y - hy, 0, colour, 0, 0);
  TextVertex topRight = Vertex(x + half, y - hy, 0, colour, 1, 0);
  TextVertex bottomRight = Vertex(x + half, y + hy, 0, colour, 1, 1);
  TextVertex bottomLeft = Vertex(x - half, y + hy, 0, colour, 0, 1);
  ScreenTextBatch->AddTriangle(topLeft, topRight, bottomRight);
  ScreenTextBatch->AddTriangle(topLeft, bottomRight, bottomLeft);
}

// Selects the marker's page once for all markers up to EndMarkers. It bypasses CurrentFontPage, so
// texts must not be queued in between.
void BeginMarkers() {
  ScreenTextBatch->SetAlphaBlending(1);
  const Glyph& marker = Glyphs[MarkerGlyph];
  ScreenTextBatch->SelectFontPage(BatchPage(marker.Page) < FontPageSlots ? marker.Page : -1);
}

// At angle 0 the corners with the glyph's top edge lie on the right, so its top points along the
// angle, which turns anticlockwise. A half of 0.01 gives a radius of 0.01414, which puts the
// corners 0.01 from the centre each way before the vertical scaling.
void DrawRotatedMarker(float x, float y, float half, uint32_t colour, float angle, int aspect) {
  const Glyph& marker = Glyphs[MarkerGlyph];
  float scale = AspectScale(aspect);
  const float quarter = 1.57079632679490f;
  // Corners at angle - pi/4 and on by quarter turns, at the square's half-diagonal.
  float radius = half * 1.41421356f;
  const float u[4] = {marker.U0, marker.U1, marker.U1, marker.U0};
  const float v[4] = {marker.V0, marker.V0, marker.V1, marker.V1};
  TextVertex corner[4];
  for (int k = 0; k < 4; ++k) {
    float a = angle - quarter / 2 + quarter * (float)k;
    corner[k] = Vertex(x + std::cos(a) * radius, y - std::sin(a) * radius * scale, 0, colour, u[k], v[k]);
  }
  ScreenTextBatch->AddTriangle(corner[0], corner[1], corner[2]);
  ScreenTextBatch->AddTriangle(corner[0], corner[2], corner[3]);
}

// Draws the gathered markers while blending is still on.
void EndMarkers() {
  ScreenTextBatch->Flush();
  ScreenTextBatch->SetAlphaBlending(0);
}

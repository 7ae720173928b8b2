/*
 * Paints spans, rectangles and triangles into the buffer at SoftSurface, using shared state
 * throughout. A colour and a row are set first, then SoftFillSpan writes between two x positions
 * of that row; the shapes repeat this row by row. Triangles read their corners from TriangleX and
 * TriangleY and follow two edges downward with integer error terms. SoftSurfaceTarget swaps the
 * whole state to another image for a scope.
 */
#include "ui/soft_fill.h"

#include <cstring>

#include "frame/globals.h"
#include "ui/colours.h"

uint8_t* SoftSurface = nullptr;
int SoftPitch = 0;
int SoftBitsPerPixel = 32;
int SoftClipTop = 0, SoftClipBottom = 0;
uint32_t SoftColour = 0;
uint32_t SoftColourDoubled = 0;
uint8_t* SoftRow = nullptr;
int TriangleX[3] = {}, TriangleY[3] = {};

// Kept beside SoftRow so that SoftFillSpan can tell whether the row lies on the surface.
static int SoftRowIndex = 0;

// The doubled value holds the low 16 bits twice, so that one 32-bit write fills two 16-bit pixels.
void SoftSetColour(uint32_t value) {
  SoftColour = value;
  SoftColourDoubled = (value & 0xFFFF) | ((value & 0xFFFF) << 16);
}

void SoftSetRow(int y) {
  SoftRowIndex = y;
  SoftRow = SoftSurface + (intptr_t)y * SoftPitch;
}

// Spans are clipped to the surface width, and rows outside the surface are
// skipped, so no shape can write outside the buffer.
void SoftFillSpan(int x0, int x1) {
  if (!SoftSurface || SoftRowIndex < 0 || SoftRowIndex >= DisplayHeight) return;
  if (x0 < 0) x0 = 0;
  if (x1 > DisplayWidth) x1 = DisplayWidth;
  if (x1 <= x0) return;
  if (SoftBitsPerPixel == 32) {
    uint32_t* p = (uint32_t*)(void*)SoftRow;
    for (int x = x0; x < x1; ++x) p[x] = SoftColour;
    return;
  }
  // 16 bits a pixel: two pixels a word, with a lone pixel at an unaligned
  // start and at an odd end.
  uint16_t* p = (uint16_t*)(void*)SoftRow;
  uint16_t single = (uint16_t)SoftColour;
  int x = x0;
  // Brings the address to a multiple of 4. On an aligned row a span from 1 to 4 writes pixel 1
  // alone, then 2 and 3 as a pair.
  if ((((uintptr_t)(p + x)) & 3) != 0) p[x++] = single;
  int left = x1 - x;
  for (; left >= 2; left -= 2, x += 2) memcpy(p + x, &SoftColourDoubled, 4);
  if (left == 1) p[x] = single;
}

// Only rows are clipped here; SoftFillSpan clips the columns.
void SoftFillRect(int x0, int y0, int x1, int y1, uint32_t value) {
  SoftSetColour(value);
  if (y0 < 0) y0 = 0;
  if (y1 > DisplayHeight) y1 = DisplayHeight;
  for (int y = y0; y < y1; ++y) {
    SoftSetRow(y);
    SoftFillSpan(x0, x1);
  }
}

void SoftClear(uint32_t value) { SoftFillRect(0, 0, DisplayWidth, DisplayHeight, value); }

// Prepares an edge running down from one corner to another. X is the whole starting pixel, DX and
// DY are lengths in quarter pixels, and Step is the sideways direction. Error starts from the
// corner's fractions fx and fy, so corners between pixels shift the point where X first moves.
void SoftEdgeSetup(SoftEdge* e, int from, int to) {
  int fx = TriangleX[from] & 3, fy = TriangleY[from] & 3;
  e->X = TriangleX[from] >> 2;
  e->DY = TriangleY[to] - TriangleY[from];
  if (TriangleX[from] <= TriangleX[to]) {
    e->Step = 1;
    e->DX = TriangleX[to] - TriangleX[from];
  } else {
    e->Step = -1;
    e->DX = TriangleX[from] - TriangleX[to];
  }
  // An edge at exactly 45 degrees counts as steep, so a steep edge moves at most one pixel per
  // row.
  if (e->DX > e->DY) {
    e->XMajor = 1;
    e->Error = (fy * e->DX) >> 2;
    if (e->Step == 1)
      e->Error = e->Error - ((fx * e->DY) >> 2) + e->DY;
    else
      e->Error = e->Error + ((fx * e->DY) >> 2);
  } else {
    e->XMajor = 0;
    e->Error = e->Step == 1 ? (fx * e->DY) >> 2 : e->DY - ((fx * e->DY) >> 2);
    e->Error = e->Error - ((fy * e->DX) >> 2) + e->DX;
  }
}

static void StepXMajor(SoftEdge& e) {
  // A flat edge has DY 0 and would never raise Error enough to end the loop below.
  if (!e.XMajor || e.DY <= 0) return;
  while (e.Error < e.DX) {
    e.Error += e.DY;
    e.X += e.Step;
  }
  e.Error -= e.DX;
}

// With DX 2, DY 8 and whole-pixel corners, Error starts at 2 and X moves after the third row, then
// every fourth.
static void StepYMajor(SoftEdge& e) {
  if (e.XMajor) return;
  e.Error += e.DX;
  if (e.Error >= e.DY) {
    e.X += e.Step;
    e.Error -= e.DY;
  }
}

// Spans run from first to second, so the corners must be listed with the one after the top on the
// left; rows where first is not left of second stay empty. lastRow itself is not painted.
void SoftFillTriangle(uint32_t value) {
  int top = 0;
  if (TriangleY[1] < TriangleY[top]) top = 1;
  if (TriangleY[2] < TriangleY[top]) top = 2;
  int largest = TriangleY[0];
  if (TriangleY[1] > largest) largest = TriangleY[1];
  if (TriangleY[2] > largest) largest = TriangleY[2];
  int bottom = SoftClipBottom < DisplayHeight ? SoftClipBottom : DisplayHeight;
  int lastRow = largest >> 2;
  if (lastRow > bottom) lastRow = bottom;
  int firstRow = TriangleY[top] >> 2;
  SoftSetColour(value);
  SoftSetRow(firstRow);
  if (firstRow < 0) return;

  int next = (top + 1) % 3, prev = (top + 2) % 3;
  SoftEdge first{}, second{};
  SoftEdgeSetup(&first, top, next);
  SoftEdgeSetup(&second, top, prev);
  int nextRow = TriangleY[next] >> 2, prevRow = TriangleY[prev] >> 2;
  int middleRow = nextRow < prevRow ? nextRow : prevRow;
  for (int row = firstRow; row < lastRow; ++row) {
    // One edge ends at the middle corner and is set up again from there to the lowest one. With a
    // flat top this happens in the first row.
    if (row == middleRow) {
      if (nextRow <= prevRow)
        SoftEdgeSetup(&first, next, prev);
      else
        SoftEdgeSetup(&second, prev, next);
    }
    // Shallow edges move before the span and steep ones after it; each step function ignores edges
    // of the other kind.
    StepXMajor(first);
    StepXMajor(second);
    // Rows above the clip are still stepped through, so the edges arrive at the first visible row
    // in the right place.
    if (row >= SoftClipTop && first.X < second.X) SoftFillSpan(first.X, second.X);
    StepYMajor(first);
    StepYMajor(second);
    SoftSetRow(row + 1);
  }
}

// The old values are saved before the body overwrites them, so nested targets unwind correctly.
// The pixels stay the caller's and must outlive this object. While it exists, all readers of
// DisplayWidth and DisplayHeight see the image's side.
SoftSurfaceTarget::SoftSurfaceTarget(uint16_t* pixels, int side)
    : surface_(SoftSurface),
      pitch_(SoftPitch),
      bits_(SoftBitsPerPixel),
      clipTop_(SoftClipTop),
      clipBottom_(SoftClipBottom),
      width_(DisplayWidth),
      height_(DisplayHeight),
      packer_(PackSurfacePixel) {
  SoftSurface = (uint8_t*)pixels;
  SoftPitch = side * 2;
  SoftBitsPerPixel = 16;
  PackSurfacePixel = PackPixel565;
  DisplayWidth = DisplayHeight = side;
  SoftClipTop = 0;
  SoftClipBottom = side;
}

SoftSurfaceTarget::~SoftSurfaceTarget() {
  SoftSurface = surface_;
  SoftPitch = pitch_;
  SoftBitsPerPixel = bits_;
  SoftClipTop = clipTop_;
  SoftClipBottom = clipBottom_;
  DisplayWidth = width_;
  DisplayHeight = height_;
  PackSurfacePixel = packer_;
}

/*
 * Runs the software span, rectangle and triangle fillers on small in-memory surfaces and reads the
 * pixels back. Building a Surface points the global surface, pitch, depth, clip rows and display
 * size at its own storage, so later fills go to the surface built last. Pixels are read back
 * through the global pitch too, so a surface is inspected before one of another width or depth is
 * built.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/globals.h"
#include "ui/soft_fill.h"

// A surface of w x h pixels with a guard band after it.
struct Surface {
  int W, H, Bits;
  std::vector<uint32_t> Words;  // 4-byte aligned storage
  // Leaves 64 zeroed words after the pixels. A 10 x 10 surface of 16 bits takes 50 words, so words
  // 50 to 113 are the guard.
  Surface(int w, int h, int bits) : W(w), H(h), Bits(bits), Words((size_t)(w * h * bits / 32 + 64), 0) {
    SoftSurface = (uint8_t*)Words.data();
    SoftPitch = w * bits / 8;
    SoftBitsPerPixel = bits;
    SoftClipTop = 0;
    SoftClipBottom = h;
    DisplayWidth = w;
    DisplayHeight = h;
  }
  ~Surface() {
    DisplayWidth = DisplayHeight = 0;
    SoftSurface = nullptr;
  }
  uint32_t At(int x, int y) const {
    const uint8_t* row = (const uint8_t*)Words.data() + y * SoftPitch;
    if (Bits == 32) return ((const uint32_t*)row)[x];
    return ((const uint16_t*)row)[x];
  }
  int Filled() const {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += At(x, y) != 0;
    return n;
  }
  bool GuardClean() const {
    for (size_t i = (size_t)(W * H * Bits / 32); i < Words.size(); ++i)
      if (Words[i]) return false;
    return true;
  }
};

// Corners are in quarter pixels: 64 units span 16 pixels.
static void SetTriangle(int x0, int y0, int x1, int y1, int x2, int y2) {
  TriangleX[0] = x0, TriangleY[0] = y0, TriangleX[1] = x1, TriangleY[1] = y1;
  TriangleX[2] = x2, TriangleY[2] = y2;
}

TEST(SoftFill, SixteenBitSpanWritesLonePixelsAndWords) {
  Surface s(8, 1, 16);
  SoftSetColour(0x1234);
  SoftSetRow(0);
  // The end is exclusive: pixels 1 to 3 are written, 1 alone and 2 with 3 as one aligned word.
  SoftFillSpan(1, 4);
  EXPECT_EQ(s.At(0, 0), 0u);
  for (int x = 1; x < 4; ++x) EXPECT_EQ(s.At(x, 0), 0x1234u);
  EXPECT_EQ(s.At(4, 0), 0u);
  SoftFillSpan(5, 5);  // empty
  EXPECT_EQ(s.At(5, 0), 0u);
}

TEST(SoftFill, OneWindingFillsTheOtherDoesNot) {
  for (int bits : {16, 32}) {
    Surface s(32, 32, bits);
    SetTriangle(8, 8, 8, 100, 100, 100);  // the filling winding
    SoftFillTriangle(0xFFFF);
    int filled = s.Filled();
    EXPECT_GT(filled, 100) << bits;
    Surface t(32, 32, bits);
    SetTriangle(8, 8, 100, 100, 8, 100);
    SoftFillTriangle(0xFFFF);
    EXPECT_EQ(t.Filled(), 0) << bits;
  }
}

TEST(SoftFill, ClipRowsAndTopAboveSurface) {
  Surface s(16, 300, 32);
  SoftClipTop = 128;
  SoftClipBottom = 248;
  SetTriangle(0, 0, 0, 299 * 4, 60, 299 * 4);
  SoftFillTriangle(7);
  for (int y = 0; y < 300; ++y) {
    bool any = false;
    for (int x = 0; x < 16; ++x) any |= s.At(x, y) != 0;
    EXPECT_EQ(any, y >= 128 && y < 248) << y;
  }
  Surface t(16, 16, 32);
  // The top corner lies one pixel above the surface, and the whole triangle is dropped, not
  // clipped.
  SetTriangle(0, -4, 0, 40, 40, 40);
  SoftFillTriangle(7);
  EXPECT_EQ(t.Filled(), 0);
}

TEST(SoftFill, ShapesOutsideTheSurfaceNeverWriteOutsideIt) {
  for (int bits : {16, 32}) {
    Surface s(10, 10, bits);
    // The slanted edge only reaches pixel -82 by row 9, so all 100 filled pixels come from the
    // rectangle.
    SetTriangle(-400, 0, -400, 400, 400, 400);
    SoftFillTriangle(0xFFFF);
    SoftFillRect(-5, -5, 50, 50, 0xFFFF);
    EXPECT_TRUE(s.GuardClean()) << bits;
    EXPECT_EQ(s.Filled(), 100) << bits;
  }
}

TEST(SoftFill, HalfSquareCoversHalfThePixels) {
  Surface s(16, 16, 32);
  SetTriangle(0, 0, 0, 64, 64, 64);
  SoftFillTriangle(1);
  // Rows of a right triangle over 16 x 16 pixels: about half of 256.
  EXPECT_NEAR(s.Filled(), 128, 16);
  SoftClear(0);
  EXPECT_EQ(s.Filled(), 0);
}

// Texts in several colours and code pages drawn through the OpenGL path
// (headless EGL) with the generated font, read back and saved as a PNG.
#include <gtest/gtest.h>

#include <string>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/device_text_batch.h"
#include "graphics/draw_batches.h"
#include "graphics/screenshot.h"
#include "platform/files.h"
#include "platform/gpu_backend.h"
#include "test_support/screen_picture.h"
#include "test_support/temp_folder.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/font_textures.h"
#include "ui/text_draw.h"

namespace {
const int Width = 640, Height = 480;

}  // namespace

TEST(TextPicture, ColoursAndCodePages) {
  TempProgramFolder folder;
  const int started = StartTextDevice(Width, Height, 0);
  if (started < 0) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  ASSERT_EQ(started, 1);

  BeginFrame();
  ClearScreen(0xFF000000, 1, 1);
  // Colour codes by bits: 1 red, 2 green, 4 blue.
  DrawText("^1RRRR ^2GGGG ^4BBBB", -0.9f, -0.9f, 0.12f, 0.2f, 0xFFFFFFFF, 0);
  // One byte in three code pages: 0xC6 is AE in Latin 1, Zhe in Cyrillic, C-acute in Central Europe.
  DrawText("\xC6", -0.9f, -0.4f, 0.3f, 0.4f, 0xFFFFFFFF, 0);
  DrawText("^C\xC6", -0.3f, -0.4f, 0.3f, 0.4f, 0xFFFFFFFF, 0);
  DrawText("^E\xC6", 0.3f, -0.4f, 0.3f, 0.4f, 0xFFFFFFFF, 0);
  FlushBatches();
  EndFrame();
  ScreenPicture pic;
  ASSERT_EQ(pic.Capture(folder.Path(), "text_colours_pages.png"), 1);

  auto red = [](int r, int g, int b) { return r > 180 && g < 80 && b < 80; };
  auto green = [](int r, int g, int b) { return g > 180 && r < 80 && b < 80; };
  auto blue = [](int r, int g, int b) { return b > 180 && r < 80 && g < 80; };
  // The line's three words lie left to right in their colours.
  float x0 = -0.9f, x1 = 0.9f, y0 = -0.9f, y1 = -0.7f;
  int redLeft = pic.Count(x0, y0, -0.4f, y1, red), greenMid = pic.Count(-0.4f, y0, 0.1f, y1, green);
  int blueRight = pic.Count(0.05f, y0, x1, y1, blue);
  EXPECT_GT(redLeft, 50);
  EXPECT_GT(greenMid, 50);
  EXPECT_GT(blueRight, 50);
  EXPECT_EQ(pic.Count(0.05f, y0, x1, y1, red), 0);
  // The three pages give three different glyphs for the same byte.
  std::string latin = pic.Pattern(-0.9f, -0.4f, -0.5f, 0.0f);
  std::string cyrillic = pic.Pattern(-0.3f, -0.4f, 0.1f, 0.0f);
  std::string central = pic.Pattern(0.3f, -0.4f, 0.7f, 0.0f);
  EXPECT_NE(latin.find('#'), std::string::npos);
  EXPECT_NE(cyrillic.find('#'), std::string::npos);
  EXPECT_NE(central.find('#'), std::string::npos);
  EXPECT_NE(latin, cyrillic);
  EXPECT_NE(latin, central);
  EXPECT_NE(cyrillic, central);
  // Nothing drawn below the texts.
  EXPECT_EQ(pic.Count(-1.0f, 0.3f, 1.0f, 1.0f, [](int r, int g, int b) { return r + g + b > 30; }), 0);
  StopTextDevice();
}

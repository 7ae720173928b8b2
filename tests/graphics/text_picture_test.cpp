// Texts in several colours and code pages drawn through the OpenGL path
// (headless EGL) with the generated font, read back and saved as a PNG.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <string>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/device_text_batch.h"
#include "graphics/draw_batches.h"
#include "graphics/screenshot.h"
#include "platform/files.h"
#include "platform/gpu_backend.h"
#include "test_support/temp_folder.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/font_textures.h"
#include "ui/text_draw.h"

namespace {
const int Width = 640, Height = 480;

struct Picture {
  unsigned char* Rgb = nullptr;
  ~Picture() { stbi_image_free(Rgb); }
  // Pixels of a screen-unit rectangle that pass a test of their colour.
  template <typename Test>
  int Count(float x0, float y0, float x1, float y1, Test test) const {
    int n = 0;
    for (int py = (int)((y0 + 1) * Height / 2); py < (int)((y1 + 1) * Height / 2); ++py)
      for (int px = (int)((x0 + 1) * Width / 2); px < (int)((x1 + 1) * Width / 2); ++px) {
        const unsigned char* p = Rgb + (py * Width + px) * 3;
        n += test(p[0], p[1], p[2]) ? 1 : 0;
      }
    return n;
  }
  // The lit pixels of a rectangle as a pattern, for comparing two glyphs.
  std::string Pattern(float x0, float y0, float x1, float y1) const {
    std::string s;
    for (int py = (int)((y0 + 1) * Height / 2); py < (int)((y1 + 1) * Height / 2); ++py)
      for (int px = (int)((x0 + 1) * Width / 2); px < (int)((x1 + 1) * Width / 2); ++px)
        s += Rgb[(py * Width + px) * 3 + 1] > 128 ? '#' : '.';
    return s;
  }
};
}  // namespace

TEST(TextPicture, ColoursAndCodePages) {
  std::string font = std::string(KIVORA_GAME_DIR) + "/data/abc/kvo.abc";
  TempProgramFolder folder;
  GpuBackendChoice = GPU_BACKEND_HEADLESS;
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS)) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  ASSERT_EQ(LoadFont(font.c_str()), 1) << font;
  InitTextPalette();
  ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
  DisplayWidth = Width;
  DisplayHeight = Height;
  ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
  BuildFontTextures();
  UseDeviceTextBatches();
  DisplayWidth = Width;
  DisplayHeight = Height;
  TextWidthFactor = 0.95f;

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
  CreateDirectoryA("data");
  CreateDirectoryA("data\\shots");
  ASSERT_EQ(SaveScreenshot("data\\shots\\kvo_00000001.bmp"), 0);
  int w = 0, h = 0, n = 0;
  Picture pic;
  pic.Rgb = stbi_load((folder.Path() + "/data/shots/kvo_00000001.bmp").c_str(), &w, &h, &n, 3);
  ASSERT_NE(pic.Rgb, nullptr);
  ASSERT_EQ(w, Width);
  std::string png = std::string(KIVORA_BINARY_DIR) + "/text_colours_pages.png";
  EXPECT_NE(stbi_write_png(png.c_str(), w, h, 3, pic.Rgb, w * 3), 0) << png;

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
  ReleaseD3D();
  ClearFontTextures();
  FreeFont();
  GpuBackendChoice = GPU_BACKEND_RECORDING;
}

/*
 * Draws interface text on an off-screen OpenGL device and turns the result into pixels a test can
 * examine. StartTextDevice must succeed before anything is drawn, and StopTextDevice releases the
 * device and font afterwards. Capture goes through the program's own screenshot code and a BMP on
 * disk; the colour queries then read the loaded copy, so they need a successful Capture first.
 */
#include "test_support/screen_picture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/device_text_batch.h"
#include "graphics/font_texture_upload.h"
#include "graphics/screenshot.h"
#include "platform/files.h"
#include "platform/gpu_backend.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/font_textures.h"
#include "ui/interface_colours.h"
#include "ui/message_lines.h"

int StartTextDevice(int width, int height, int interface) {
  GpuBackendChoice = GPU_BACKEND_HEADLESS;
  // Asked before anything is loaded, so a caller that skips on -1 has no font or device to
  // release.
  if (!ProbeGlRenderer(GPU_BACKEND_HEADLESS)) return -1;
  const std::string font = std::string(KIVORA_GAME_DIR) + "/data/abc/kvo.abc";
  if (LoadFont(font.c_str()) != 1) return 0;
  InitTextPalette();
  if (interface) {
    SetInterfaceColourDefaults();
    ClearMessages();
  }
  if (PreInitialiseD3D(0, -1, 0, 0, 0) != 0) return 0;
  DisplayWidth = width;
  DisplayHeight = height;
  if (CreateD3DDevice(nullptr, 0, -1) != 0) return 0;
  BuildFontTextures();
  UseDeviceTextBatches();
  // Creating the device may have chosen its own mode.
  DisplayWidth = width;
  DisplayHeight = height;
  TextWidthFactor = 0.95f;
  if (interface) MessageAreaTop = -1;
  return 1;
}

void StopTextDevice() {
  ReleaseD3D();
  ClearFontTextures();
  FreeFont();
  GpuBackendChoice = GPU_BACKEND_RECORDING;
}

ScreenPicture::~ScreenPicture() {
  if (Rgb) stbi_image_free(Rgb);
}

int ScreenPicture::Capture(const std::string& folder, const char* png) {
  // The results are ignored since the folders may already exist. These relative paths must lead
  // into `folder`, where the BMP is read back.
  CreateDirectoryA("data");
  CreateDirectoryA("data\\shots");
  if (SaveScreenshot("data\\shots\\kvo_00000001.bmp") != 0) return 0;
  // Frees the picture of an earlier Capture, so one object can be used repeatedly.
  if (Rgb) stbi_image_free(Rgb);
  int n = 0;
  Rgb = stbi_load((folder + "/data/shots/kvo_00000001.bmp").c_str(), &Width, &Height, &n, 3);
  if (!Rgb || Width != DisplayWidth || Height != DisplayHeight) return 0;
  const std::string out = std::string(KIVORA_BINARY_DIR) + "/" + png;
  return stbi_write_png(out.c_str(), Width, Height, 3, Rgb, Width * 3) != 0;
}

uint32_t ScreenPicture::At(float x, float y) const {
  // The right and bottom edges fall one past the last pixel: at width 800, x = 1 gives column 800,
  // which is held to 799.
  const int px = std::min(Width - 1, Column(x)), py = std::min(Height - 1, Row(y));
  const unsigned char* p = Rgb + (py * Width + px) * 3;
  return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

int ScreenPicture::CountNear(float x0, float y0, float x1, float y1, uint32_t colour, int tolerance) const {
  return Count(x0, y0, x1, y1, [&](int r, int g, int b) {
    const int c[3] = {r, g, b};
    for (int k = 0; k < 3; ++k) {
      // The shift is 16, 8, then 0, picking red, green and blue: for 0x204060, k = 1 compares with
      // 0x40.
      const int d = c[k] - (int)((colour >> (16 - 8 * k)) & 255);
      if (d > tolerance || d < -tolerance) return false;
    }
    return true;
  });
}

std::string ScreenPicture::Pattern(float x0, float y0, float x1, float y1) const {
  std::string s;
  // Rows are joined without a separator, so two patterns compare meaningfully just when their
  // rectangles have the same width in pixels.
  for (int py = Row(y0); py < Row(y1); ++py)
    for (int px = Column(x0); px < Column(x1); ++px) s += Rgb[(py * Width + px) * 3 + 1] > 128 ? '#' : '.';
  return s;
}

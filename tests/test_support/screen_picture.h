// Pictures of what the interface draws through the OpenGL path (headless
// EGL): the device started with the program's font as the screens use it,
// and the back buffer saved through the screenshot key, read back and kept
// as a PNG beside the build.
#pragma once
#include <cstdint>
#include <string>

// 1 started, 0 failed, -1 when the machine has no headless OpenGL 3.3
// context (the caller skips). `interface` also sets the interface colours,
// clears the message lines and puts the message area at the top.
int StartTextDevice(int width, int height, int interface);
void StopTextDevice();

struct ScreenPicture {
  unsigned char* Rgb = nullptr;
  int Width = 0, Height = 0;
  ScreenPicture() = default;
  ScreenPicture(const ScreenPicture&) = delete;
  ScreenPicture& operator=(const ScreenPicture&) = delete;
  ~ScreenPicture();
  // Saves the back buffer as "data\shots\kvo_00000001.bmp" in the current
  // program folder `folder`, reads it back and writes `png` into the build
  // folder: 1, or 0 when any step failed.
  int Capture(const std::string& folder, const char* png);
  // The 0xRRGGBB colour at a point in screen units (-1..1, y down).
  uint32_t At(float x, float y) const;
  // Pixels of a screen-unit rectangle within `tolerance` of `colour` in each channel.
  int CountNear(float x0, float y0, float x1, float y1, uint32_t colour, int tolerance) const;
  // Pixels of a rectangle that pass a test of their colour.
  template <typename Test>
  int Count(float x0, float y0, float x1, float y1, Test test) const {
    int n = 0;
    for (int py = Row(y0); py < Row(y1); ++py)
      for (int px = Column(x0); px < Column(x1); ++px) {
        const unsigned char* p = Rgb + (py * Width + px) * 3;
        n += test(p[0], p[1], p[2]) ? 1 : 0;
      }
    return n;
  }
  // The green-lit pixels of a rectangle as a pattern, for comparing glyphs.
  std::string Pattern(float x0, float y0, float x1, float y1) const;

 private:
  int Column(float x) const { return (int)((x + 1) * Width / 2); }
  int Row(float y) const { return (int)((y + 1) * Height / 2); }
};

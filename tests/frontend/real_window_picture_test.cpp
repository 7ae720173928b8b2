// The real program in its own SDL OpenGL window on the test's X server (not
// the off-screen surface): the entry screen must reach the window, its texts
// readable on the picture. Menus once came out all black in a real window.
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "frame/screen.h"
#include "screens/entry_screen.h"
#include "test_support/gl_drivers.h"
#include "test_support/program_driver.h"

namespace {

// Why no OpenGL 3.3 window can be had here, empty when one can.
std::string NoGlWindow() {
  const char* display = getenv("DISPLAY");
  if (!display || !*display) return "no X display";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("no SDL video: ") + SDL_GetError();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  std::string why;
  SDL_Window* w = SDL_CreateWindow("gl check", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) {
    why = std::string("no OpenGL window: ") + SDL_GetError();
  } else {
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) why = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    else SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
  }
  KeepGlDriversLoaded();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return why;
}

int Brightness(uint32_t p) { return (int)((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3; }

}  // namespace

TEST(RealWindowPicture, TheEntryScreenReachesTheWindowWithItsTexts) {
  const char* driver = getenv("SDL_VIDEODRIVER");
  const std::string oldDriver = driver ? driver : "";
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_VIDEODRIVER");
  const std::string why = NoGlWindow();
  if (!why.empty()) {
    if (!oldDriver.empty()) setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
    GTEST_SKIP() << why;
  }
  {
    ProgramDriver program(ProgramDriver::RealWindow);
    program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nStart Windowed 1\n");
    ASSERT_TRUE(program.Start()) << "the program starts in its window: " << program.Log();
    for (int i = 0; i < 50 && program.Top && !(TheEntryScreen && program.Shows("Single player")); ++i)
      program.Frames(1, 20);
    ASSERT_TRUE(program.Shows("Single player")) << program.Log();
    program.Frames(3, 20);
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");

    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(program.ReadWindowPixels(&pixels, &w, &h));
    ASSERT_EQ(w, DisplayWidth);
    ASSERT_EQ(h, DisplayHeight);
    size_t lit = 0;
    for (uint32_t p : pixels) lit += Brightness(p) > 24;
    EXPECT_GT(lit, pixels.size() / 200) << "the window is not all black";

    // The name logo's blue band above the menu.
    const uint32_t logo = pixels[(size_t)(h * 0.275f) * (size_t)w + (size_t)(w / 2)];
    EXPECT_GT((int)(logo & 255), (int)(logo >> 16 & 255) + 40) << std::hex << logo;

    // Every choice's text stands out in its element: letters and what lies
    // between them, far apart in brightness (light on black rows, dark on the
    // exit button's colour).
    for (const char* text : {"Single player", "Hot lapping", "Options", "exit"}) {
      int box[4];
      ASSERT_TRUE(program.ElementBox(text, box)) << text;
      std::vector<int> shades;
      for (int y = box[1] < 0 ? 0 : box[1]; y < box[3] && y < h; ++y)
        for (int x = box[0] < 0 ? 0 : box[0]; x < box[2] && x < w; ++x)
          shades.push_back(Brightness(pixels[(size_t)y * (size_t)w + (size_t)x]));
      ASSERT_FALSE(shades.empty()) << text;
      std::sort(shades.begin(), shades.end());
      const int low = shades[shades.size() / 100], high = shades[shades.size() - 1 - shades.size() / 100];
      EXPECT_GT(high - low, 60) << text << ": its letters stand out (" << low << ".." << high << ")";
    }
    if (HasFailure()) program.SaveBackBuffer(program.Folder.Path() + "/back_buffer.png");
    KeepGlDriversLoaded();
  }
  if (!oldDriver.empty()) setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
}

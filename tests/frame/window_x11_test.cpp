// The real window under an X server (Xvfb in CI): a key press and a
// character pushed through SDL reach the current screen with their codes.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "test_support/gl_drivers.h"
#include "window_fixture.h"

// The X11 video driver's session-bus connection keeps a buffer the bus
// library never frees; it is not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

class RealWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    const char* driver = getenv("SDL_VIDEODRIVER");
    oldDriver_ = driver ? driver : "";
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
    WindowTest::SetUp();
    started_ = true;
  }
  void TearDown() override {
    if (!started_) return;
    // The window's GL driver (Mesa's GLX under Xvfb) stays loaded, so that
    // the leak check can tell its allocations by their library.
    KeepGlDriversLoaded();
    DestroyMainWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!oldDriver_.empty()) setenv("SDL_VIDEODRIVER", oldDriver_.c_str(), 1);
    WindowTest::TearDown();
  }
  static void Pump() {
    WindowMessage m;
    while (PlatformPeekMessage(&m)) DispatchWindowMessage(m);
  }
  std::string oldDriver_;
  bool started_ = false;
};

TEST_F(RealWindowTest, KeyAndCharacterReachTheScreen) {
  ASSERT_EQ(CreateMainWindow(nullptr, 1, 0), 1);
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  StartWindowed = 1;
  DisplayWidth = 320;
  DisplayHeight = 200;
  ApplyWindowStyle();
  Pump();
  int w = 0, h = 0;
  PlatformClientSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  RecordedInput().clear();

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_KP_ENTER;
  e.key.keysym.scancode = SDL_SCANCODE_KP_ENTER;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_TEXTINPUT;
  strcpy(e.text.text, "\xC3\xBC");  // u umlaut
  SDL_PushEvent(&e);
  Pump();
  EXPECT_EQ(Keys(), (std::vector<int>{13, 252}));

  RecordedInput().clear();
  SetRawKeys(1);
  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_DOWN;
  e.key.keysym.scancode = SDL_SCANCODE_DOWN;
  SDL_PushEvent(&e);
  e.key.keysym.sym = SDLK_z;
  e.key.keysym.scancode = SDL_SCANCODE_Z;
  SDL_PushEvent(&e);
  Pump();
  EXPECT_EQ(Keys(), (std::vector<int>{257, 'Z'}));
}

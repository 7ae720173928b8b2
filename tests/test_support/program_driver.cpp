/*
 * Runs the whole program inside a test, one frame pass at a time, on a clock that moves when the
 * test says so. Start fills the temporary folder and leaves the first screen in Top; each pass
 * then returns the screen for the next one. Input goes into SDL's queue and has no effect until
 * Frames is called. Texts are looked up in the element list the last frame left behind, so a
 * lookup needs a frame before it.
 */
#include "test_support/program_driver.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "frame/globals.h"
#include "frame/win_main.h"
#include "graphics/screenshot.h"
#include "ui/ui_elements.h"
#include "platform/clock.h"
#include "platform/gpu_device.h"
#include "test_support/x11_window_image.h"

namespace fs = std::filesystem;

namespace {

uint32_t TestNow = 0;
uint32_t Now() { return TestNow; }
// A sleep moves the clock instead of waiting, so waits in the program take no real time.
void SleepOnTestClock(uint32_t ms) { TestNow += ms; }

void Push(SDL_Event& e) { SDL_PushEvent(&e); }

// The clickable element of the last frame that shows the text, topmost first.
const UIElement* ElementWithText(const char* text) {
  // Later entries lie on top, so the search runs backwards and the first match is the one a click
  // would reach.
  for (int i = ElementCount - 1; i >= 0; --i) {
    const UIElement& e = ElementList[i];
    const int button = e.Kind == EK_BUTTON || e.Kind == EK_BUTTON_PARAM || e.Kind == EK_COLOURED_BUTTON;
    if (!e.Owner || !e.Text || !button) continue;
    const char* shown = (const char*)e.Text;
    if (!strcmp(shown, text)) return &e;
  }
  return nullptr;
}

}  // namespace

ProgramDriver::ProgramDriver(int headless) {
  GpuBackendChoice = headless == RealWindow ? GPU_BACKEND_WINDOW : headless ? GPU_BACKEND_HEADLESS : GPU_BACKEND_RECORDING;
  TestNow = 100000;
  SetTestClock(Now, SleepOnTestClock);
}

ProgramDriver::~ProgramDriver() {
  if (Started) {
    // The screens close as on a window close, freeing themselves.
    ExitState = 1;
    // Closing one screen may bring back another, so passes repeat until none is left; the limit of
    // eight keeps a screen that stays open from hanging the test.
    for (int i = 0; i < 8 && Top; ++i) Top = FramePass(Top);
    ExitState = 0;
    ShutdownProgram();
  }
  ClearTestClock();
  GpuBackendChoice = GPU_BACKEND_WINDOW;
}

int ProgramDriver::Start(const std::string& commandLine) {
  const fs::path data = fs::path(KIVORA_GAME_DIR) / "data";
  if (!fs::exists(data / "veh")) return 0;
  fs::copy(data, fs::path(Folder.Path()) / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The flag is global: one left set by an earlier run would make Frames stop before its first
  // pass.
  QuitFlag = 0;
  StartProgram(nullptr, commandLine.c_str(), 1, &Top);
  Started = Top != nullptr;
  return Started;
}

void ProgramDriver::Frames(int count, int ms) {
  for (int i = 0; i < count && Top && !QuitFlag; ++i) {
    // The clock moves first, so the pass already sees the new time.
    TestNow += (uint32_t)ms;
    Top = FramePass(Top);
  }
}

void ProgramDriver::Key(int sdlKey, int scanCode) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sdlKey;
  e.key.keysym.scancode = (SDL_Scancode)scanCode;
  Push(e);
  // Press and release are queued together with no frame between them; a test that needs the key
  // down during frames uses HoldKey and ReleaseKey.
  e.type = SDL_KEYUP;
  Push(e);
}

static void PushKey(int type, int sdlKey, int scanCode) {
  SDL_Event e{};
  e.type = (uint32_t)type;
  e.key.keysym.sym = sdlKey;
  e.key.keysym.scancode = (SDL_Scancode)scanCode;
  Push(e);
}

void ProgramDriver::HoldKey(int sdlKey, int scanCode) { PushKey(SDL_KEYDOWN, sdlKey, scanCode); }
void ProgramDriver::ReleaseKey(int sdlKey, int scanCode) { PushKey(SDL_KEYUP, sdlKey, scanCode); }

void ProgramDriver::Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event starts zeroed and the copy stops one byte short, so the text stays terminated;
  // longer text is cut.
  strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  Push(e);
}

void ProgramDriver::MoveMouse(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  Push(e);
}

void ProgramDriver::Click(int x, int y, int right) {
  MoveMouse(x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  Push(e);
  e.type = SDL_MOUSEBUTTONUP;
  Push(e);
}

int ProgramDriver::ClickText(const char* text, int right) {
  const UIElement* e = ElementWithText(text);
  if (!e) return 0;
  // Element corners are in screen units, -1 to 1 with 0 in the middle. On an 800 pixel wide
  // display, X0 = 0 and X1 = 0.5 give x = 0.25 and the pixel 400 + 0.25 * 400 = 500.
  const float x = (e->X0 + e->X1) * 0.5f, y = (e->Y0 + e->Y1) * 0.5f;
  const float halfW = (float)DisplayWidth / 2, halfH = (float)DisplayHeight / 2;
  Click((int)(halfW + x * halfW), (int)(halfH + y * halfH), right);
  return 1;
}

int ProgramDriver::ElementBox(const char* text, int box[4]) const {
  const UIElement* e = ElementWithText(text);
  if (!e) return 0;
  const float halfW = (float)DisplayWidth / 2, halfH = (float)DisplayHeight / 2;
  box[0] = (int)(halfW + e->X0 * halfW);
  box[1] = (int)(halfH + e->Y0 * halfH);
  box[2] = (int)(halfW + e->X1 * halfW);
  box[3] = (int)(halfH + e->Y1 * halfH);
  return 1;
}

int ProgramDriver::Shows(const char* text) const { return ElementWithText(text) != nullptr; }

int ProgramDriver::SaveBackBuffer(const std::string& path) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!ReadBackBufferPixels(&pixels, &w, &h) || w <= 0 || h <= 0) return 0;
  std::vector<unsigned char> rgb((size_t)w * (size_t)h * 3);
  for (size_t i = 0; i < (size_t)w * (size_t)h; ++i) {
    // The PNG takes three bytes a pixel, so alpha is dropped: 0xFF204060 becomes 0x20, 0x40, 0x60.
    rgb[3 * i] = (unsigned char)(pixels[i] >> 16);
    rgb[3 * i + 1] = (unsigned char)(pixels[i] >> 8);
    rgb[3 * i + 2] = (unsigned char)pixels[i];
  }
  return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

int ProgramDriver::ReadWindowPixels(std::vector<uint32_t>* pixels, int* width, int* height) const {
  return ReadX11WindowImage(SDL_GL_GetCurrentWindow(), pixels, width, height);
}

std::string ProgramDriver::Log() const { return Folder.Read("deb.log"); }

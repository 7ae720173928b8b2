#include "platform/window.h"

#include <SDL.h>
#include <iconv.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>

static SDL_Window* Window = nullptr;
static std::deque<WindowMessage> Posted;
static volatile sig_atomic_t ExitSignal = 0;
static int SdlVideoUp = 0;

static int EnsureVideo() {
  if (SdlVideoUp) return 1;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 0;
  SdlVideoUp = 1;
  return 1;
}

SDL_Window* PlatformCreateWindow(const char* title, int width, int height, int windowed, int hidden) {
  if (!EnsureVideo()) return nullptr;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  if (!windowed) flags |= SDL_WINDOW_FULLSCREEN;
  if (width <= 0) width = 640;
  if (height <= 0) height = 480;
  Window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!Window) {
    // Video drivers without OpenGL (the dummy driver of headless runs) still get a window.
    Window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              flags & ~(Uint32)SDL_WINDOW_OPENGL);
  }
  if (Window) SDL_StartTextInput();
  return Window;
}

void PlatformDestroyWindow() {
  if (Window) SDL_DestroyWindow(Window);
  Window = nullptr;
  Posted.clear();
}

SDL_Window* PlatformWindow() { return Window; }

void PlatformSetWindowTitle(const char* title) {
  if (Window) SDL_SetWindowTitle(Window, title);
}

void PlatformRaiseWindow() {
  if (Window) SDL_RaiseWindow(Window);
}

void PlatformPostMessage(const WindowMessage& message) { Posted.push_back(message); }

int VirtualKeyFromSdl(int key, int scancode) {
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key >= '0' && key <= '9') return key;
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + (scancode - SDL_SCANCODE_F1);
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return 97 + (scancode - SDL_SCANCODE_KP_1);
  switch (scancode) {
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_ENTER: return 13;
    default: break;
  }
  switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: return 13;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return 0;
  }
}

int Utf8ToCodePage(const char* utf8, unsigned char* out, int outSize) {
  if (outSize <= 0) return 0;
  iconv_t cd = iconv_open("CP1252", "UTF-8");
  if (cd == (iconv_t)-1) return 0;
  char* in = const_cast<char*>(utf8);
  size_t inLeft = strlen(utf8);
  char* o = (char*)out;
  size_t outLeft = (size_t)outSize;
  while (inLeft > 0 && outLeft > 0) {
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == (size_t)-1) {
      if (errno == E2BIG) break;
      // A character the code page lacks: skip its bytes.
      ++in;
      --inLeft;
      while (inLeft > 0 && ((unsigned char)*in & 0xC0) == 0x80) {
        ++in;
        --inLeft;
      }
    }
  }
  iconv_close(cd);
  return (int)(o - (char*)out);
}

static intptr_t MouseLParam(int x, int y) { return (intptr_t)((uint32_t)(uint16_t)x | ((uint32_t)(uint16_t)y << 16)); }

static uintptr_t MouseWParam() {
  uintptr_t w = 0;
  int mx, my;
  Uint32 b = SDL_GetMouseState(&mx, &my);
  if (b & SDL_BUTTON_LMASK) w |= MK_LBUTTON;
  if (b & SDL_BUTTON_RMASK) w |= MK_RBUTTON;
  if (b & SDL_BUTTON_MMASK) w |= MK_MBUTTON;
  SDL_Keymod m = SDL_GetModState();
  if (m & KMOD_SHIFT) w |= MK_SHIFT;
  if (m & KMOD_CTRL) w |= MK_CONTROL;
  return w;
}

// Translates one SDL event into zero or more messages on the posted queue.
static void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Posted.push_back({WM_CLOSE, 0, 0});
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Posted.push_back({WM_ACTIVATE, 1, 0});
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Posted.push_back({WM_ACTIVATE, 0, 0});
      else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Posted.push_back({WM_ACTIVATE, 0x10000, 0});
      else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        Posted.push_back({WM_SIZE, 0, MouseLParam(e.window.data1, e.window.data2)});
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Posted.push_back({WM_PAINT, 0, 0});
      else if (e.window.event == SDL_WINDOWEVENT_CLOSE) Posted.push_back({WM_CLOSE, 0, 0});
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vk = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
      if (!vk) break;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      unsigned msg = e.type == SDL_KEYDOWN ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
      intptr_t lp = (intptr_t)e.key.keysym.scancode << 16;
      if (e.key.repeat) lp |= (intptr_t)1 << 30;
      Posted.push_back({msg, (uintptr_t)vk, lp});
      // Keys that the screens expect as characters too.
      if (e.type == SDL_KEYDOWN) {
        int ch = 0;
        switch (e.key.keysym.sym) {
          case SDLK_RETURN: case SDLK_KP_ENTER: ch = 13; break;
          case SDLK_ESCAPE: ch = 27; break;
          case SDLK_TAB: ch = 9; break;
          case SDLK_BACKSPACE: ch = (e.key.keysym.mod & KMOD_CTRL) ? 127 : 8; break;
          default: break;
        }
        if (ch) Posted.push_back({WM_CHAR, (uintptr_t)ch, 0});
      }
      break;
    }
    case SDL_TEXTINPUT: {
      unsigned char bytes[32];
      int n = Utf8ToCodePage(e.text.text, bytes, sizeof bytes);
      for (int i = 0; i < n; ++i)
        if (bytes[i] >= 32) Posted.push_back({WM_CHAR, bytes[i], 0});
      break;
    }
    case SDL_MOUSEMOTION:
      Posted.push_back({WM_MOUSEMOVE, MouseWParam(), MouseLParam(e.motion.x, e.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      unsigned msg = 0;
      if (e.button.button == SDL_BUTTON_LEFT) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      else if (e.button.button == SDL_BUTTON_RIGHT) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      else if (e.button.button == SDL_BUTTON_MIDDLE) msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      if (msg) Posted.push_back({msg, MouseWParam(), MouseLParam(e.button.x, e.button.y)});
      break;
    }
    case SDL_MOUSEWHEEL: {
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) break;
      int mx, my;
      SDL_GetMouseState(&mx, &my);
      uintptr_t w = MouseWParam() | ((uintptr_t)(uint16_t)(int16_t)(y > 0 ? 120 : -120) << 16);
      Posted.push_back({WM_MOUSEWHEEL, w, MouseLParam(mx, my)});
      break;
    }
    case SDL_KEYMAPCHANGED:
      Posted.push_back({WM_INPUTLANGCHANGE, 0, 0});
      break;
    default:
      break;
  }
}

int PlatformPeekMessage(WindowMessage* out) {
  if (ExitSignal) {
    ExitSignal = 0;
    Posted.push_back({WM_CLOSE, 0, 0});
  }
  if (Posted.empty() && SdlVideoUp) {
    SDL_Event e;
    while (Posted.empty() && SDL_PollEvent(&e)) Translate(e);
  }
  if (Posted.empty()) return 0;
  *out = Posted.front();
  Posted.pop_front();
  return 1;
}

static void OnExitSignal(int) { ExitSignal = 1; }

void InstallExitSignals() {
  struct sigaction sa{};
  sa.sa_handler = OnExitSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

int ExitSignalPending() { return ExitSignal ? 1 : 0; }
void ClearExitSignal() { ExitSignal = 0; }

/*
 * Keeps the one SDL window and turns SDL events into messages on the queue Posted.
 * PlatformPeekMessage hands out what is queued and polls SDL when nothing is left; Translate and
 * its helpers then push the messages for each event. ButtonBits and KeyMods follow the events as
 * they are translated, so a message carries the state of its own moment. Typed text goes through
 * an iconv converter into code page bytes. The signal handler just sets ExitSignal, which the next
 * peek turns into WM_CLOSE.
 */
#include "platform/window.h"

#include <SDL.h>
#include <iconv.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <deque>

static SDL_Window* Window = nullptr;
static std::deque<WindowMessage> Posted;
// This type is what a signal handler may write and the main code may read without tearing.
static volatile sig_atomic_t ExitSignal = 0;
// Button and modifier state as our own messages saw them (so queued and
// synthetic events carry the state they belong to).
static uintptr_t ButtonBits = 0;
static uint16_t KeyMods = 0;
// A digit typed with Alt is delivered once, from its key, not again as text.
static char SuppressedDigit = 0;

static int EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return 1;
  return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 ? 1 : 0;
}

SDL_Window* PlatformCreateWindow(const char* title, const char* windowClass, int x, int y, int width, int height,
                                 int hidden) {
  // Set before video starts, because SDL picks the class up from the environment. The final 0
  // keeps a value the user has already set.
  if (windowClass) setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 0);
  if (!EnsureVideo()) return nullptr;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  if (width <= 0) width = 1;
  if (height <= 0) height = 1;
  Window = SDL_CreateWindow(title, x, y, width, height, flags);
  if (!Window) {
    // Video drivers without OpenGL (the dummy driver of headless runs) still get a window.
    Window = SDL_CreateWindow(title, x, y, width, height, flags & ~(Uint32)SDL_WINDOW_OPENGL);
  }
  // A new window starts with nothing held, since releases meant for an earlier window may not
  // arrive.
  ButtonBits = 0;
  KeyMods = 0;
  SuppressedDigit = 0;
  // SDL sends text events just while text input is on, and TranslateText depends on them for
  // printable characters.
  if (Window) SDL_StartTextInput();
  return Window;
}

// Messages still queued are dropped together with the window.
void PlatformDestroyWindow() {
  if (Window) {
    SDL_SetWindowMouseGrab(Window, SDL_FALSE);
    SDL_DestroyWindow(Window);
  }
  Window = nullptr;
  Posted.clear();
}

SDL_Window* PlatformWindow() { return Window; }

void PlatformSetWindowTitle(const char* title) {
  if (Window) SDL_SetWindowTitle(Window, title);
}

void PlatformRaiseWindow() {
  if (!Window) return;
  SDL_ShowWindow(Window);
  // Restoring would also undo a maximised state, so it is done for a minimised window alone.
  if (SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(Window);
  SDL_RaiseWindow(Window);
}

void PlatformApplyWindowStyle(int windowed, int width, int height, int refresh) {
  if (!Window) return;
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  SDL_SetWindowAlwaysOnTop(Window, SDL_FALSE);
  SDL_ShowWindow(Window);
  if (windowed) {
    // Full screen is left first, because SDL does not change the border of a full-screen window.
    SDL_SetWindowFullscreen(Window, 0);
    SDL_SetWindowBordered(Window, SDL_TRUE);
    SDL_SetWindowResizable(Window, SDL_TRUE);
    SDL_SetWindowSize(Window, width, height);
  } else {
    SDL_DisplayMode mode{};
    mode.w = width;
    mode.h = height;
    mode.refresh_rate = refresh;
    SDL_DisplayMode closest{};
    int display = SDL_GetWindowDisplayIndex(Window);
    // When the display has no mode large enough, the requested one is kept. A negative display
    // index means SDL could not tell, and the first display is used.
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &mode, &closest)) mode = closest;
    // The mode is chosen before the window goes full screen, so that the switch uses it.
    SDL_SetWindowDisplayMode(Window, &mode);
    SDL_SetWindowSize(Window, width, height);
    SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN);
  }
}

void PlatformClientSize(int* width, int* height) {
  *width = *height = 0;
  if (!Window || (SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED)) return;
  SDL_GetWindowSize(Window, width, height);
}

void PlatformDesktopSize(int* width, int* height) {
  *width = *height = 0;
  // Video is started here when needed, so the size can be asked for before a window exists.
  if (!EnsureVideo()) return;
  int display = Window ? SDL_GetWindowDisplayIndex(Window) : 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return;
  *width = mode.w;
  *height = mode.h;
}

void PlatformClipCursor(int on) {
  if (Window) SDL_SetWindowMouseGrab(Window, on ? SDL_TRUE : SDL_FALSE);
}

void PlatformCaptureMouse(int on) {
  if (Window) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void PlatformWarpMouse(int x, int y) {
  if (Window) SDL_WarpMouseInWindow(Window, x, y);
}

int ShowCursor(int show) {
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  // The result follows from the argument alone: repeated hides do not add up, and one show undoes
  // them.
  return show ? 0 : -1;
}

void PlatformPostMessage(const WindowMessage& message) { Posted.push_back(message); }

int VirtualKeyFromSdl(int key, int scancode) {
  // Letters and digits by the layout; where the layout gives something else
  // on those keys (a Cyrillic letter, the French digit row) by their place.
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key >= '0' && key <= '9') return key;
  // The test for 128 and above leaves ASCII punctuation on a letter key alone: the French layout
  // gives a comma at the place of M, which must become 188 below and not 'M'.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z && key >= 128) return 'A' + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  // SDL numbers the 0 key after 9, so it does not fit the range above; the same holds for keypad
  // 0.
  if (scancode == SDL_SCANCODE_0) return '0';
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + (scancode - SDL_SCANCODE_F1);
  // Keypad digits go by place, so keypad 7 is 103 whether Num Lock is on or off.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return 97 + (scancode - SDL_SCANCODE_KP_1);
  switch (scancode) {
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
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

// The converter is opened at the first conversion, with this name unless another has been set by
// then.
static char Charset[32] = "CP1252";
static iconv_t Converter = (iconv_t)-1;

int PlatformSetKeyboardCharset(const char* charset) {
  // The new converter is opened before the old one is closed, so an unknown name leaves the
  // current one working.
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == (iconv_t)-1) return 0;
  if (Converter != (iconv_t)-1) iconv_close(Converter);
  Converter = cd;
  // The first conversion opens the converter with the kept name itself.
  if (charset == Charset) return 1;
  // The test above also keeps snprintf from copying Charset onto itself, which is undefined for
  // overlapping buffers.
  snprintf(Charset, sizeof Charset, "%s", charset);
  return 1;
}

// Gives the number of bytes written; no terminating zero is added. A result of 0 can mean empty
// text, no room or no converter.
int Utf8ToCodePage(const char* utf8, unsigned char* out, int outSize) {
  if (outSize <= 0) return 0;
  if (Converter == (iconv_t)-1 && !PlatformSetKeyboardCharset(Charset)) return 0;
  // Resets the conversion state, so that nothing from an earlier call carries over.
  iconv(Converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(utf8);
  size_t inLeft = strlen(utf8);
  char* o = (char*)out;
  size_t outLeft = (size_t)outSize;
  while (inLeft > 0 && outLeft > 0) {
    if (iconv(Converter, &in, &inLeft, &o, &outLeft) == (size_t)-1) {
      // The output is full; the characters that fitted are kept.
      if (errno == E2BIG) break;
      // A character the code page lacks: skip its bytes.
      ++in;
      --inLeft;
      // iconv stops at the start of the character it cannot convert. With CP1252, a Cyrillic
      // letter between a and b loses its lead byte above and its second byte here, and the loop
      // goes on with b, giving two bytes in all.
      while (inLeft > 0 && ((unsigned char)*in & 0xC0) == 0x80) {
        ++in;
        --inLeft;
      }
    }
  }
  return (int)(o - (char*)out);
}

// The 16-bit casts keep a negative coordinate out of the other half: (-1, 5) packs to 0x0005FFFF.
// PostSize packs width and height the same way.
static intptr_t MouseLParam(int x, int y) { return (intptr_t)((uint32_t)(uint16_t)x | ((uint32_t)(uint16_t)y << 16)); }

static uintptr_t MouseWParam() {
  uintptr_t w = ButtonBits;
  if (KeyMods & KMOD_SHIFT) w |= MK_SHIFT;
  if (KeyMods & KMOD_CTRL) w |= MK_CONTROL;
  return w;
}

// A minimised window is reported as 0 x 0, as PlatformClientSize gives it.
static void PostSize() {
  int w, h;
  PlatformClientSize(&w, &h);
  Posted.push_back({WM_SIZE, 0, MouseLParam(w, h)});
}

// Gives the character, so the 0 key returns 48 and a plain 0 means that the key is no digit.
static int DigitOfKey(int scancode) {
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return '1' + (scancode - SDL_SCANCODE_KP_1);
  if (scancode == SDL_SCANCODE_0 || scancode == SDL_SCANCODE_KP_0) return '0';
  return 0;
}

static void TranslateKey(const SDL_KeyboardEvent& k, bool down) {
  // Stored before the early return, so that even a key without a virtual-key code updates the
  // modifiers used by later text and mouse messages.
  KeyMods = k.keysym.mod;
  int vk = VirtualKeyFromSdl(k.keysym.sym, k.keysym.scancode);
  if (!vk) return;
  bool alt = (k.keysym.mod & KMOD_ALT) != 0;
  unsigned msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  // The SDL scancode sits from bit 16 up and bit 30 marks auto-repeat: scancode 4 gives
  // 0x00040000, or 0x40040000 when repeated.
  intptr_t lp = (intptr_t)k.keysym.scancode << 16;
  if (k.repeat) lp |= (intptr_t)1 << 30;
  Posted.push_back({msg, (uintptr_t)vk, lp});
  if (!down) return;
  // Digits typed with Alt held make up a character code.
  int digit = DigitOfKey(k.keysym.scancode);
  if (alt && digit) {
    Posted.push_back({WM_SYSCHAR, (uintptr_t)digit, lp});
    SuppressedDigit = (char)digit;
    return;
  }
  // Forgets a digit whose text event did not come, or the next plain digit of the same kind would
  // be swallowed.
  SuppressedDigit = 0;
  // Keys the screens expect as characters too (SDL sends no text for them).
  int ch = 0;
  switch (k.keysym.sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: ch = 13; break;
    case SDLK_ESCAPE: ch = 27; break;
    case SDLK_TAB: ch = 9; break;
    case SDLK_BACKSPACE: ch = (k.keysym.mod & KMOD_CTRL) ? 127 : 8; break;
    default: break;
  }
  if (ch) Posted.push_back({alt ? (unsigned)WM_SYSCHAR : (unsigned)WM_CHAR, (uintptr_t)ch, lp});
}

static void TranslateText(const char* text) {
  // Drops the text event that repeats the Alt digit already sent by TranslateKey; longer text
  // passes.
  if (SuppressedDigit && text[0] == SuppressedDigit && text[1] == 0) {
    SuppressedDigit = 0;
    return;
  }
  unsigned char bytes[32];
  int n = Utf8ToCodePage(text, bytes, sizeof bytes);
  unsigned msg = (KeyMods & KMOD_ALT) ? WM_SYSCHAR : WM_CHAR;
  // Control characters are left out here because TranslateKey sends Enter, Escape, Tab and
  // Backspace itself.
  for (int i = 0; i < n; ++i)
    if (bytes[i] >= 32) Posted.push_back({msg, bytes[i], 0});
}

static void TranslateButton(const SDL_MouseButtonEvent& b, bool down) {
  unsigned msg = 0;
  uintptr_t bit = 0;
  if (b.button == SDL_BUTTON_LEFT) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP, bit = MK_LBUTTON;
  else if (b.button == SDL_BUTTON_RIGHT) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP, bit = MK_RBUTTON;
  else if (b.button == SDL_BUTTON_MIDDLE) msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP, bit = MK_MBUTTON;
  // Other buttons, such as the side ones, give no message.
  if (!msg) return;
  // The bits change before the message is built, so a press includes its own button and a release
  // does not. A left press with Shift held carries 1 | 4 = 5.
  if (down) ButtonBits |= bit;
  else ButtonBits &= ~bit;
  Posted.push_back({msg, MouseWParam(), MouseLParam(b.x, b.y)});
}

// Translates one SDL event into zero or more messages on the posted queue.
static void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      Posted.push_back({WM_CLOSE, 0, 0});
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Posted.push_back({WM_ACTIVATE, 1, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The release of a key held now goes to another window, so the modifiers would otherwise
          // stay set.
          KeyMods = 0;
          Posted.push_back({WM_ACTIVATE, 0, 0});
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          // The low half is 0 for inactive and the high half is non-zero for minimised.
          Posted.push_back({WM_ACTIVATE, 0x10000, 0});
          PostSize();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: PostSize(); break;
        case SDL_WINDOWEVENT_EXPOSED: Posted.push_back({WM_PAINT, 0, 0}); break;
        case SDL_WINDOWEVENT_CLOSE: Posted.push_back({WM_CLOSE, 0, 0}); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(e.key, e.type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT:
      TranslateText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      Posted.push_back({WM_MOUSEMOVE, MouseWParam(), MouseLParam(e.motion.x, e.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(e.button, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL: {
      // Away from the user is positive, whatever the system's scrolling direction.
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) break;
      // The limit keeps the product with 120 inside 16 signed bits: 100 gives 12000, while 274
      // would already wrap.
      if (y > 100) y = 100;
      if (y < -100) y = -100;
      int mx = 0, my = 0;
      // The message needs a position too, so the current one is asked for.
      SDL_GetMouseState(&mx, &my);
      // The signed step fills the high half: one notch towards the user is -120, stored as 0xFF88.
      uintptr_t w = MouseWParam() | ((uintptr_t)(uint16_t)(int16_t)(y * 120) << 16);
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
    // Cleared before the message is queued, so a later signal asks again. The request goes to the
    // back, behind messages already waiting.
    ExitSignal = 0;
    Posted.push_back({WM_CLOSE, 0, 0});
  }
  // Polling goes on until an event yields a message, since many yield none. When one yields
  // several, as Escape gives WM_KEYDOWN and then WM_CHAR, the rest wait for the next calls.
  if (Posted.empty() && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event e;
    while (Posted.empty() && SDL_PollEvent(&e)) Translate(e);
  }
  if (Posted.empty()) return 0;
  *out = Posted.front();
  Posted.pop_front();
  return 1;
}

// Setting a flag is all that is done here, because neither the queue nor SDL may be used from a
// signal handler.
static void OnExitSignal(int) { ExitSignal = 1; }

void InstallExitSignals() {
  // With all flags zero, the handler stays installed after a signal and system calls are not asked
  // to restart.
  struct sigaction sa{};
  sa.sa_handler = OnExitSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

// Looks at the request without taking it, whereas PlatformPeekMessage clears it.
int ExitSignalPending() { return ExitSignal ? 1 : 0; }
void ClearExitSignal() { ExitSignal = 0; }

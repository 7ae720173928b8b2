// SDL events through the window layer into the current screen: the same road
// a real key press takes (pushed into SDL's queue, pumped, dispatched).
#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display_list.h"
#include "window_fixture.h"

// Opens a real window for each test. Tests push SDL events, call Pump and then compare what the
// screen recorded.
class WindowEventsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_EQ(CreateMainWindow(nullptr, 0, 0), 1);
    Pump();
    // Creating the window can queue events of its own. They are pumped first and then forgotten,
    // so a test sees only its own input.
    RecordedInput().clear();
  }
  void TearDown() override {
    DestroyMainWindow();
    WindowTest::TearDown();
  }
  // SDL_PushEvent only queues an event. Nothing reaches the screen until this has emptied the
  // queue, so each test pumps before it checks.
  static void Pump() {
    WindowMessage m;
    while (PlatformPeekMessage(&m)) DispatchWindowMessage(m);
  }
  // SDL copies a pushed event, so a local one is enough. It starts as all zeros to keep unset
  // fields from holding chance values.
  static void Key(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void Tap(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    Key(true, sym, scancode, mod);
    Key(false, sym, scancode, mod);
  }
  static void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    SDL_PushEvent(&e);
  }
  static void Simple(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowEventsTest, KeyPressReachesARawScreenAsItsVirtualKey) {
  SetRawKeys(1);
  Tap(SDLK_a, SDL_SCANCODE_A);
  Tap(SDLK_SLASH, SDL_SCANCODE_SLASH);
  Tap(SDLK_KP_5, SDL_SCANCODE_KP_5);
  Tap(SDLK_UP, SDL_SCANCODE_UP);
  Text("a");  // characters are not translated for raw screens
  Pump();
  // Four taps give four entries, so releases add none. The keypad 5 is 96 + 5 = 101, and the up
  // arrow gets 256, above the range of a byte.
  EXPECT_EQ(Keys(), (std::vector<int>{'A', 191, 101, 256}));
}

TEST_F(WindowEventsTest, CharactersReachATextScreenInTheKeyboardCodePage) {
  Text("a");
  Text("\xC3\xA9");      // e acute: 233 in Windows-1252
  Text("\xE2\x82\xAC");  // euro sign: 128
  Text("\xE6\xBC\xA2");  // not in the page: dropped
  Tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
  Tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  Tap(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
  Tap(SDLK_TAB, SDL_SCANCODE_TAB);
  Key(true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
  Tap(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL);
  Key(false, SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  Pump();
  // Return, Escape, Backspace and Tab send no text event here, so their codes come from the key
  // presses. With Ctrl held, Backspace gives 127 instead of 8, and Ctrl alone gives nothing.
  EXPECT_EQ(Keys(), (std::vector<int>{'a', 233, 128, 13, 27, 8, 9, 127}));
}

TEST_F(WindowEventsTest, AnotherCodePage) {
  ASSERT_EQ(PlatformSetKeyboardCharset("CP1251"), 1);
  Text("\xD0\x96");  // Cyrillic Zhe: 198 in Windows-1251
  // Pumped while CP1251 is still set, because the page decides which byte the character becomes.
  Pump();
  EXPECT_EQ(PlatformSetKeyboardCharset("no such page"), 0);
  // The page is not part of the fixture, so it is set back here for the tests that follow. The
  // refused name before it returns 0.
  ASSERT_EQ(PlatformSetKeyboardCharset("CP1252"), 1);
  EXPECT_EQ(Keys(), std::vector<int>{198});
}

TEST_F(WindowEventsTest, AltAndKeypadDigitsComposeOneCharacter) {
  Key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
  Key(true, SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_LALT);
  Text("6");  // the system's own text for the digit must not count twice
  Key(false, SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_LALT);
  Key(true, SDLK_5, SDL_SCANCODE_5, KMOD_LALT);
  Key(false, SDLK_5, SDL_SCANCODE_5, KMOD_LALT);
  Key(false, SDLK_LALT, SDL_SCANCODE_LALT);
  Pump();
  // The digits 6 and 5 are read as the decimal number 65, which arrives as the single character
  // 'A'. The 5 comes from the top row and counts like a keypad digit.
  EXPECT_EQ(Keys(), std::vector<int>{65});
}

// Wheel is 1 for up and 2 for down, and a flipped device swaps them. The amount is not passed on:
// -2 gives one event with the value 2. A movement of 0 gives no event at all.
TEST_F(WindowEventsTest, WheelDirectionFollowsTheUser) {
  struct {
    int Y;
    Uint32 Direction;
    int Wheel;
  } cases[] = {{1, SDL_MOUSEWHEEL_NORMAL, 1},
               {-2, SDL_MOUSEWHEEL_NORMAL, 2},
               {1, SDL_MOUSEWHEEL_FLIPPED, 2},
               {-1, SDL_MOUSEWHEEL_FLIPPED, 1},
               {0, SDL_MOUSEWHEEL_NORMAL, 0}};
  for (auto& c : cases) {
    RecordedInput().clear();
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = c.Y;
    e.wheel.direction = c.Direction;
    SDL_PushEvent(&e);
    Pump();
    if (!c.Wheel) {
      EXPECT_TRUE(RecordedInput().empty());
      continue;
    }
    ASSERT_EQ(RecordedInput().size(), 1u);
    EXPECT_EQ(RecordedInput()[0].Mouse.Wheel, c.Wheel) << c.Y << " " << c.Direction;
  }
}

TEST_F(WindowEventsTest, ButtonsCarryTheirStateAndPositionsOutsideMoveNothing) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 20;
  e.motion.y = 30;
  SDL_PushEvent(&e);
  // SDL_Event is a union, so coordinates left from the motion event would be read as other fields
  // of the button event.
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 20;
  e.button.y = 30;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = -10;
  e.motion.y = 5000;
  SDL_PushEvent(&e);
  Pump();
  ASSERT_EQ(RecordedInput().size(), 3u);
  EXPECT_EQ(RecordedInput()[1].Mouse.Press, 1);
  EXPECT_EQ(RecordedInput()[1].Mouse.Left, 1);
  // The last motion is outside the window, so the position stays at 20, 30 and both differences
  // are 0. The left button still counts as held, since no release came.
  const MouseEvent& out = RecordedInput()[2].Mouse;
  EXPECT_EQ(out.X, 20);
  EXPECT_EQ(out.Y, 30);
  EXPECT_EQ(out.DX, 0);
  EXPECT_EQ(out.DY, 0);
  EXPECT_EQ(out.Left, 1);
}

TEST_F(WindowEventsTest, CloseRequestKeymapChangeAndSignals) {
  Simple(SDL_KEYMAPCHANGED);
  // These messages are read here without being dispatched, since the test looks at the message
  // itself and not at what a screen does with it.
  WindowMessage m{};
  bool languageChange = false;
  while (PlatformPeekMessage(&m)) languageChange |= m.Message == WM_INPUTLANGCHANGE;
  EXPECT_TRUE(languageChange);
  Simple(SDL_QUIT);
  Pump();
  EXPECT_EQ(ExitState, 1);
  // A close request only sets ExitState; QuitFlag stays untouched.
  EXPECT_EQ(QuitFlag, 0);
  // Set back so that the next check can only be met by the signal.
  ExitState = 0;
  // The handlers must be in place before the raise, because the default action of SIGTERM would
  // end the test program.
  InstallExitSignals();
  raise(SIGTERM);
  Pump();
  EXPECT_EQ(ExitState, 1);
  ClearExitSignal();
}

// The layout's letter comes first, so A on the Q key is still 'A'. Where the layout gives no Latin
// letter or digit, the place of the key decides: the Cyrillic letter on the A key is 'A' and '&'
// on the 1 key is '1'. Function keys are 111 plus their number up to F12, and F13 gives 0, no key.
TEST(VirtualKeys, LayoutKeysAndKeypad) {
  struct {
    int Sym, Scancode, Vk;
  } cases[] = {
      {SDLK_a, SDL_SCANCODE_Q, 'A'},        // the layout's letter (French layout's A key)
      {0x444, SDL_SCANCODE_A, 'A'},         // a Cyrillic letter: by its place
      {'&', SDL_SCANCODE_1, '1'},           // French digit row
      {SDLK_0, SDL_SCANCODE_0, '0'},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, 191},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 106},
      {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107},
      {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 109},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 110},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 111},
      {SDLK_F1, SDL_SCANCODE_F1, 112},
      {SDLK_F12, SDL_SCANCODE_F12, 123},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
      {SDLK_F13, SDL_SCANCODE_F13, 0},
  };
  for (auto& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.Sym, c.Scancode), c.Vk) << c.Sym;
}

TEST(DisplayModeList, EveryModeTwice) {
  const PlatformDisplayMode sdl[] = {{1920, 1080, 60, 0}, {1920, 1080, 60, 0}, {1280, 1024, 75, 0}, {1280, 1024, 60, 0}};
  PlatformDisplayMode out[16];
  int n = DoubleDisplayModes(sdl, 4, out, 16);
  // The repeated 1920 x 1080 is dropped, but the same size at another refresh rate stays. That
  // leaves 3 modes, listed once with format 22 and then again in the same order with 23.
  ASSERT_EQ(n, 6);
  const PlatformDisplayMode expected[] = {{1920, 1080, 60, 22}, {1280, 1024, 75, 22}, {1280, 1024, 60, 22},
                                          {1920, 1080, 60, 23}, {1280, 1024, 75, 23}, {1280, 1024, 60, 23}};
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(out[i].Width, expected[i].Width) << i;
    EXPECT_EQ(out[i].Height, expected[i].Height) << i;
    EXPECT_EQ(out[i].RefreshRate, expected[i].RefreshRate) << i;
    EXPECT_EQ(out[i].Format, expected[i].Format) << i;
  }
  EXPECT_EQ(DoubleDisplayModes(sdl, 4, out, 5), 5);  // a full list stops, never overflows

  // What the video driver reports comes in both formats.
  n = PlatformListDisplayModes(0, out, 16);
  ASSERT_GT(n, 0);
  ASSERT_EQ(n % 2, 0);
  // The second half mirrors the first, so mode i and mode i + n / 2 differ only in format.
  for (int i = 0; i < n / 2; ++i) {
    EXPECT_EQ(out[i].Format, 22u);
    EXPECT_EQ(out[i + n / 2].Format, 23u);
    EXPECT_EQ(out[i].Width, out[i + n / 2].Width);
  }
}

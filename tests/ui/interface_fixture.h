// A screen of interface elements driven through the screen input functions:
// synthetic mouse events in screen units and key codes.
#pragma once
#include <functional>

#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "message_fixture.h"
#include "ui/dialogs.h"
#include "ui/interface_colours.h"
#include "ui/ui_elements.h"

// Head must stay the first member, because Frame turns the Screen pointer it is given back into a
// TestScreen pointer.
struct TestScreen {
  Screen Head;
  std::function<void(Screen*)> Build;

  static Screen* Frame(Screen* s) {
    TestScreen* t = (TestScreen*)s;
    // The test's own elements are built only while no child screen is open; an open child is run
    // instead.
    if (!s->Child && t->Build) t->Build(s);
    Screen::RunChild(s);
    return s;
  }
};

class InterfaceTest : public MessageLinesTest {
 protected:
  void SetUp() override {
    MessageLinesTest::SetUp();
    DisplayWidth = 800;
    DisplayHeight = 600;
    ExitState = 0;
    DedicatedMode = 0;
    CtrlHeld = ShiftHeld = 0;
    ElementPress = 0;
    ElementDrag = ElementDragState{};
    ElementsOverMessages = 0;
    SetInterfaceColourDefaults();
    screen_.Build = nullptr;
    Screen::Init(&screen_.Head, nullptr, TestScreen::Frame, DefaultScreenInput, nullptr, 0);
    SetCurrentScreen(&screen_.Head);
    ResetElements();
  }
  void TearDown() override {
    // screen_ is a member of the fixture, so the global pointer to it is cleared before it is
    // destroyed.
    SetCurrentScreen(nullptr);
    MessageLinesTest::TearDown();
  }

  // One frame of the screen and its dialogs.
  void Frame() {
    ResetElements();
    screen_.Head.Frame(&screen_.Head);
  }
  // Maps -1 to 1 onto the display width and cuts off the fraction: x = 0.5 on 800 pixels gives
  // 600.
  static int PixelX(float x) { return (int)((x + 1) * (float)DisplayWidth / 2); }
  static int PixelY(float y) { return (int)((y + 1) * (float)DisplayHeight / 2); }
  static void Mouse(MouseEvent m) {
    TheMouseEvent = m;
    if (CurrentScreen && CurrentScreen->Input) CurrentScreen->Input(CurrentScreen, INPUT_MOUSE, &m);
  }
  static void Press(float x, float y, int code = 1) {
    // The low two bits of the code choose the button shown as held, 1 for left and 2 for right;
    // the whole code is passed on as the press.
    Mouse({PixelX(x), PixelY(y), 0, 0, (code & 3) == 1, (code & 3) == 2, code, 0, 0});
  }
  static void Release(float x, float y, int code = 1) { Mouse({PixelX(x), PixelY(y), 0, 0, 0, 0, 0, 0, code}); }
  static void Move(float x, float y, int left = 1, int right = 0) {
    Mouse({PixelX(x), PixelY(y), 0, 0, left, right, 0, 0, 0});
  }
  static void MovePixels(int px, int py, int left = 1) { Mouse({px, py, 0, 0, left, 0, 0, 0, 0}); }
  // A press and release at one place, each in a frame of its own.
  void Click(float x, float y, int code = 1) {
    // The frame before the press lays out the elements it can hit. None follows the release, so a
    // test that needs one calls Frame itself.
    Frame();
    Press(x, y, code);
    Frame();
    Release(x, y, code & 3);
  }
  static void Key(int code) {
    if (CurrentScreen && CurrentScreen->Input) CurrentScreen->Input(CurrentScreen, INPUT_KEY, &code);
  }
  static void Type(const char* text) {
    // The cast keeps characters above 127 positive as key codes where char is signed.
    for (const char* p = text; *p; ++p) Key((unsigned char)*p);
  }

  TestScreen screen_;
};

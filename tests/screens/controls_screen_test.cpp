// The controls screen driven as a user drives it: SDL events through the
// real window layer, a virtual SDL wheel through the controller layer, and
// the recording force-feedback backend for the devices.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input/control_settings.h"
#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "graphics/backdrop_stack.h"
#include "input/control_assignments.h"
#include "input/controllers.h"
#include "input/controls_file.h"
#include "input/force_feedback.h"
#include "platform/haptics_recording.h"
#include "platform/virtual_joysticks.h"
#include "platform/window.h"
#include "screens/controls_screen.h"
#include "test_support/sdl_input.h"
#include "test_support/temp_folder.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"
#include "ui/ui_elements.h"

namespace {

std::vector<std::vector<int>> FunctionKeysPressed;
// Shift is left out of the record, so an entry reads ctrl, alt, key: Ctrl + F2 is stored as 1, 0,
// 113.
void RecordFunctionKey(int ctrl, int shift, int alt, int key) { FunctionKeysPressed.push_back({ctrl, alt, key}); }

// Each test works on a real window and calls Frame by hand, which stands in for the program's
// loop. The element list built in a frame is what Find and the cell helpers search, so a changed
// setting shows only after another Frame.
class ControlsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(KeyDown, 0, sizeof KeyDown);
    TheMouseEvent = MouseEvent{};
    CurrentScreen = nullptr;
    ExitState = 0;
    RegisterMessageHandlers();
    ASSERT_EQ(CreateMainWindow(nullptr, 0, 0), 1);
    // PixelX and PixelY turn element positions into pixels with these sizes, so they have to be
    // known before the first click.
    DisplayWidth = 1024;
    DisplayHeight = 768;
    Pump();
    DefaultControlSettings();
    FFSwitch = 1;
    FFSteerDevice = 0;
    WheelShiftKind = 1;
    FunctionKeysPressed.clear();
    // The function key handler is a global pointer. It is replaced by the recorder and put back in
    // TearDown.
    kept_ = FunctionKeyPress;
    FunctionKeyPress = RecordFunctionKey;
    ClearMessages();
  }
  void TearDown() override {
    if (screen_ && screen_->Alive) {
      Screen::Close(screen_);
      // Close only asks the screen to go; the Frame after it does the closing and the saving. The
      // first-start mark must therefore be set before that Frame.
      s()->FirstStart = 1;  // nothing saved
      Frame();
    }
    FunctionKeyPress = kept_;
    // The controllers are let go before the haptics backend is changed and the virtual wheel is
    // detached, so nothing still holds a device that disappears.
    ReleaseControllers();
    PlatformUseSdlHaptics();
    if (wheel_ >= 0) PlatformDetachVirtualJoystick(wheel_);
    SetCurrentScreen(nullptr);
    DestroyMainWindow();
    memset(KeyDown, 0, sizeof KeyDown);
  }
  ControlsScreen* s() { return (ControlsScreen*)screen_; }
  // The Frame at the end fills the element list, so a test can look for elements straight after
  // opening.
  void Open(int firstStart = 0) {
    screen_ = ControlsScreen::Create(nullptr, firstStart);
    ASSERT_NE(screen_, nullptr);
    Frame();
  }
  // A wheel with 6 axes and 16 buttons, started twice so that force feedback is set up.
  void AttachWheel(int ffDevices) {
    wheel_ = PlatformAttachVirtualJoystick("Test Wheel", 2, 6, 16, 0);
    ASSERT_GE(wheel_, 0);
    // The recording backend has to be in place before the controllers start, because the start is
    // where the force feedback devices are looked for.
    PlatformUseRecordingHaptics(ffDevices);
    ForgetControllerStarts();
    StartControllers();
    StartControllers();
    Config::ControlType = 1;
  }
  static void Pump() {
    WindowMessage m;
    while (PlatformPeekMessage(&m)) DispatchWindowMessage(m);
  }
  // One frame: events, the controllers, the screen.
  void Frame() {
    // The order matters: window events first, then the controllers, so the screen sees this
    // frame's keys and buttons. The element list is emptied just before the screen fills it anew.
    Pump();
    PollControls();
    ResetElements();
    if (screen_ && screen_->Frame) {
      Screen* next = screen_->Frame(screen_);
      // A null result means the screen has closed. The pointer is dropped so that neither later
      // frames nor TearDown use it again.
      if (!next) screen_ = nullptr;
    }
  }
  // Press and release are both queued before a frame runs, unlike Tap, which gives each its own
  // frame.
  static void Key(SDL_Keycode sym, SDL_Scancode scancode) {
    for (int down = 1; down >= 0; --down) PushKey(down, sym, scancode);
  }
  // A key pressed in one frame and let go in the next.
  void Tap(SDL_Keycode sym, SDL_Scancode scancode) {
    PushKey(true, sym, scancode);
    Frame();
    PushKey(false, sym, scancode);
    Frame();
  }
  // Screen coordinates run from -1 to 1, with y growing downwards. At a width of 1024, x = 0 is
  // pixel 512 and x = -0.95 is pixel 25.
  static int PixelX(float x) { return (int)((x + 1) * (float)DisplayWidth / 2); }
  static int PixelY(float y) { return (int)((y + 1) * (float)DisplayHeight / 2); }
  void Click(const UIElement* e) {
    ASSERT_NE(e, nullptr);
    // The pixel is worked out once, before any Frame. Each Frame rebuilds the element list, so the
    // pointer passed in may not be read after the first one.
    const int x = PixelX((e->X0 + e->X1) / 2), y = PixelY((e->Y0 + e->Y1) / 2);
    for (int down = 1; down >= 0; --down) {
      PushMouseMotion(x, y);
      PushMouseButton(down, x, y);
      Frame();
    }
  }
  // Returns the n-th element, counted from 0, that shows the text, or null. The result points into
  // the element list and holds only until the next Frame.
  static const UIElement* Find(const std::string& text, int n = 0) {
    for (int i = 0; i < ElementCount; ++i) {
      const UIElement& e = ElementList[i];
      if (!e.Text) continue;
      const char* shown = (const char*)e.Text;
      // The kinds keep their text differently: a choice points to a slot holding the text, and a
      // cycle points to a row of slots from which its current value picks one. Buttons, labels and
      // values hold the text itself.
      if (e.Kind == EK_CHOICE) {
        shown = *(const char* const*)e.Text;  // a text slot
      } else if (e.Kind == EK_CYCLE) {
        shown = *((const char* const* const*)e.Text)[*(const int*)e.Value];  // the value's slot
      } else if (e.Kind != EK_BUTTON && e.Kind != EK_LABEL && e.Kind != EK_VALUE) {
        continue;
      }
      // The count goes down only on a match, because the second half is not evaluated otherwise.
      // With n = 1 the first match is passed over and the second returned.
      if (text == shown && n-- == 0) return &e;
    }
    return nullptr;
  }
  static int CountTexts(const std::string& text) {
    int n = 0;
    while (Find(text, n)) ++n;
    return n;
  }
  // The key cell of control n on the shown buttons page.
  static const UIElement* KeyCell(int n) {
    for (int i = 0; i < ElementCount; ++i) {
      const UIElement& e = ElementList[i];
      // A control number alone is not enough, since other buttons may carry the same value. The
      // left edge picks the key column and the height leaves out what lies above the list. The
      // exact comparison needs the very constant the screen uses.
      if (e.Kind == EK_BUTTON && e.Value == n && e.X0 == -0.95f && e.Y0 > -0.15f) return &e;
    }
    return nullptr;
  }
  static const UIElement* ButtonCell(int n) {
    for (int i = 0; i < ElementCount; ++i) {
      const UIElement& e = ElementList[i];
      if (e.Kind == EK_BUTTON && e.Value == n && e.X0 == -0.33f) return &e;
    }
    return nullptr;
  }

  TempProgramFolder folder_;
  Screen* screen_ = nullptr;
  int wheel_ = -1;
  void (*kept_)(int, int, int, int) = nullptr;
};

TEST_F(ControlsScreenTest, AKeyWaitAssignsRefusesReservedKeysAndIgnoresOthers) {
  Open();
  // The steps below count on these defaults: C must be free to stay and Q must belong to another
  // control before it is taken.
  ASSERT_EQ(ControlBindings[CONTROL_CLUTCH].Key, 'C');
  ASSERT_EQ(ControlBindings[CONTROL_HANDBRAKE].Key, 'Q');
  Click(KeyCell(CONTROL_CLUTCH));
  ASSERT_EQ(s()->KeyWait, CONTROL_CLUTCH);
  EXPECT_NE(Find("Press key for : Clutch (ESC - cancel / DEL - none)"), nullptr);
  // A reserved key: its text in a dialog, nothing assigned, the wait over.
  Tap(SDLK_t, SDL_SCANCODE_T);
  EXPECT_EQ(s()->KeyWait, -1);
  EXPECT_EQ(CurrentScreen, &TheMessageDialog.Head);
  EXPECT_STREQ(TheMessageDialog.Line1, "T - talk");
  EXPECT_EQ(ControlBindings[CONTROL_CLUTCH].Key, 'C');
  // One frame handles both the press and the release, so the dialog has gone when the current
  // screen is compared.
  Key(SDLK_RETURN, SDL_SCANCODE_RETURN);  // the dialog goes
  Frame();
  ASSERT_EQ(CurrentScreen, screen_);

  // A key that cannot be assigned is passed over and the wait goes on; Q
  // moves from the handbrake to the clutch.
  Click(KeyCell(CONTROL_CLUTCH));
  Tap(SDLK_F5, SDL_SCANCODE_F5);
  EXPECT_EQ(s()->KeyWait, CONTROL_CLUTCH);
  Tap(SDLK_q, SDL_SCANCODE_Q);
  EXPECT_EQ(s()->KeyWait, -1);
  EXPECT_EQ(ControlBindings[CONTROL_CLUTCH].Key, 'Q');
  EXPECT_EQ(ControlBindings[CONTROL_HANDBRAKE].Key, -1);
  EXPECT_NE(Find("[none]"), nullptr);

  // Esc cancels (the screen stays); Delete leaves no key.
  Click(KeyCell(CONTROL_CLUTCH));
  Tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  // Outside a wait Esc closes this screen, so a screen still open shows that the wait used up the
  // key.
  ASSERT_NE(screen_, nullptr);
  EXPECT_TRUE(screen_->Alive);
  EXPECT_EQ(s()->KeyWait, -1);
  EXPECT_EQ(ControlBindings[CONTROL_CLUTCH].Key, 'Q');
  Click(KeyCell(CONTROL_CLUTCH));
  Tap(SDLK_DELETE, SDL_SCANCODE_DELETE);
  EXPECT_EQ(s()->KeyWait, -1);
  EXPECT_EQ(ControlBindings[CONTROL_CLUTCH].Key, -1);
}

TEST_F(ControlsScreenTest, AHeldButtonAssignedToAFunctionKeySendsNothingUntilPressedAgain) {
  AttachWheel(1);
  Open();
  Click(Find("CTRL +"));
  ASSERT_EQ(s()->Page, 2);
  EXPECT_NE(Find("CTRL + F2"), nullptr);
  Click(ButtonCell(CONTROL_CTRL_F1 + 1));
  ASSERT_EQ(s()->ButtonWait, CONTROL_CTRL_F1 + 1);
  // The button goes down while the wait is on, so it is assigned while held. It must not count as
  // a press of Ctrl + F2 in the same frame or in the five after it.
  PlatformSetVirtualButton(wheel_, 3, 1);
  Frame();
  EXPECT_EQ(s()->ButtonWait, -1);
  // The binding holds a number in the table shared by the controllers, hence the offset. The cell
  // shows the wheel's own number, 3.
  EXPECT_EQ(ControlBindings[CONTROL_CTRL_F1 + 1].Button, Controllers[0].ButtonOffset + 3);
  EXPECT_NE(Find("button 3"), nullptr);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_TRUE(FunctionKeysPressed.empty());
  PlatformSetVirtualButton(wheel_, 3, 0);
  // The release needs a frame of its own; without it the button would look held throughout and
  // there would be no new press.
  Frame();
  PlatformSetVirtualButton(wheel_, 3, 1);
  Frame();
  ASSERT_EQ(FunctionKeysPressed.size(), 1u);
  EXPECT_EQ(FunctionKeysPressed[0], (std::vector<int>{1, 0, 113}));
  // Delete in a button wait leaves no button.
  Click(ButtonCell(CONTROL_CTRL_F1 + 1));
  Tap(SDLK_DELETE, SDL_SCANCODE_DELETE);
  EXPECT_EQ(ControlBindings[CONTROL_CTRL_F1 + 1].Button, -1);
}

TEST_F(ControlsScreenTest, AnAxisWaitTakesTheClickedAxisAndDeleteLeavesNone) {
  AttachWheel(1);
  Open();
  Click(Find("Axes / FF"));
  ASSERT_EQ(s()->Page, CONTROLS_PAGE_AXES);
  Click(Find("Clutch"));
  ASSERT_EQ(s()->AxisWait, AXIS_CLUTCH);
  EXPECT_NE(Find("Select axis for : Clutch (ESC - cancel / DEL - none)"), nullptr);
  // During an axis wait a click on an axis row assigns that axis; the row's leading number is the
  // one stored.
  Click(Find("2  Z axis"));
  EXPECT_EQ(s()->AxisWait, -1);
  EXPECT_EQ(AxisBindings[AXIS_CLUTCH].Axis, 2);
  EXPECT_NE(Find("axis 2"), nullptr);
  Click(Find("Clutch"));
  Tap(SDLK_DELETE, SDL_SCANCODE_DELETE);
  EXPECT_EQ(s()->AxisWait, -1);
  EXPECT_EQ(AxisBindings[AXIS_CLUTCH].Axis, -1);
  // The function rows the pedal mode shows; the shifter axes never.
  struct Case {
    int Mode, Combined, Separate;
  } cases[] = {{PEDALS_COMBINED, 1, 0}, {PEDALS_SEPARATE, 0, 1}, {PEDALS_BUTTONS, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    // The mode is set directly rather than by a click, so a Frame is needed before the rows follow
    // it.
    ThrottleBrakeMode = c.Mode;
    Frame();
    EXPECT_EQ(Find("Thr / Brk Combined") != nullptr, c.Combined == 1);
    EXPECT_EQ(Find("Throttle") != nullptr, c.Separate == 1);
    EXPECT_EQ(Find("Brake") != nullptr, c.Separate == 1);
    EXPECT_NE(Find("Steer"), nullptr);
    EXPECT_EQ(Find("Shifter Left-Right"), nullptr);
    EXPECT_EQ(Find("Shifter Front-Back"), nullptr);
  }
}

TEST_F(ControlsScreenTest, TheFFDeviceRowNeedsTwoDevices) {
  for (int devices : {2, 1}) {
    SCOPED_TRACE(devices);
    AttachWheel(devices);
    Open();
    Click(Find("Axes / FF"));
    ASSERT_EQ(FFDevicesFound, devices);
    if (devices == 2) {
      ASSERT_NE(Find("FF Device"), nullptr);
      EXPECT_NE(Find("1"), nullptr);
      Click(Find("2"));
      // The choices are numbered from 1 on the screen and from 0 in the setting.
      EXPECT_EQ(FFSteerDevice, 1);
      EXPECT_EQ(ControllerRestartRequest, 1);
    } else {
      EXPECT_EQ(Find("FF Device"), nullptr);
    }
    Screen::Close(screen_);
    Frame();
    ReleaseControllers();
    PlatformDetachVirtualJoystick(wheel_);
    // Marks the wheel as gone, so that TearDown does not detach it a second time after the last
    // pass.
    wheel_ = -1;
    ControllerRestartRequest = 0;
  }
}

TEST_F(ControlsScreenTest, TheTabsFollowTheControlTypeAndGearMode) {
  struct Case {
    int Type, Shift, Tabs;
  } cases[] = {{0, 1, 2}, {0, 2, 2}, {1, 1, 5}, {1, 2, 6}};
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tabs);
    Config::ControlType = c.Type;
    WheelShiftKind = c.Shift;
    Frame();
    int shown = 0;
    for (const char* tab : {"Buttons 1", "Buttons 2", "CTRL +", "ALT +", "Axes / FF", "Shifter"}) {
      const UIElement* e = Find(tab);
      if (!e) continue;
      ++shown;
      // The tabs share a width of 0.87, each losing 0.005 as a gap: two tabs are 0.43 wide, five
      // 0.169 and six 0.14.
      EXPECT_NEAR(e->X1 - e->X0, 0.87f / (float)c.Tabs - 0.005f, 1e-5f);
    }
    EXPECT_EQ(shown, c.Tabs);
  }
  // Choosing the control type from the screen shows page 0 and asks for a restart.
  Config::ControlType = 1;
  Frame();
  // Page 3 exists only for a wheel. Starting from it shows that the change of type really moves to
  // page 0.
  Click(Find("ALT +"));
  ASSERT_EQ(s()->Page, 3);
  ControllerRestartRequest = 0;
  Click(Find("mouse / kb"));
  EXPECT_EQ(Config::ControlType, 0);
  EXPECT_EQ(s()->Page, 0);
  EXPECT_EQ(ControllerRestartRequest, 1);
  ControllerRestartRequest = 0;
}

TEST_F(ControlsScreenTest, ClosingSavesTheControlsAndCalibrationOutsideTheFirstStart) {
  // The pass that must save nothing comes first. In the other order the files of the saving pass
  // would still be there and the check for empty ones would fail.
  for (int firstStart : {1, 0}) {
    SCOPED_TRACE(firstStart);
    ForgetControllerStarts();
    StartControllers();  // names the controls file
    Open(firstStart);
    Tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    if (firstStart) {
      // Esc does not close the first-start sequence's screen: its owner does.
      ASSERT_NE(screen_, nullptr);
      EXPECT_TRUE(screen_->Alive);
      Screen::Close(screen_);
      Frame();
    }
    // In the second pass Esc alone has closed the screen within Tap, whose second Frame then finds
    // no screen to run.
    EXPECT_EQ(screen_, nullptr);
    const std::string con = folder_.Read("data/misc/DEFAULT.con"), clb = folder_.Read("data/misc/cfg.clb");
    EXPECT_EQ(con.empty(), firstStart == 1);
    EXPECT_EQ(clb.empty(), firstStart == 1);
    EXPECT_EQ(folder_.Read("cfg.txt").empty(), firstStart == 1);
  }
}

TEST_F(ControlsScreenTest, TheSettingRowsFollowTheChoices) {
  Open();
  struct Case {
    int Type, SteerKB, Pedals, Clutch, Handbrake;
    // Find compares the raw text of an element, so the rows are named by their printf pattern and
    // not by the number shown. The first text of Shown also names the case in a failure, so that
    // list may not be empty.
    std::vector<const char*> Shown, Hidden;
  } cases[] = {
      {0, 0, 0, 1, 1, {"Keyboard steer :", "Steer centre reduction %.2f :", "Button control rate %.2f :"},
       {"Steer rate %.2f :", "Wheel turn %.0f\xB0 :"}},
      {0, 1, 0, 1, 1, {"Steer rate %.2f :", "Slow steer multiplier %.2f :"},
       {"Limit multiplier %.2f :", "Steer centre reduction %.2f :"}},
      {0, 2, 0, 1, 1, {"Limit multiplier %.2f :"}, {}},
      {1, 0, PEDALS_COMBINED, KIND_AXIS, KIND_AXIS, {"Wheel turn %.0f\xB0 :", "Force strength %.0f :"},
       {"Button control rate %.2f :", "Keyboard steer :"}},
      {1, 0, PEDALS_BUTTONS, KIND_AXIS, KIND_AXIS, {"Button control rate %.2f :"}, {}},
      {1, 0, PEDALS_SEPARATE, KIND_AXIS, KIND_BUTTON, {"Button control rate %.2f :"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown[0]);
    Config::ControlType = c.Type;
    Config::SteerKB = c.SteerKB;
    ThrottleBrakeMode = c.Pedals;
    ClutchKind = c.Clutch;
    HandbrakeKind = c.Handbrake;
    // The settings were changed behind the screen's back, so the rows follow only after this
    // Frame.
    Frame();
    for (const char* text : c.Shown) EXPECT_NE(Find(text), nullptr) << text;
    for (const char* text : c.Hidden) EXPECT_EQ(Find(text), nullptr) << text;
  }
  // Keyboard steering shows the steering controls on the first page.
  Config::ControlType = 0;
  Config::SteerKB = 0;
  Frame();
  EXPECT_EQ(KeyCell(CONTROL_STEER_LEFT), nullptr);
  // The cycle moves on by one at each click, here from mouse steering (0) to 1, which makes the
  // steering keys appear.
  Click(Find("[mouse steer]"));
  EXPECT_EQ(Config::SteerKB, 1);
  EXPECT_EQ(s()->Changed, 1);
  EXPECT_NE(KeyCell(CONTROL_STEER_LEFT), nullptr);
  // An axis pedal mode takes the pedal buttons away and restarts the controllers.
  Config::ControlType = 1;
  ThrottleBrakeMode = PEDALS_BUTTONS;
  // Both pedals get a button first, so that the -1 below can only come from the change of mode.
  ControlBindings[CONTROL_ACCELERATE].Button = 4;
  ControlBindings[CONTROL_BRAKE].Button = 5;
  ControllerRestartRequest = 0;
  Frame();
  Click(Find("separate"));
  EXPECT_EQ(ThrottleBrakeMode, PEDALS_SEPARATE);
  EXPECT_EQ(ControlBindings[CONTROL_ACCELERATE].Button, -1);
  EXPECT_EQ(ControlBindings[CONTROL_BRAKE].Button, -1);
  EXPECT_EQ(ControllerRestartRequest, 1);
  // The request is global and no controller start in this test answers it, so it is cleared by
  // hand.
  ControllerRestartRequest = 0;
}

}  // namespace

/*
 * Checks how messages find their handlers and what the mouse, activation and closing messages
 * leave behind. The table tests add handlers of their own next to the registered ones and look at
 * the value returned by the window procedure. The mouse tests pack positions and wheel turns into
 * message parameters, then compare the recorded event field by field. Mouse state carries over
 * from one message to the next, so the order of the rows in the big table matters.
 */
#include "window_fixture.h"

using MessageTableTest = WindowTest;
using MouseTest = WindowTest;
using ActivationTest = WindowTest;

static int ExtraCalls = 0;
// Returns 7 to stand apart from the 0 of default handling and the 1 that the language change
// returns.
static intptr_t Extra(void*, unsigned, uintptr_t, intptr_t) {
  ++ExtraCalls;
  return 7;
}

TEST_F(MessageTableTest, FirstPairDecidesAndAFullTableDropsMore) {
  ExtraCalls = 0;
  AddMessageHandler(WM_CLOSE, Extra);  // WM_CLOSE already has its pair
  Send(WM_CLOSE, 0);
  EXPECT_EQ(ExtraCalls, 0);
  EXPECT_EQ(ExitState, 1);
  EXPECT_EQ(MainWindowProc(nullptr, 0x7777, 0, 0), 0);  // no pair: default handling
  EXPECT_EQ(AddMessageHandler(0x7777, Extra), 1);
  EXPECT_EQ(MainWindowProc(nullptr, 0x7777, 0, 0), 7);
  // The pairs already registered and the one for 0x7777 have taken places, so these 64 cannot all
  // fit. The result is 1 even for a dropped pair and does not tell the caller that the table is
  // full.
  for (unsigned m = 0x7800; m < 0x7800 + 64; ++m) EXPECT_EQ(AddMessageHandler(m, Extra), 1);
  ExtraCalls = 0;
  EXPECT_EQ(MainWindowProc(nullptr, 0x7800 + 63, 0, 0), 0);  // beyond 64 pairs
  EXPECT_EQ(ExtraCalls, 0);
}

// Closing only raises ExitState, and asking again leaves it at 1. QuitFlag follows from the
// destroy message or from WM_QUIT, each checked alone by clearing the flag between them.
TEST_F(MessageTableTest, CloseAsksForTheExitOnceDestroyQuits) {
  Send(WM_CLOSE, 0);
  EXPECT_EQ(ExitState, 1);
  EXPECT_EQ(QuitFlag, 0);
  BeginExit();
  EXPECT_EQ(ExitState, 1);
  Send(WM_DESTROY, 0);
  EXPECT_EQ(QuitFlag, 1);
  QuitFlag = 0;
  DispatchWindowMessage({WM_QUIT, 0, 0});
  EXPECT_EQ(QuitFlag, 1);
}

TEST_F(MessageTableTest, InputLanguageChangeIsHandled) { EXPECT_EQ(MainWindowProc(nullptr, WM_INPUTLANGCHANGE, 0, 0), 1); }

// Packs x into the low and y into the high 16 bits. The narrowing casts keep a negative coordinate
// inside its half: -5 becomes 0xFFFB and does not spill into y.
static intptr_t Pos(int x, int y) { return (intptr_t)((uint32_t)(uint16_t)x | ((uint32_t)(uint16_t)y << 16)); }
// The turn is a signed value in the high word: -240 becomes 0xFF10, giving 0xFF100000. The low
// word stays free for the button flags.
static uintptr_t Wheel(int delta) { return (uintptr_t)(uint16_t)(int16_t)delta << 16; }

TEST_F(MouseTest, ButtonsWheelAndPositions) {
  // DX and DY are measured from the row before: (100, 50) to (110, 40) gives 10 and -10. Press
  // adds 4 for Ctrl and 8 for Shift to the button's 1 or 2, hence 5 and 10. A coordinate outside
  // the 640 by 480 display keeps its last value, each axis for itself: (700, 45) gives (110, 45).
  struct {
    const char* Name;
    unsigned Message;
    uintptr_t WParam;
    intptr_t LParam;
    int Reaches, X, Y, DX, DY, Left, Right, Press, Release, Wheel;
  } cases[] = {
      {"move", WM_MOUSEMOVE, 0, Pos(100, 50), 1, 100, 50, 100, 50, 0, 0, 0, 0, 0},
      {"move again", WM_MOUSEMOVE, 0, Pos(110, 40), 1, 110, 40, 10, -10, 0, 0, 0, 0, 0},
      {"left press with ctrl", WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Pos(110, 40), 1, 110, 40, 0, 0, 1, 0, 5, 0, 0},
      {"right press with shift", WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, Pos(110, 40), 1, 110, 40, 0, 0, 1,
       1, 10, 0, 0},
      {"left release", WM_LBUTTONUP, MK_RBUTTON, Pos(110, 40), 1, 110, 40, 0, 0, 0, 1, 0, 1, 0},
      {"right release", WM_RBUTTONUP, 0, Pos(110, 40), 1, 110, 40, 0, 0, 0, 0, 0, 2, 0},
      {"beyond the right edge", WM_MOUSEMOVE, 0, Pos(700, 45), 1, 110, 45, 0, 5, 0, 0, 0, 0, 0},
      {"left of the window while captured", WM_MOUSEMOVE, 0, Pos(-5, -3), 1, 110, 45, 0, 0, 0, 0, 0, 0, 0},
      {"wheel away", WM_MOUSEWHEEL, Wheel(120), Pos(1, 1), 1, 110, 45, 0, 0, 0, 0, 0, 0, 1},
      {"wheel towards", WM_MOUSEWHEEL, Wheel(-240), Pos(1, 1), 1, 110, 45, 0, 0, 0, 0, 0, 0, 2},
      {"wheel without a turn", WM_MOUSEWHEEL, Wheel(0), Pos(1, 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"middle press", WM_MBUTTONDOWN, MK_MBUTTON, Pos(5, 5), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"middle release", WM_MBUTTONUP, 0, Pos(5, 5), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (auto& c : cases) {
    RecordedInput().clear();
    Send(c.Message, c.WParam, c.LParam);
    // An assertion, because the lines below read the first record.
    ASSERT_EQ((int)RecordedInput().size(), c.Reaches) << c.Name;
    if (!c.Reaches) continue;
    const MouseEvent& m = RecordedInput()[0].Mouse;
    EXPECT_EQ(RecordedInput()[0].Kind, INPUT_MOUSE) << c.Name;
    EXPECT_EQ(m.X, c.X) << c.Name;
    EXPECT_EQ(m.Y, c.Y) << c.Name;
    EXPECT_EQ(m.DX, c.DX) << c.Name;
    EXPECT_EQ(m.DY, c.DY) << c.Name;
    EXPECT_EQ(m.Left, c.Left) << c.Name;
    EXPECT_EQ(m.Right, c.Right) << c.Name;
    EXPECT_EQ(m.Press, c.Press) << c.Name;
    EXPECT_EQ(m.Release, c.Release) << c.Name;
    EXPECT_EQ(m.Wheel, c.Wheel) << c.Name;
  }
}

TEST_F(MouseTest, HeldButtonsAndWheelFlags) {
  Send(WM_MBUTTONDOWN, MK_MBUTTON, Pos(5, 5));
  EXPECT_EQ(KeyDown[3], 1);
  Send(WM_MBUTTONUP, 0, Pos(5, 5));
  EXPECT_EQ(KeyDown[3], 0);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Pos(5, 5));
  EXPECT_EQ(KeyDown[1], 1);
  Send(WM_MOUSEWHEEL, Wheel(120) | MK_LBUTTON, 0);
  Send(WM_MOUSEWHEEL, Wheel(-120) | MK_LBUTTON, 0);
  // A wheel turn has no release message, so both flags stay set until ClearWheelFlags. That call
  // must leave the held left button alone.
  EXPECT_EQ(KeyDown[4], 1);
  EXPECT_EQ(KeyDown[5], 1);
  ClearWheelFlags();
  EXPECT_EQ(KeyDown[4] + KeyDown[5], 0);
  EXPECT_EQ(KeyDown[1], 1);
}

TEST_F(ActivationTest, LosingTheFocusDropsTheModifiers) {
  ShiftHeld = CtrlHeld = AltHeld = 1;
  Send(WM_ACTIVATE, 0);
  EXPECT_EQ(WindowInactive, 1);
  EXPECT_EQ(ShiftHeld + CtrlHeld + AltHeld, 0);
  // Activated while minimised: nothing.
  Send(WM_ACTIVATE, 1 | (1 << 16));
  EXPECT_EQ(WindowInactive, 1);
  EXPECT_EQ(ControllerRestartRequest, 0);
  // State 2 is activation by a mouse click, which counts as gaining the focus just as state 1
  // does.
  Send(WM_ACTIVATE, 2);
  EXPECT_EQ(WindowInactive, 0);
  EXPECT_EQ(ControllerRestartRequest, 1);
}

TEST_F(MouseTest, CentredCursorIsHalfTheDisplay) {
  DisplayWidth = 800;
  DisplayHeight = 600;
  CentreMouseCursor();
  EXPECT_EQ(TheMouseEvent.X, 400);
  EXPECT_EQ(TheMouseEvent.Y, 300);
  EXPECT_EQ(LastInsideX, 400);
  EXPECT_EQ(LastInsideY, 300);
}

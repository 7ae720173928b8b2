// Interface elements driven by synthetic mouse events through the screen's
// input function.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "interface_fixture.h"
#include "screens/help_screen.h"
#include "ui/menu_rows.h"

namespace {

// The arguments of one callback: the owning screen and two words whose meaning depends on the
// element's kind.
struct Call {
  Screen* Owner;
  intptr_t A, B;
};
// A global list, because callbacks are plain function pointers and cannot carry a test's state.
// SetUp empties it before each test.
std::vector<Call> Calls;
void Record(Screen* owner, intptr_t a, intptr_t b) { Calls.push_back({owner, a, b}); }

class ElementsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    Calls.clear();
  }
};

TEST_F(ElementsTest, AButtonClickCallsItsCallbackOnceAndAPressElsewhereCancels) {
  // Build runs again for each frame and refills the element list. It cannot capture locals, which
  // is why the values that other tests edit are static.
  screen_.Build = [](Screen* s) {
    AddElement(s, -0.5f, -0.5f, -0.1f, -0.3f, 7, PtrWord("one"), 0, 0, EK_BUTTON, nullptr, Record);
    AddElement(s, 0.1f, -0.5f, 0.5f, -0.3f, 8, PtrWord("two"), 3, 0, EK_BUTTON_PARAM, nullptr, Record);
  };
  Click(-0.3f, -0.4f);
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Owner, &screen_.Head);
  EXPECT_EQ(Calls[0].A, 1);  // the press code
  EXPECT_EQ(Calls[0].B, 7);
  EXPECT_EQ(Sounds, std::vector<int>{0});

  Click(0.3f, -0.4f);  // kind 4 passes its number
  ASSERT_EQ(Calls.size(), 2u);
  // A plain button gets the press code here; this kind gets its first parameter instead. Both get
  // the element's value as the second word.
  EXPECT_EQ(Calls[1].A, 3);
  EXPECT_EQ(Calls[1].B, 8);

  // Pressed on one, released on the other: neither.
  Frame();
  Press(-0.3f, -0.4f);
  Frame();
  Release(0.3f, -0.4f);
  EXPECT_EQ(Calls.size(), 2u);
  EXPECT_EQ(ElementPress, 0);
}

TEST_F(ElementsTest, AClickOutsideEmptiesTheListForTheRestOfTheFrame) {
  screen_.Build = [](Screen* s) {
    AddElement(s, -0.5f, -0.5f, 0.5f, 0.5f, 1, PtrWord("big"), 0, 0, EK_BUTTON, nullptr, Record);
  };
  Frame();
  Press(0.9f, 0.9f);
  EXPECT_EQ(ElementCount, 0);
  Press(0, 0);  // same frame: nothing left to take it
  EXPECT_EQ(ElementPress, 0);
  // The new frame rebuilds the list, and the same press now finds the button.
  Frame();
  Press(0, 0);
  Release(0, 0);
  EXPECT_EQ(Calls.size(), 1u);
}

TEST_F(ElementsTest, ElementsWithoutOwnerPassClicksToTheElementsBelow) {
  screen_.Build = [](Screen* s) {
    // The label is added later over the same rectangle. Having no owner, it must let the click
    // through to the hotspot.
    AddElement(s, -0.5f, -0.5f, 0.5f, 0.5f, 5, 0, 0, 0, EK_HOTSPOT, nullptr, Record);
    AddElement(nullptr, -0.5f, -0.5f, 0.5f, 0.5f, 0, PtrWord("label"), 0, 0, EK_LABEL, nullptr, Record);
  };
  Click(0, 0);
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].B, 5);
}

TEST_F(ElementsTest, TheListHoldsAtMost768ElementsAFrame) {
  for (int i = 0; i < ElementLimit; ++i) ASSERT_NE(AddElement(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, EK_LABEL, nullptr, nullptr), nullptr);
  // With the list full, even an element that covers the whole screen is refused with null, so the
  // click below has nothing to hit.
  EXPECT_EQ(AddElement(&screen_.Head, -1, -1, 1, 1, 0, 0, 0, 0, EK_BUTTON, nullptr, Record), nullptr);
  EXPECT_EQ(ElementCount, ElementLimit);
  Press(0, 0);
  Release(0, 0);
  EXPECT_TRUE(Calls.empty());
}

TEST_F(ElementsTest, AFloatSliderDragsWithinItsRangeSnapsToItsFormatAndCancelsWithTheRightButton) {
  static float value;
  // Assigned apart from the declaration, because a static initialiser runs only once, even if the
  // test is repeated in one process.
  value = 0.5f;
  screen_.Build = [](Screen* s) {
    // The words are the address of the value, the lowest and highest values and the format, which
    // also sets the snapping step.
    AddElement(s, -0.5f, 0, 0.5f, 0.1f, PtrWord(&value), FloatWord(0), FloatWord(1), PtrWord("%.2f"),
               EK_FLOAT_SLIDER, nullptr, Record);
  };
  Frame();
  // The slider is 1.0 wide: 1.0 x 800 pixels x 0.5 = 400 pixels for the whole range.
  Press(0, 0.05f);
  EXPECT_EQ(ElementDrag.State, 1);
  MovePixels(PixelX(0) + 33, PixelY(0.05f));
  EXPECT_FLOAT_EQ(value, 0.58f);  // 0.5825 snapped to 0.01
  EXPECT_FLOAT_EQ(std::round(value * 100) / 100, value);
  // Dragging counts from the value at the press: 1000 pixels are 2.5 ranges, so 0.5 would become
  // 3.0 and is held at 1. The move to the left would give -2 and is held at 0.
  MovePixels(PixelX(0) + 1000, PixelY(0.05f));
  EXPECT_FLOAT_EQ(value, 1.0f);
  MovePixels(PixelX(0) - 1000, PixelY(0.05f));
  EXPECT_FLOAT_EQ(value, 0.0f);
  size_t before = Calls.size();
  Move(0, 0.05f, 1, 1);  // the right button restores the start value
  EXPECT_FLOAT_EQ(value, 0.5f);
  // Cancelling also calls the callback once, so the owner learns that the value went back.
  EXPECT_EQ(Calls.size(), before + 1);
  EXPECT_EQ(ElementDrag.State, 0);

  // Released with the left button: the dragged value stays.
  Frame();
  Press(0, 0.05f);
  MovePixels(PixelX(0) + 40, PixelY(0.05f));
  // 40 of 400 pixels add 0.1. The release comes 80 pixels from the press, which would give 0.7,
  // but a move without the button no longer changes the value.
  Move(0.2f, 0.05f, 0);
  EXPECT_NEAR(value, 0.6f, 1e-6);
  EXPECT_EQ(ElementDrag.State, 0);
}

TEST_F(ElementsTest, StepAndSnapTable) {
  // The step comes from the number of decimals: "%.2f" gives 0.01. The K kind multiplies by 1000,
  // so "%.1f" gives 100, and the angle kind turns one degree into radians. A format without a
  // decimal count, or none at all, gives 0.
  struct Case {
    const char* Format;
    int Kind;
    float Step;
  } cases[] = {{"%.2f", EK_FLOAT_SLIDER, 0.01f}, {"x %.1f m", EK_FLOAT_SLIDER, 0.1f}, {"%d", EK_FLOAT_SLIDER, 0},
               {"%.1f", EK_FLOAT_SLIDER_K, 100}, {"%.0f", EK_ANGLE_SLIDER, 3.14159265f / 180}, {nullptr, 21, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(StepFromFormat(c.Format, c.Kind), c.Step) << (c.Format ? c.Format : "null");
  // SnapValue takes its step from the drag state, so it is set by hand here.
  ElementDrag.Step = 0.25f;
  EXPECT_FLOAT_EQ(SnapValue(0, 0.3f, 1), 0.25f);
  // The nearest multiple of 0.25 to 1.2 is 1.25, which is then held at the upper limit.
  EXPECT_FLOAT_EQ(SnapValue(0, 1.2f, 1), 1.0f);
  // A step of 0 means no snapping.
  ElementDrag.Step = 0;
  EXPECT_FLOAT_EQ(SnapValue(0, 0.3f, 1), 0.3f);
}

TEST_F(ElementsTest, SteppersStayWithinTheirLimits) {
  static uint8_t byte;
  static uint16_t scaled;
  static float f;
  byte = 9, scaled = 65534, f = 0.5f;
  screen_.Build = [](Screen* s) {
    AddElement(s, -0.9f, 0, -0.7f, 0.1f, PtrWord(&byte), 0, 0, 10, EK_BYTE_UP, nullptr, Record);
    AddElement(s, -0.6f, 0, -0.4f, 0.1f, PtrWord(&scaled), 0, 1, 0, EK_SHORT_UP, nullptr, Record);
    // The last two words are the step and the lower limit. Ten steps of 0.1 from 0.5 would give
    // -0.5, so the limit applies.
    AddElement(s, -0.3f, 0, -0.1f, 0.1f, PtrWord(&f), 0, FloatWord(0.1f), FloatWord(0.2f), EK_FLOAT_DOWN, nullptr,
               Record);
  };
  Click(-0.8f, 0.05f);
  EXPECT_EQ(byte, 10);
  Click(-0.8f, 0.05f);
  EXPECT_EQ(byte, 10);  // the limit
  Click(-0.5f, 0.05f);
  EXPECT_EQ(scaled, 65534);  // 7.5 is the top of the scaled range
  Click(-0.2f, 0.05f, 2);    // right button: ten steps down, held at 0.2
  EXPECT_FLOAT_EQ(f, 0.2f);
  // Every click calls the callback, even those that leave the value at its limit.
  EXPECT_EQ(Calls.size(), 4u);
}

TEST_F(ElementsTest, ARightClickOnASliderAsksForAValueAndChecksItsRange) {
  static float value;
  value = 0.5f;
  screen_.Build = [](Screen* s) {
    AddElement(s, -0.5f, 0.5f, 0.5f, 0.6f, PtrWord(&value), FloatWord(0), FloatWord(2), PtrWord("%.1f"),
               EK_FLOAT_SLIDER, nullptr, Record);
    AddElement(s, -0.5f, 0.7f, 0.5f, 0.8f, PtrWord(&value), FloatWord(0), FloatWord(2), 0, EK_FLOAT_SLIDER, nullptr,
               Record);
  };
  Frame();
  // Press code 2 is the right button. The format is needed to show the current value in the
  // prompt.
  Press(0, 0.75f, 2);  // no format: nothing opens
  EXPECT_EQ(screen_.Head.Child, nullptr);
  Press(0, 0.55f, 2);
  ASSERT_EQ(screen_.Head.Child, &TheTextEntryDialog.Head);
  EXPECT_STREQ(TheTextEntryDialog.Prompt, "Enter new value for 0.5");
  // 1.26 lies within 0 to 2 and snaps to 1.3.
  Type("1,26");
  Key(13);
  EXPECT_FLOAT_EQ(value, 1.3f);  // comma as the point, snapped to 0.1
  EXPECT_EQ(Calls.size(), 1u);

  Frame();
  Press(0, 0.55f, 2);
  // 7 is above the limit of 2: the value is refused, not clamped, and a message dialog opens
  // instead.
  Type("7");
  Key(13);
  EXPECT_FLOAT_EQ(value, 1.3f);
  ASSERT_EQ(screen_.Head.Child, &TheMessageDialog.Head);
  EXPECT_STREQ(TheMessageDialog.Line1, "New value is too high");
}

TEST_F(ElementsTest, CtrlRightClickCopiesAndShiftRightClickPastesWithinTheRange) {
  static float a, b;
  a = 0.75f, b = 0.1f;
  screen_.Build = [](Screen* s) {
    AddElement(s, -0.5f, 0, 0.5f, 0.1f, PtrWord(&a), FloatWord(0), FloatWord(1), 0, EK_FLOAT_SLIDER, nullptr, Record);
    AddElement(s, -0.5f, 0.2f, 0.5f, 0.3f, PtrWord(&b), FloatWord(0), FloatWord(0.5f), 0, EK_FLOAT_SLIDER, nullptr,
               Record);
  };
  Frame();
  // The codes combine the right button, 2, with 4 for Ctrl and 8 for Shift.
  Press(0, 0.05f, 6);
  Press(0, 0.25f, 10);
  // The copied 0.75 is above this slider's range and is held at 0.5. Only the paste reports a
  // change; copying calls nothing.
  EXPECT_FLOAT_EQ(b, 0.5f);
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].A, 10);
}

TEST_F(ElementsTest, ListArrowsAndTheWheelScrollWithinTheList) {
  static int first;
  first = 0;
  // Five rows are visible out of eight, so the first row can be 0 to 3.
  screen_.Build = [](Screen* s) { AddScrollList(s, -0.5f, 0.4f, -0.5f, 0.5f, 0.5f, &first, 5, 8); };
  Click(0.45f, 0.48f);  // down arrow
  EXPECT_EQ(first, 1);
  Frame();
  // Five wheel moves from row 1 would run past the end without the limit.
  for (int i = 0; i < 5; ++i) Mouse({PixelX(0), PixelY(0), 0, 0, 0, 0, 0, 2, 0});
  EXPECT_EQ(first, 3);  // total - visible
  Click(0.45f, -0.48f);  // up arrow
  EXPECT_EQ(first, 2);
}

TEST_F(ElementsTest, ChoiceRowsSetClearAndNotifyByMode) {
  static int value, notified;
  static const char* a = "a";
  static const char* b = "b";
  static const char** const texts[2] = {&a, &b};
  value = 1, notified = 0;
  static int mode;
  mode = 2;
  screen_.Build = [](Screen* s) {
    AddTitleBar("Options", 0, 0, 0);
    AddChoiceRow(s, "Pick", 0, &value, 2, texts, [](Screen*, intptr_t, intptr_t) { ++notified; }, nullptr, mode);
  };
  // Layout 0: the value column 0.05 .. 0.65, two buttons of 0.3.
  Click(0.5f, 0.05f);  // the chosen button in mode 2: cleared
  EXPECT_EQ(value, -1);
  EXPECT_EQ(notified, 0);
  // Build reads the static mode, so the change takes effect when the row is next built.
  mode = 0;
  Click(0.1f, 0.05f);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(notified, 1);
  Click(0.1f, 0.05f);  // chosen again in mode 0: same value, no notify
  EXPECT_EQ(value, 0);
  EXPECT_EQ(notified, 1);
  Click(-0.5f, 0.05f);  // the label never takes clicks
  EXPECT_EQ(value, 0);
  EXPECT_FLOAT_EQ(MessageAreaTop, -0.83f);
}

TEST_F(ElementsTest, CycleAndToggleRowsAndTextFields) {
  static int cycle, bits;
  static char name[16];
  cycle = 2, bits = 0;
  snprintf(name, sizeof name, "old");
  static const char* t0 = "off";
  static const char* t1 = "on";
  static const char** const texts[3] = {&t0, &t1, &t0};
  screen_.Build = [](Screen* s) {
    CurrentRowLayout = &RowLayouts[0];
    AddCycleRow(s, "Cycle", 0, &cycle, 3, texts, nullptr, nullptr);
    AddToggleRow(s, "Toggle", 0.2f, &bits, 4, texts, nullptr, nullptr);
    AddTextFieldRow(s, "Name", 0.4f, name, sizeof name, nullptr);
  };
  Click(0.3f, 0.05f);
  // The last of three choices wraps round to the first.
  EXPECT_EQ(cycle, 0);
  Click(0.3f, 0.25f);
  // The row toggles the bit given by its mask, 4, and leaves it in place rather than storing 1.
  EXPECT_EQ(bits, 4);
  Click(0.3f, 0.45f);
  ASSERT_EQ(CurrentScreen, &TheTextEntryDialog.Head);
  // Moves the cursor behind "old", so that the typed letters are appended.
  Key(265);
  Type("er");
  Key(13);
  EXPECT_STREQ(name, "older");
}

// A row's help link carries the help file's section name and the row's
// label as its title; a row without a section has no link.
TEST_F(ElementsTest, HelpLinksCarryTheirSectionNames) {
  static int cycle;
  static float wing;
  static const char* t0 = "no";
  static const char** const texts[2] = {&t0, &t0};
  static const char wind[] = "con_wind", slider[] = "wing_help";
  screen_.Build = [](Screen* s) {
    CurrentRowLayout = &RowLayouts[0];
    AddCycleRow(s, "Window while connecting :", 0, &cycle, 2, texts, nullptr, wind);
    AddCycleRow(s, "No help", 0.2f, &cycle, 2, texts, nullptr, nullptr);
    AddFloatSliderRow(s, "Wing %.2f", 0.4f, &wing, 0, 1, slider, nullptr);
  };
  Frame();
  // These point into the element list and hold only until the next frame rebuilds it, so they are
  // read before the click.
  std::vector<const UIElement*> links;
  for (int i = 0; i < ElementCount; ++i)
    if (ElementList[i].Kind == EK_HELP) links.push_back(&ElementList[i]);
  // Three rows but two links: the row with a null section adds none.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_STREQ(WordPtr<const char>(links[0]->Param1), "con_wind");
  EXPECT_STREQ(WordPtr<const char>(links[0]->Value), "Window while connecting :");
  EXPECT_STREQ(WordPtr<const char>(links[1]->Param1), "wing_help");
  EXPECT_EQ(links[0]->Callback, OpenHelpText);
  // The link opens the help screen of its section over the row's screen,
  // titled with the row's label; closed, the next frame frees it.
  Click((links[0]->X0 + links[0]->X1) / 2, (links[0]->Y0 + links[0]->Y1) / 2);
  Screen* help = CurrentScreen;
  ASSERT_NE(help, &screen_.Head);
  EXPECT_EQ(screen_.Head.Child, help);
  EXPECT_STREQ(((HelpScreenRecord*)help)->Title, "Window while connecting :");
  // The help pointer must not be used after the frame that follows.
  Screen::Close(help);
  Frame();
  EXPECT_EQ(screen_.Head.Child, nullptr);
  EXPECT_EQ(CurrentScreen, &screen_.Head);
}

}  // namespace

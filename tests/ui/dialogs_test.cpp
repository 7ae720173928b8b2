// Message boxes, questions and the choice list over a screen.
#include <gtest/gtest.h>

#include "interface_fixture.h"

namespace {

// OnYes notes its calls here. SetUp clears only the count, so YesData and YesValue keep what the
// last yes gave them.
int Yes = 0;
intptr_t YesData = 0, YesValue = 0;
void OnYes(Screen*, intptr_t data, intptr_t value) {
  ++Yes;
  YesData = data;
  YesValue = value;
}

class DialogsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    Yes = 0;
  }
};

TEST_F(DialogsTest, AMessageWithoutAScreenBecomesAMessageLine) {
  ShowMessage(nullptr, "Could not load file");
  EXPECT_EQ(ShownTexts().back(), "Could not load file");
  // The long second part is shortened with dots to fit the line, while a single text that is too
  // long is dropped whole, as the next test shows.
  ShowMessagePair(&screen_.Head, "Could not open", std::string(200, 'p').c_str());
  ASSERT_EQ(screen_.Head.Child, &TheMessageDialog.Head);
  EXPECT_LT(strlen(TheMessageDialog.Line1), 128u);
  EXPECT_NE(std::string(TheMessageDialog.Line1).find("..."), std::string::npos);
  // The screen is busy: the next message is a line.
  ShowMessage(&screen_.Head, "second");
  EXPECT_EQ(ShownTexts().back(), "second");
}

TEST_F(DialogsTest, AnInformationBoxClosesOnEnterEscOrSpace) {
  for (int key : {13, 27, 32}) {
    ShowMessage(&screen_.Head, "hello");
    ASSERT_EQ(CurrentScreen, &TheMessageDialog.Head);
    // A key that is none of the three leaves the box open.
    Key('A');
    EXPECT_EQ(CurrentScreen, &TheMessageDialog.Head) << key;
    Key(key);
    EXPECT_EQ(CurrentScreen, &screen_.Head) << key;
    Frame();
    EXPECT_EQ(screen_.Head.Child, nullptr) << key;
  }
  // 130 characters are more than the 127 the line was seen to hold above.
  ShowMessage(&screen_.Head, std::string(130, 'x').c_str());
  EXPECT_STREQ(TheMessageDialog.Line1, "");  // too long texts are not shown
}

TEST_F(DialogsTest, AQuestionTakesEnterOrYAsYesAndAnythingElseAsNo) {
  struct Case {
    int Key;
    int Yes;
  } cases[] = {{13, 1}, {'Y', 1}, {'y', 1}, {'N', 0}, {27, 0}, {' ', 0}};
  for (const Case& c : cases) {
    Yes = 0;
    AskQuestion(&screen_.Head, OnYes, "Delete?", "file", 7, 9, 1);
    Key(c.Key);
    EXPECT_EQ(Yes, c.Yes) << c.Key;
    EXPECT_EQ(screen_.Head.Child, nullptr);
  }
  // The cases after 'y' are answers of no and do not call OnYes, so the 7 and 9 are still those of
  // the last yes.
  EXPECT_EQ(YesData, 7);
  EXPECT_EQ(YesValue, 9);
  // The buttons: "no" on the left, "yes" on the right.
  AskQuestion(&screen_.Head, OnYes, "Delete?", nullptr, 0, 0, 0);
  Click(-0.2f, -0.25f);
  // Yes is still 0 from the last case of the loop.
  EXPECT_EQ(Yes, 0);
  AskQuestion(&screen_.Head, OnYes, "Delete?", nullptr, 0, 0, 0);
  // A second question over an open one returns the dialog already there, and the click below still
  // counts as one yes.
  EXPECT_EQ(AskQuestion(&screen_.Head, OnYes, "other", nullptr, 0, 0, 0), &TheMessageDialog.Head);
  Click(0.2f, -0.25f);
  EXPECT_EQ(Yes, 1);
}

TEST_F(DialogsTest, TheChoiceListPicksOrCancels) {
  static const char* a = "first";
  static const char* b = "second";
  // Each choice is the address of a string pointer, not the string itself.
  static const char* const* const choices[2] = {&a, &b};
  static intptr_t picked;
  picked = -1;
  // Without captures the lambda can serve as a plain function, so picked has to be static.
  auto pick = [](Screen*, intptr_t, intptr_t index) { picked = index; };
  AskChoice(&screen_.Head, pick, "Choose", choices, 2, 0, 0);
  // a = 0.04: choice 1 at y 0.04 - 0.03 .. 0.04 + 0.03.
  Click(0, 0.04f);
  EXPECT_EQ(picked, 1);
  EXPECT_EQ(CurrentScreen, &screen_.Head);
  AskChoice(&screen_.Head, pick, "Choose", choices, 2, 0, 0);
  Key('x');
  EXPECT_EQ(CurrentScreen, &screen_.Head);
  // Still 1 from the first list: a cancelled choice does not call pick.
  EXPECT_EQ(picked, 1);
}

TEST_F(DialogsTest, DialogsCloseAtOnceOnAHostWithoutGraphics) {
  // The mode is global and must be 0 again at the end, or the dialogs of later tests would close
  // at once too.
  DedicatedMode = 2;
  ShowMessage(&screen_.Head, "hello");
  EXPECT_EQ(CurrentScreen, &screen_.Head);
  EXPECT_EQ(TheMessageDialog.Head.Alive, 0);
  DedicatedMode = 0;
}

// Checks both sides of each edge: 32 to 126 and 128 to 255 are printable, and 256 must give 0 too.
TEST(PrintableChars, Table) {
  EXPECT_EQ(IsPrintableChar(31), 0);
  EXPECT_EQ(IsPrintableChar(32), 1);
  EXPECT_EQ(IsPrintableChar(126), 1);
  EXPECT_EQ(IsPrintableChar(127), 0);
  EXPECT_EQ(IsPrintableChar(128), 1);
  EXPECT_EQ(IsPrintableChar(255), 1);
  EXPECT_EQ(IsPrintableChar(256), 0);
}

}  // namespace

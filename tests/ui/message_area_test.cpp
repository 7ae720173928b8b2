/*
 * Checks how the message lines are laid out and drawn, without a real font or display. AddMessage
 * fills the shared list, and the layout functions turn it into rows whose positions, colours and
 * texts are compared. The last test replaces the calls in MessageDrawing with ones that write to a
 * log, so the order of drawing can be checked too.
 */
#include "ui/message_area.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "message_fixture.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

// A fake font: every character is 0.01 wide per unit of width scale.
static float FakeWidth(const char* text, float w, int) { return (float)strlen(text) * w * 0.01f; }

class MessageAreaTest : public MessageLinesTest {};

TEST_F(MessageAreaTest, RowsSkipHiddenLinesAndShowTheHistoryFirst) {
  AddMessage("gone", &TextPalette.LightGrey, -1);
  DropMessage(0);
  AddMessage("one", &TextPalette.LightRed, -1);
  AddMessage("/typed", &TextPalette.LightGrey, -2);
  AddMessage("three", &TextPalette.Yellow, -1);

  MessageAreaRow rows[MessageAreaRowLimit];
  // The hidden line takes no row, so "three" lies directly below "one". Text width scale is half
  // the row height: 5 characters x 0.025 x 0.01 is the bar's width beyond its margin of 0.005.
  int n = LayoutMessageArea(rows, -1.0f, 0.05f, 0, FakeWidth);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(rows[0].Line->Text, "one");
  EXPECT_STREQ(rows[1].Line->Text, "three");
  EXPECT_FLOAT_EQ(rows[1].Top, -0.95f);
  EXPECT_FLOAT_EQ(rows[1].Bottom, -0.90f);
  EXPECT_FLOAT_EQ(rows[1].BarRight, -1 + 0.005f + 5 * 0.025f * 0.01f);
  EXPECT_EQ(rows[0].BarColour, 0x60000000u);
  EXPECT_EQ(rows[0].TextColour, 0xFFFA8C78u);

  ShowMessageHistory = 1;
  n = LayoutMessageArea(rows, -0.83f, 0.05f, 1, FakeWidth);
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(rows[0].Line->Text, "gone");
  EXPECT_FLOAT_EQ(rows[0].Top, -0.83f);
  EXPECT_EQ(rows[2].BarColour, 0x40000000u);
  EXPECT_EQ(rows[2].TextColour, 0xA0FFFF00u);
}

TEST_F(MessageAreaTest, HostWindowShowsTheEightNewestOfAFullList) {
  // The list keeps sixteen of the twenty lines, m4 to m19, and the last eight of those are m12 to
  // m19.
  for (int i = 0; i < 20; ++i) AddMessage(("m" + std::to_string(i)).c_str(), &TextPalette.White, -2);
  MessageGdiRow rows[8];
  int n = LayoutMessagesGdi(rows, 4, 200, 11);
  ASSERT_EQ(n, 8);
  EXPECT_STREQ(rows[0].Line->Text, "m12");  // hidden lines too
  EXPECT_STREQ(rows[7].Line->Text, "m19");
  EXPECT_EQ(rows[7].Y, 4 + 7 * 12);
  // Only what fits above the bottom: y + 11 below it.
  EXPECT_EQ(LayoutMessagesGdi(rows, 4, 4 + 12 * 2 + 11, 11), 2);
  // Rows are 12 apart, so the third starts at 28 and ends at 39. A bottom of 39 leaves it out and
  // 40 lets it in.
  EXPECT_EQ(LayoutMessagesGdi(rows, 4, 4 + 12 * 2 + 12, 11), 3);
  ClearMessages();
  AddMessage("short list", &TextPalette.White, -1);
  EXPECT_EQ(LayoutMessagesGdi(rows, 0, 200, 11), 0);  // lines 8 to 15 only
}

// The log is static so that the drawing lambdas can reach it without capturing anything.
struct DrawLog {
  static std::vector<std::string> Calls;
};
std::vector<std::string> DrawLog::Calls;

TEST_F(MessageAreaTest, DrawsBarsThenTextsThroughTheDrawingCalls) {
  AddMessage("one", &TextPalette.White, -1);
  AddMessage("two", &TextPalette.White, -1);
  DrawLog::Calls.clear();
  // MessageDrawing is global, so the old calls are kept and put back before the log is compared;
  // otherwise later tests would draw into this log.
  MessageDrawCalls saved = MessageDrawing;
  DrawMessageArea(-1, 0.05f, 0);  // no drawing calls yet: nothing happens
  EXPECT_TRUE(DrawLog::Calls.empty());

  MessageDrawing.TextWidth = FakeWidth;
  MessageDrawing.SetAlphaBlend = [](int on) { DrawLog::Calls.push_back("blend " + std::to_string(on)); };
  MessageDrawing.QueueBar = [](float, float, float, float, uint32_t) { DrawLog::Calls.push_back("bar"); };
  MessageDrawing.FlushBars = [] { DrawLog::Calls.push_back("flush bars"); };
  MessageDrawing.QueueText = [](const char* text, float x, float, float w, float h, uint32_t,
                                int cursor, int) {
    char call[64];
    snprintf(call, sizeof call, "text %s %.2f %.3f %.2f %d", text, x, w, h, cursor);
    DrawLog::Calls.push_back(call);
  };
  MessageDrawing.FlushText = [] { DrawLog::Calls.push_back("flush text"); };
  DrawMessageArea(-1, 0.05f, 0);
  MessageDrawing = saved;
  EXPECT_EQ(DrawLog::Calls,
            (std::vector<std::string>{"blend 1", "bar", "bar", "flush bars",
                                      "text one -1.00 0.025 0.05 -1",
                                      "text two -1.00 0.025 0.05 -1", "flush text", "blend 0"}));
}

/*
 * Checks how a text block takes lines from a stream, counts and clears them, and draws them.
 * Reading goes through ReadBlock, which puts a string in a temporary file, reads it into a cleared
 * block and returns the result, the lines and the bytes left over. The drawing test works on the
 * global element list, so it resets that list before and after.
 */
#include "frame/text_block.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

static FILE* TextFile(const std::string& contents) {
  FILE* f = tmpfile();
  fwrite(contents.data(), 1, contents.size(), f);
  rewind(f);
  return f;
}

struct BlockRead {
  int result;
  std::vector<std::string> lines;  // up to the line count
  std::string rest;                // what was left unread
};

static BlockRead ReadBlock(const std::string& contents, const char* firstLine, int width) {
  FILE* f = TextFile(contents);
  TextBlock block;
  block.Clear();
  BlockRead r;
  r.result = block.Read(f, firstLine, width);
  for (int i = 0; i < block.LineCount(); ++i) r.lines.push_back(block.Lines[i]);
  // ch stays an int until it is compared with EOF, so a byte of 0xFF is not taken for the end.
  for (int ch; (ch = getc(f)) != EOF;) r.rest += (char)ch;
  fclose(f);
  return r;
}

using Lines = std::vector<std::string>;

// Blank lines before the first text are skipped, later ones are kept. A backslash ends the block
// and is itself consumed.
TEST(TextBlock, LinesEndsAndFirstLine) {
  struct Case {
    std::string contents;
    const char* firstLine;
    Lines expected;
    std::string rest;
  } cases[] = {
      {"\r\n\nOne\nTwo\n\nFour", nullptr, {"One", "Two", "", "Four"}, ""},
      {"One\r\nTwo\r\n", nullptr, {"One", "Two"}, ""},  // either line end
      {"Body\\After", "Title", {"Title", "Body"}, "After"},
      {"", nullptr, {}, ""},
  };
  for (const Case& c : cases) {
    BlockRead r = ReadBlock(c.contents, c.firstLine, 128);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.lines, c.expected) << c.contents;
    EXPECT_EQ(r.rest, c.rest);
  }
}

TEST(TextBlock, WrapsAtTheLastBlank) {
  // Width 10: a line holds 9 characters; the blank stays at the line's end.
  BlockRead r = ReadBlock("the quick brown fox jumps", nullptr, 10);
  EXPECT_EQ(r.result, 1);
  // "the quick" fills all 9 characters and the blank after it no longer fits, so the cut goes back
  // to the blank after "the". "fox jumps" also has 9, but the text ends there and it stays whole.
  EXPECT_EQ(r.lines, (Lines{"the ", "quick ", "brown ", "fox jumps"}));
  // A word with no blank breaks where it stands; nothing is lost.
  r = ReadBlock("abcdefghijklmnopqrstu", nullptr, 10);
  EXPECT_EQ(r.lines, (Lines{"abcdefghi", "jklmnopqr", "stu"}));
}

TEST(TextBlock, TwentyLinesThenStops) {
  std::string contents;
  for (int i = 0; i < 25; ++i) contents += "line" + std::to_string(i) + "\n";
  BlockRead r = ReadBlock(contents, nullptr, 128);
  EXPECT_EQ(r.result, 0);
  ASSERT_EQ(r.lines.size(), 20u);
  EXPECT_EQ(r.lines[19], "line19");
  EXPECT_EQ(r.rest.substr(0, 7), "line20\n");

  // The last line does not wrap: what does not fit is dropped.
  contents.clear();
  for (int i = 0; i < 19; ++i) contents += "x\n";
  contents += "aaaa bbbb cccc\nnext";
  r = ReadBlock(contents, nullptr, 10);
  EXPECT_EQ(r.result, 0);
  ASSERT_EQ(r.lines.size(), 20u);
  EXPECT_EQ(r.lines[19], "aaaa bbbb");
  EXPECT_EQ(r.rest, "next");
}

TEST(TextBlock, ClearFromAndLineCount) {
  TextBlock block;
  block.Clear();
  EXPECT_EQ(block.LineCount(), 0);
  snprintf(block.Lines[5], TextBlock::LineSize, "only");
  // The count is the index of the last line with text plus one, so the empty lines before it are
  // included.
  EXPECT_EQ(block.LineCount(), 6);
  snprintf(block.Lines[2], TextBlock::LineSize, "two");
  block.ClearFrom(3);
  EXPECT_EQ(block.LineCount(), 3);
  block.ClearFrom(20);
  EXPECT_EQ(block.LineCount(), 3);
  block.ClearFrom(0);
  EXPECT_EQ(block.LineCount(), 0);
}

#include "ui/colours.h"
#include "ui/ui_elements.h"

TEST(TextBlockDraw, LabelsForTextLinesAndRoomForEmptyOnes) {
  TextBlock block;
  block.Clear();
  snprintf(block.Lines[0], TextBlock::LineSize, "first");
  snprintf(block.Lines[2], TextBlock::LineSize, "third");
  ResetElements();
  EXPECT_EQ(block.Draw(-0.5f, 0.5f, -0.8f, 0.1f, &TextPalette.White), 3);
  ASSERT_EQ(ElementCount, 2);
  // The empty line at index 1 makes no label but still takes its 0.1 of height, so index 2 starts
  // at 2 * 0.1.
  EXPECT_FLOAT_EQ(ElementList[1].Y0, -0.8f + 0.2f);
  EXPECT_FLOAT_EQ(ElementList[1].Y1, -0.8f + 0.3f);
  EXPECT_STREQ((const char*)ElementList[1].Text, "third");
  EXPECT_EQ(ElementList[0].Kind, EK_LABEL);
  ResetElements();
}

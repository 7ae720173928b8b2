/*
 * Follows message lines from AddMessage through the sixteen shown slots into the sixteen of the
 * history, and out again through recall, the log and the remote copies. The connection argument
 * decides the treatment: a player's index adds a name, -1 marks a local line, and -2 a typed one
 * that is hidden. Time comes from the fixture's Now, so lines age only when a test moves it.
 * Packets and Sounds record what was sent and played.
 */
#include "ui/message_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/debug_log.h"
#include "message_fixture.h"
#include "remote/tessel.h"
#include "ui/code_pages.h"
#include "ui/colours.h"

using Texts = std::vector<std::string>;

// Numbering starts again at 0 with each call, so equal texts can come from different calls.
static void AddNumbered(int count, int connection = -1) {
  for (int i = 0; i < count; ++i)
    AddMessage(("line " + std::to_string(i)).c_str(), &TextPalette.LightGrey, connection);
}

TEST_F(MessageLinesTest, SixteenShownTheSeventeenthPushesTheOldestIntoHistory) {
  AddNumbered(16);
  EXPECT_EQ(ShownTexts().size(), 16u);
  // History fills from its end: slot 15 holds the line that left the list last, and it is still
  // empty here.
  EXPECT_EQ(MessageHistory[15].Text[0], 0);
  HostWindowChanged = 0;
  AddMessage("line 16", &TextPalette.LightGrey, -1);
  EXPECT_EQ(HostWindowChanged, 1);
  EXPECT_STREQ(MessageHistory[15].Text, "line 0");
  EXPECT_STREQ(ShownMessages[0].Text, "line 1");
  EXPECT_STREQ(ShownMessages[15].Text, "line 16");
  EXPECT_EQ(ShownMessages[15].Serial, 16);
  // Thirty-three lines later the history holds the sixteen before the shown ones.
  AddNumbered(33);
  // The 33 lines are numbered 0 to 32. The last sixteen, 17 to 32, are shown, so 1 to 16 are in
  // the history.
  EXPECT_STREQ(MessageHistory[0].Text, "line 1");
  EXPECT_STREQ(MessageHistory[15].Text, "line 16");
  EXPECT_STREQ(ShownMessages[15].Text, "line 32");
}

TEST_F(MessageLinesTest, LinesExpireAfterSixThousandMilliseconds) {
  AddMessage("first", &TextPalette.LightGrey, -1);
  Now += 1000;
  AddMessage("second", &TextPalette.LightGrey, -1);
  Now += 5000;  // first is exactly 6000 ms old
  ExpireMessages();
  EXPECT_EQ(ShownTexts(), (Texts{"first", "second"}));
  // At an age of 6001 ms "first" goes, while "second" is only 5001 ms old. The limit itself still
  // counts as shown.
  Now += 1;
  ExpireMessages();
  EXPECT_EQ(ShownTexts(), (Texts{"second"}));
  EXPECT_STREQ(MessageHistory[15].Text, "first");
  Now += 1000;
  ExpireMessages();
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_STREQ(MessageHistory[14].Text, "first");
  EXPECT_STREQ(MessageHistory[15].Text, "second");
}

TEST_F(MessageLinesTest, ExpiryAcrossTheClockWrap) {
  Now = 0xFFFFF000u;
  AddMessage("old", &TextPalette.LightGrey, -1);
  // 0x1000 ms up to the wrap and 0x100 after it make 4352. Age must be an unsigned difference;
  // comparing the times directly would take the new time for an earlier one. After 2000 ms more
  // the age is 6352 and the line expires.
  Now = 0x00000100u;  // 4352 ms later
  AddMessage("new", &TextPalette.LightGrey, -1);
  ExpireMessages();
  EXPECT_EQ(ShownTexts(), (Texts{"old", "new"}));
  Now += 2000;
  ExpireMessages();
  EXPECT_EQ(ShownTexts(), (Texts{"new"}));
}

TEST_F(MessageLinesTest, ClearMessagesMovesAllIntoHistoryOldestFirst) {
  AddNumbered(3);
  ClearMessages();
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_STREQ(MessageHistory[13].Text, "line 0");
  EXPECT_STREQ(MessageHistory[15].Text, "line 2");
  // The list has slots 0 to 15, so 16 and -1 are the nearest indices outside it.
  DropMessage(16);  // out of range: nothing
  DropMessage(-1);
  EXPECT_STREQ(MessageHistory[15].Text, "line 2");
}

TEST_F(MessageLinesTest, ChatPrefixWithTheNamesOwnCodes) {
  TranslationCodePage = 3;
  SetConnection(0, "Host");
  SetConnection(1, "^1Al^9ex^");
  AddMessage("hello", &TextPalette.Green, 1);
  const MessageLine& line = ShownMessages[0];
  // The name keeps its ^1, its ^9 turns into ^7 and the lone ^ at its end is dropped, so that it
  // cannot join with the text after it. The prefix is 2 for "^7", 8 for the name and 7 for " ^7:
  // ^8".
  EXPECT_STREQ(line.Text, "^7^1Al^7ex ^7: ^8hello");
  EXPECT_EQ(line.PrefixLength, 2 + 8 + 7);
  EXPECT_EQ(line.Colour, &TextPalette.Green);
  // Player lines get page 0 although the translation page is 3.
  EXPECT_EQ(line.PageIndex, 0);
  EXPECT_EQ(line.Hidden, 0);
}

TEST_F(MessageLinesTest, MeLinesAndOtherSlashTextsFromPlayers) {
  SetConnection(0, "Alex");
  AddMessage("/ME waves", &TextPalette.Green, 0);
  EXPECT_STREQ(ShownMessages[0].Text, "Alex ^8waves");
  EXPECT_EQ(ShownMessages[0].Colour, &TextPalette.Yellow);
  EXPECT_EQ(ShownMessages[0].PrefixLength, 0);
  // Only "/me" followed by a space and text makes a line, in either case of letters; these four
  // come from a player and are discarded whole.
  for (const char* text : {"/kick Bob", "/me", "/mex", "/"}) AddMessage(text, &TextPalette.Green, 0);
  EXPECT_EQ(ShownTexts().size(), 1u);
  // A local slash text is an ordinary line.
  AddMessage("/local", &TextPalette.LightGrey, -1);
  EXPECT_EQ(ShownTexts().back(), "/local");

  // With the list full a discarded slash text takes no line's place.
  AddNumbered(14);
  AddMessage("/kick Bob", &TextPalette.Green, 0);
  EXPECT_EQ(ShownTexts().size(), 16u);
  EXPECT_EQ(MessageHistory[15].Text[0], 0);
}

TEST_F(MessageLinesTest, ContinuationsJoinTheSendersLastLine) {
  SetConnection(0, "Alex");
  SetConnection(1, "Bo");
  snprintf(DebugLogName, sizeof DebugLogName, "msg.log");
  AddMessage("first", &TextPalette.Green, 0);
  AddMessage("from bo", &TextPalette.Green, 1);
  AddMessage("second", &TextPalette.Green, 0);
  uint8_t serial = ShownMessages[2].Serial;
  HostWindowChanged = 0;
  // A zero as first byte marks a continuation. The length of 10 is given because the string would
  // otherwise end at that zero.
  AddMessage(std::string("\0 part two", 10).c_str(), &TextPalette.Green, 0);
  EXPECT_EQ(ShownTexts(), (Texts{"^7Alex ^7: ^8first", "^7Bo ^7: ^8from bo",
                                 "^7Alex ^7: ^8second part two"}));
  // Joining text changes neither the serial nor HostWindowChanged, and the log gets the added part
  // as a line of its own.
  EXPECT_EQ(ShownMessages[2].Serial, serial);
  EXPECT_EQ(HostWindowChanged, 0);
  EXPECT_EQ(LogText(), "Alex : ^Lfirst\nBo : ^Lfrom bo\nAlex : ^Lsecond\n part two\n");

  // A "/me" line continues through its bare name.
  AddMessage("/me is", &TextPalette.Green, 1);
  AddMessage(std::string("\0 here", 6).c_str(), &TextPalette.Green, 1);
  EXPECT_EQ(ShownTexts().back(), "Bo ^8is here");

  // Too long, or with no sender: dropped.
  std::string tail = std::string(1, '\0') + std::string(100, 'x');
  AddMessage(tail.c_str(), &TextPalette.Green, 0);
  EXPECT_EQ(ShownTexts()[2], "^7Alex ^7: ^8second part two");
  AddMessage(std::string("\0 lost", 6).c_str(), &TextPalette.Green, -1);
  // Only connections 0 and 1 exist, so 7 has no sender whose line could be continued.
  AddMessage(std::string("\0 lost", 6).c_str(), &TextPalette.Green, 7);
  EXPECT_EQ(ShownTexts().size(), 4u);
  EXPECT_EQ(Packets.size(), 0u);
}

TEST_F(MessageLinesTest, ContinuationUpToTheLineLimit) {
  SetConnection(0, "A");
  // 110 letters and the prefix of 10 make 120, so seven more fit and eight do not.
  std::string text(127 - 12 - 5, 'y');  // prefix "^7A ^7: ^8" is 10; line 120 long
  AddMessage(text.c_str(), &TextPalette.Green, 0);
  size_t length = strlen(ShownMessages[0].Text);
  std::string fits = std::string(1, '\0') + std::string(127 - length, 'z');
  std::string over = std::string(1, '\0') + std::string(128 - length, 'z');
  // The text that is too long goes first: it must leave the line as it was, or the fitting one
  // could not reach 127 exactly.
  AddMessage(over.c_str(), &TextPalette.Green, 0);
  EXPECT_EQ(strlen(ShownMessages[0].Text), length);
  AddMessage(fits.c_str(), &TextPalette.Green, 0);
  EXPECT_EQ(strlen(ShownMessages[0].Text), 127u);
}

TEST_F(MessageLinesTest, BlockLevels) {
  SetConnection(0, "Alex");
  struct Case {
    int level, connection;
    bool added;
  } cases[] = {
      {0, -1, true}, {0, 0, true},  {0, -2, true},  {1, -1, true},
      {1, 0, false}, {1, -3, true}, {2, -1, false}, {2, 0, false},
  };
  for (const Case& c : cases) {
    memset(ShownMessages, 0, sizeof ShownMessages);
    MessageBlockLevel = c.level;
    AddErrorMessage("text");  // a local error: connection -1
    AddMessage("chat", &TextPalette.Green, c.connection);
    // The error text is local and so passes below level 2. Level 1 with connection 0 therefore
    // expects 1 line, and level 1 with -3 expects 2.
    size_t expected = (c.level < 2 ? 1u : 0u) + (c.added ? 1u : 0u);
    EXPECT_EQ(ShownTexts().size(), expected) << c.level << " " << c.connection;
  }
}

TEST_F(MessageLinesTest, LocalLinesCodePageAndLength) {
  TranslationCodePage = 4;
  SetConnection(0, "Alex");
  AddMessage("translated", &TextPalette.LightGrey, -1);
  // Connection -3 is local like -1 but takes page 0 in place of the translation page.
  AddMessage("latin", &TextPalette.LightGrey, -3);
  // No connection 5 exists, so the text is kept as a local line without a name prefix.
  AddMessage("no such connection", &TextPalette.LightGrey, 5);
  AddMessage(std::string(300, 'w').c_str(), &TextPalette.LightGrey, -1);
  EXPECT_EQ(ShownMessages[0].PageIndex, 4);
  EXPECT_EQ(ShownMessages[1].PageIndex, 0);
  EXPECT_STREQ(ShownMessages[2].Text, "no such connection");
  EXPECT_EQ(ShownMessages[2].PageIndex, 4);
  EXPECT_EQ(std::string(ShownMessages[3].Text), std::string(127, 'w'));
}

TEST_F(MessageLinesTest, RecallWalksHistoryAndShownLines) {
  char buffer[64];
  // A value no page has, to show that a recall that finds nothing leaves the page alone.
  int page = -5;
  EXPECT_EQ(RecallOlderMessage(buffer, -1, sizeof buffer, &page), -1);
  EXPECT_EQ(page, -5);
  EXPECT_EQ(RecallNewerMessage(buffer, -1, sizeof buffer, &page), -1);

  SetConnection(0, "Alex");
  TranslationCodePage = 2;
  KeyboardCodePage = 6;
  AddMessage("one", &TextPalette.LightGrey, -1);  // serial 0
  AddMessage("/typed", &TextPalette.LightGrey, -2);  // 1, hidden but recalled
  AddMessage("chat", &TextPalette.Green, 0);  // 2
  DropMessage(0);  // "one" into history

  // Serial -1 starts at the newest line. Each call returns the serial of the line it copied, which
  // goes into the next call to step further, from the shown lines on into the history.
  int serial = RecallOlderMessage(buffer, -1, sizeof buffer, &page);
  EXPECT_EQ(serial, 2);
  EXPECT_STREQ(buffer, "chat");  // without its name prefix
  EXPECT_EQ(page, 0);
  serial = RecallOlderMessage(buffer, serial, sizeof buffer, &page);
  EXPECT_EQ(serial, 1);
  EXPECT_STREQ(buffer, "/typed");
  EXPECT_EQ(page, 0);  // typed commands start in code page 0
  serial = RecallOlderMessage(buffer, serial, sizeof buffer, &page);
  EXPECT_EQ(serial, 0);
  EXPECT_STREQ(buffer, "one");
  EXPECT_EQ(page, 2);
  strcpy(buffer, "kept");
  EXPECT_EQ(RecallOlderMessage(buffer, 0, sizeof buffer, &page), 0);  // the oldest
  EXPECT_STREQ(buffer, "kept");
  EXPECT_EQ(RecallOlderMessage(buffer, 77, sizeof buffer, &page), 2);  // unknown: the newest

  serial = RecallNewerMessage(buffer, 0, sizeof buffer, &page);
  EXPECT_EQ(serial, 1);
  EXPECT_STREQ(buffer, "/typed");
  EXPECT_EQ(RecallNewerMessage(buffer, 77, sizeof buffer, &page), 0);  // unknown: the oldest
  // Going past the newest line returns -1, fills the whole buffer with zeros and sets the keyboard
  // page, here 6. The Q's prove that every byte is written.
  memset(buffer, 'Q', sizeof buffer);
  EXPECT_EQ(RecallNewerMessage(buffer, 2, sizeof buffer, &page), -1);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '\0'));
  EXPECT_EQ(page, 6);

  // The copy is bounded by the size.
  RecallOlderMessage(buffer, -1, 3, &page);
  EXPECT_EQ(std::string(buffer, 3), std::string("ch") + '\0');
}

TEST_F(MessageLinesTest, HiddenLinesAreMaskedInTheLogAndRemoteCopies) {
  snprintf(DebugLogName, sizeof DebugLogName, "msg.log");
  TesselState = 2;
  // Everything after the first space or equals sign is replaced by three stars, and a run of
  // spaces shrinks to one. A command without an argument, or with spaces alone after it, is copied
  // unchanged.
  struct Case {
    const char* typed;
    const char* copied;
  } cases[] = {
      {"/pass secret", "/pass ***"},
      {"/pass=secret word", "/pass=***"},
      {"/admin  hunter2", "/admin ***"},
      {"//script", "//script"},
      {"/out", "/out"},
      {"/view  ", "/view  "},
  };
  std::string expectedLog;
  for (const Case& c : cases) {
    AddMessage(c.typed, &TextPalette.LightGrey, -2);
    expectedLog += std::string(c.copied) + "\n";
    ASSERT_FALSE(Packets.empty());
    EXPECT_EQ(Packets.back().size(), 132u);
    // The length 4 takes in the zero after the three letters. With 128 bytes of text behind it the
    // packet has 132.
    EXPECT_EQ(Packets.back().substr(0, 4), std::string("MSO", 4));
    EXPECT_STREQ(Packets.back().c_str() + 4, c.copied);
    EXPECT_EQ(ShownMessages[0].Hidden, 1);
    char recalled[128];
    int page;
    RecallOlderMessage(recalled, -1, sizeof recalled, &page);
    EXPECT_STREQ(recalled, c.typed);  // the original is kept for recall
    // Empties the shown list so that the next case lands in slot 0 again.
    ClearMessages();
  }
  EXPECT_EQ(LogText(), expectedLog);
  EXPECT_EQ(LogText().find("secret"), std::string::npos);
  EXPECT_EQ(LogText().find("hunter2"), std::string::npos);
}

TEST_F(MessageLinesTest, RemoteCopies) {
  SetConnection(0, "^1Alex", "alex_k");
  AddMessage("not connected", &TextPalette.LightGrey, -1);
  TesselState = 1;
  // State 1 sends nothing yet; copies go out only in state 2.
  AddMessage("still waiting", &TextPalette.LightGrey, -1);
  EXPECT_TRUE(Packets.empty());

  TesselState = 2;
  AddMessage("^3local", &TextPalette.LightGrey, -1);
  ASSERT_EQ(Packets.size(), 1u);
  // The colour code is removed and the rest of the text field is filled with zeros: 9 + 123 = 132
  // bytes.
  EXPECT_EQ(Packets[0], std::string("MSO\0local", 9) + std::string(123, '\0'));

  AddMessage("^2hi", &TextPalette.Green, 0);  // names not asked for: the final line
  ASSERT_EQ(Packets.size(), 2u);
  EXPECT_STREQ(Packets[1].c_str() + 4, "Alex : ^Lhi");

  // With this flag set a player's line goes out as MSS: 4 bytes of tag, 24 of user name, 24 of
  // player name and 64 of text, 116 in all. The text is the one typed, "/me" included, without its
  // colour codes; the name keeps its own.
  TesselFlags = 4;
  AddMessage("/me ^2waves", &TextPalette.Green, 0);
  ASSERT_EQ(Packets.size(), 3u);
  const std::string& mss = Packets[2];
  EXPECT_EQ(mss.size(), 116u);
  EXPECT_EQ(mss.substr(0, 4), std::string("MSS", 4));
  EXPECT_EQ(mss.substr(4, 24), std::string("alex_k") + std::string(18, '\0'));
  EXPECT_EQ(mss.substr(28, 24), std::string("^1Alex") + std::string(18, '\0'));
  EXPECT_EQ(mss.substr(52), std::string("/me waves") + std::string(55, '\0'));

  AddMessage(std::string(200, 'c').c_str(), &TextPalette.Green, 0);
  // The text field holds 63 characters and a closing zero, so the rest of the 200 is cut off.
  EXPECT_EQ(Packets.back().substr(52), std::string(63, 'c') + '\0');
  AddMessage("local again", &TextPalette.LightGrey, -1);  // no name: MSO
  EXPECT_EQ(Packets.back().size(), 132u);
}

TEST_F(MessageLinesTest, WrappersFormatColourAndSound) {
  AddMessagePair("Could not open file :", "x.bin", &TextPalette.Peach);
  AddMessageLatin("Loaded", "J\xf6rg", &TextPalette.Cyan);
  AddMessageInt("%d laps", 12, &TextPalette.White);
  // 2.25 is exact in binary and lies halfway, so rounding to even gives 2.2.
  AddMessageFloat("%.1f m", 2.25f, &TextPalette.White);
  AddMessageFormat("%s=%d", "a", 3);
  AddInfoMessage("info");
  AddErrorMessage("error");
  AddAlertMessage("alert");
  struct Expected {
    const char* text;
    const Colour4* colour;
  } expected[] = {
      {"Could not open file : x.bin", &TextPalette.Peach},
      {"Loaded ^LJ\xf6rg", &TextPalette.Cyan},
      {"12 laps", &TextPalette.White},
      {"2.2 m", &TextPalette.White},
      {"a=3", &TextPalette.LightGrey},
      {"info", &TextPalette.LightGrey},
      {"error", &TextPalette.LightRed},
      {"alert", &TextPalette.FlashRed},
  };
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(ShownMessages[i].Text, expected[i].text);
    EXPECT_EQ(ShownMessages[i].Colour, expected[i].colour) << i;
  }
  EXPECT_EQ(Sounds, (std::vector<int>{2, 4, 4}));
  // The flashing colour is followed by lines already shown.
  TextPalette.FlashRed = TextPalette.LightRed;
  EXPECT_EQ(ShownMessages[7].Colour->G, 140);
  EXPECT_EQ(TextPalette.LightGrey.R, 200);
  EXPECT_EQ(TextPalette.LightRed.B, 120);
}

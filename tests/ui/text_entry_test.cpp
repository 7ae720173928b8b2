// The text entry box and the text entry dialog: typed text with markup,
// colours, code pages and the clipboard; the file dialog.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "font_fixture.h"
#include "interface_fixture.h"
#include "platform/files.h"
#include "screens/fkey_messages.h"
#include "ui/clipboard.h"
#include "ui/font.h"
#include "ui/text_entry_box.h"

namespace {

std::string Result;
intptr_t ResultValue = -99;
int Results = 0;
void Accept(Screen*, const char* text, intptr_t value) {
  Result = text;
  ResultValue = value;
  ++Results;
}

class TextEntryTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // Page L: every character its own glyph; page E: the same, except that
    // 0xE9 differs; page C: Cyrillic.
    CodePage latin = FixtureFont::IdentityPage(1252, 0);
    CodePage east = FixtureFont::IdentityPage(1250, 0);
    east.Entries[0xE9 - 32].Glyph = 300;
    CodePage third = FixtureFont::IdentityPage(1254, 0);
    ASSERT_EQ(WriteFixtureFont("kvo.abc", StandardFixture({latin, east, third})), 1);
    ASSERT_EQ(LoadFont("kvo.abc"), 1);
    KeyboardCodePage = 0;
    Result.clear();
    ResultValue = -99;
    Results = 0;
    PendingFKeyMessage = 0;
    FKeyInsertMode = 0;
  }
  void TearDown() override {
    FreeFont();
    InterfaceTest::TearDown();
  }
  TextEntryBox box_;
};

TEST_F(TextEntryTest, TypingStopsWhereTheMarkupWithItsEscapesWouldNotFit) {
  box_.Init(16, nullptr, 0, 0);
  box_.CurrentColour = 1;
  for (const char* p = "abcdefghijklmnopqrst"; *p; ++p) box_.TypeChar(*p);
  EXPECT_STREQ(box_.Markup, "^1abcdefghijklm");  // 15 bytes with the colour code
  EXPECT_EQ(Sounds.back(), 3);
  EXPECT_EQ(box_.Length(), 13);

  box_.Init(96, "/", -1, 0);
  for (int i = 0; i < 80; ++i) box_.TypeChar('x');
  EXPECT_EQ(strlen(box_.Markup), 63u);  // a typed command
  box_.Init(96, "/me ", -1, 0);
  for (int i = 0; i < 100; ++i) box_.TypeChar('x');
  EXPECT_EQ(strlen(box_.Markup), 95u);
}

TEST_F(TextEntryTest, MarkupCellsColoursCaretsAndPageSwitches) {
  box_.Init(96, nullptr, 0, 0);
  box_.TypeChar('a');
  box_.TypeChar('^');
  KeyboardCodePage = 1;  // E: 'b' looks the same as in L, 0xE9 does not
  box_.TypeChar('b');
  box_.TypeChar(0xE9);
  CtrlHeld = 1;
  box_.HandleKey('2');  // Ctrl+2: green
  CtrlHeld = 0;
  box_.HandleKey(' ');
  box_.HandleKey('c');
  EXPECT_EQ(std::string(box_.Markup), "a^^b^E\xE9 ^2c");
  // Reading the markup back gives the same cells.
  TextCell cells[TextBoxCells];
  EXPECT_EQ(ParseMarkup(cells, nullptr, box_.Markup, 0), 6);
  EXPECT_EQ(cells[1].Char, '^');
  EXPECT_EQ(cells[3].Page, 1);
  EXPECT_EQ(cells[5].Colour, 2);
  EXPECT_EQ(cells[5].Page, 1);

  // Cursor moves and deletes.
  box_.HandleKey(264);
  box_.HandleKey(262);
  EXPECT_EQ(std::string(box_.Markup).substr(0, 3), "^^b");
  box_.HandleKey(265);
  box_.HandleKey(8);
  box_.HandleKey(8);
  EXPECT_EQ(box_.Length(), 3);
}

TEST_F(TextEntryTest, FileNameModeRefusesALeadingDotAndEscapesForbiddenCharacters) {
  box_.Init(32, nullptr, 0, 1);
  box_.TypeChar('.');
  box_.TypeChar('a');
  box_.TypeChar('?');
  box_.TypeChar('/');
  EXPECT_STREQ(box_.Markup, "a^q^s");
  EXPECT_EQ(box_.CursorInMarkup, 5);
  box_.HandleKey(259);
  EXPECT_EQ(box_.CursorInMarkup, 4);  // on the letter of the escape
}

TEST_F(TextEntryTest, TheClipboardKeepsCellsForOurOwnTextAndConvertsOthers) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
  box_.Init(96, nullptr, 0, 0);
  box_.CurrentColour = 4;
  box_.TypeChar('h');
  box_.TypeChar(0xE9);  // é in code page 1252
  box_.HandleKey(263);
  char utf8[64];
  ASSERT_EQ(ReadClipboardText(utf8, sizeof utf8), 1);
  EXPECT_STREQ(utf8, "h\xC3\xA9");
  TextEntryBox other;
  other.Init(96, nullptr, 0, 0);
  other.HandleKey(266);
  EXPECT_STREQ(other.Markup, "^4h\xE9");  // colours kept

  ASSERT_EQ(PutClipboardText("\xC5\xA1x"), 1);  // š from another program
  KeyboardCodePage = 1;                         // typed in 1250, where š is 0x9A
  TextEntryBox third;
  third.Init(96, nullptr, 0, 0);
  third.HandleKey(266);
  ASSERT_EQ(third.Length(), 2);
  EXPECT_EQ(third.Cells[0].Char, 0x9A);
  EXPECT_EQ(third.Cells[0].Page, 1);
  EXPECT_EQ(third.Cells[0].Colour, 8);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(TextEntryTest, TheDialogAcceptsAndCancels) {
  AskText(&screen_.Head, Accept, "Your name", 24, 5, "^1Old", 0, TEXT_PLAIN, nullptr);
  ASSERT_EQ(CurrentScreen, &TheTextEntryDialog.Head);
  EXPECT_EQ(FKeyInsertMode, 1);
  EXPECT_EQ(AskText(&screen_.Head, Accept, "again", 24, 0, nullptr, 0, 0, nullptr), &TheTextEntryDialog.Head);
  Key(265);
  Type(" x ");
  Key(13);
  EXPECT_EQ(Results, 1);
  EXPECT_EQ(Result, "^1Old ^9x");  // typed in the caller's colour, trimmed
  EXPECT_EQ(ResultValue, 5);
  EXPECT_EQ(CurrentScreen, &screen_.Head);
  EXPECT_EQ(screen_.Head.Child, nullptr);
  EXPECT_EQ(FKeyInsertMode, 0);

  AskText(&screen_.Head, Accept, "Your name", 24, 5, nullptr, 0, TEXT_PLAIN, nullptr);
  Type("abc");
  Click(-0.2f, -0.25f);  // cancel
  EXPECT_EQ(Results, 1);
  EXPECT_EQ(screen_.Head.Child, nullptr);

  AskText(&screen_.Head, Accept, "Your name", 24, 5, nullptr, 0, TEXT_PLAIN, nullptr);
  Type("ok");
  Click(0.2f, -0.25f);  // OK
  EXPECT_EQ(Results, 2);
  EXPECT_EQ(Result, "ok");
}

TEST_F(TextEntryTest, AFunctionKeyTextIsInsertedAndAccepted) {
  AskText(&screen_.Head, Accept, "Say", 64, 0, nullptr, 0, TEXT_PLAIN, nullptr);
  snprintf(FKeyMessages[3], FKeyMessageSize, "^3hello");
  PendingFKeyMessage = 4;
  Frame();
  EXPECT_EQ(Results, 1);
  EXPECT_EQ(Result, "^3hello");
  EXPECT_EQ(PendingFKeyMessage, 0);
}

TEST_F(TextEntryTest, TheCodePageChoiceSwitchesTheTypingPage) {
  AskText(&screen_.Head, Accept, "Say", 64, 0, nullptr, 0, TEXT_PLAIN, nullptr);
  CtrlHeld = 1;
  Click(-0.02f, -0.27f);  // the code-page button
  CtrlHeld = 0;
  ASSERT_EQ(CurrentScreen, &TheChoiceDialog.Head);
  EXPECT_EQ(TheChoiceDialog.Count, 3);
  // Choice 1 at y -a + 0.08 with a = 0.08.
  Click(0, 0.0f);
  EXPECT_EQ(KeyboardCodePage, 1);
  EXPECT_EQ(CurrentScreen, &TheTextEntryDialog.Head);
  Key('a');
  Key(0xE9);
  Key(13);
  EXPECT_EQ(Result, "a^E\xE9");
}

class FileDialogTest : public TextEntryTest {
 protected:
  void SetUp() override {
    TextEntryTest::SetUp();
    CreateDirectoryA("data");
    CreateDirectoryA("data\\set");
  }
  void Put(const char* name) { folder_.Write(std::string("data/set/") + name + ".set", "x"); }
  TextEntryDialog& d = TheTextEntryDialog;
};

TEST_F(FileDialogTest, ALoadDialogPicksAListedFileWithTwoClicks) {
  Put("Beta");
  Put("alpha");
  AskText(&screen_.Head, Accept, "Load", 32, 1, nullptr, 0, TEXT_LOAD_FILE, "data\\set\\%s.set");
  ASSERT_EQ(d.Files.Count, 2);
  d.SortByDate = 0;
  d.RefreshFileList();
  EXPECT_STREQ(d.Files.Entries[0].Name, "alpha");
  Click(-0.2f, -0.06f);  // the first row
  EXPECT_STREQ(d.Box.Markup, "alpha");
  EXPECT_EQ(Results, 0);
  Click(-0.2f, -0.06f);
  EXPECT_EQ(Results, 1);
  EXPECT_EQ(Result, "alpha");
  EXPECT_EQ(ResultValue, 1);

  AskText(&screen_.Head, Accept, "Load", 32, 1, nullptr, 0, TEXT_LOAD_FILE, "data\\set\\%s.set");
  Type("ALPHA");  // found without regard to case
  Key(13);
  EXPECT_EQ(Results, 2);
  AskText(&screen_.Head, Accept, "Load", 32, 1, nullptr, 0, TEXT_LOAD_FILE, "data\\set\\%s.set");
  Type("gamma");
  Key(13);
  EXPECT_EQ(d.State, 5);  // "Could not find file"
  Key(13);
  EXPECT_EQ(d.State, 0);
}

TEST_F(FileDialogTest, ALoadDialogOverAnEmptyFolderHasNoFilesToLoad) {
  AskText(&screen_.Head, Accept, "Load", 32, 1, nullptr, 0, TEXT_LOAD_FILE, "data\\set\\%s.set");
  EXPECT_EQ(d.State, 6);
  Frame();
  Click(0, -0.25f);  // the single OK
  EXPECT_EQ(Results, 0);
  EXPECT_EQ(screen_.Head.Child, nullptr);
}

TEST_F(FileDialogTest, RenameAndDeleteAListedFile) {
  Put("one");
  Put("two");
  AskText(&screen_.Head, Accept, "Load", 32, 1, nullptr, 0, TEXT_LOAD_FILE, "data\\set\\%s.set");
  Type("one");
  Frame();
  Click(0, -0.27f);  // Rename
  ASSERT_EQ(d.State, 1);
  for (int i = 0; i < 3; ++i) Key(8);
  Type("two");
  Key(13);
  EXPECT_EQ(d.State, 4);  // "File name already exists"
  Key(13);
  EXPECT_EQ(d.State, 1);
  EXPECT_STREQ(d.Box.Markup, "two");
  Key(8);
  Key(8);
  Type("hree");
  Key(13);
  EXPECT_EQ(d.State, 0);
  EXPECT_TRUE(FileExists("data\\set\\three.set"));
  EXPECT_FALSE(FileExists("data\\set\\one.set"));

  Frame();
  Click(0, -0.23f);  // Delete, with "three" typed
  ASSERT_EQ(d.State, 2);
  Key(27);  // no
  EXPECT_EQ(d.State, 0);
  Click(0, -0.23f);
  Click(0.2f, -0.25f);  // yes
  EXPECT_EQ(d.State, 0);
  EXPECT_FALSE(FileExists("data\\set\\three.set"));
  EXPECT_EQ(d.Files.Count, 1);
  EXPECT_EQ(Results, 0);
}

TEST_F(FileDialogTest, ASaveDialogAsksBeforeOverwritingAndWantsAName) {
  Put("kvo_old");
  AskText(&screen_.Head, Accept, "Save", 32, 3, "kvo_", 4, TEXT_SAVE_FILE, "data\\set\\%s.set");
  EXPECT_STREQ(d.ListPrefix, "kvo_");
  Key(8);  // the fixed start cannot be deleted
  EXPECT_STREQ(d.Box.Markup, "kvo_");
  Key(13);
  EXPECT_EQ(d.State, 7);  // "Can't save with no name"
  Key(13);
  Type("old");
  Key(13);
  EXPECT_EQ(d.State, 3);  // overwrite?
  Key(27);
  EXPECT_EQ(d.State, 0);
  EXPECT_STREQ(d.Box.Markup, "kvo_old");
  Key(13);
  Key('y');  // other keys are ignored in the question state
  EXPECT_EQ(d.State, 3);
  Click(0.2f, -0.25f);  // yes
  EXPECT_EQ(Results, 1);
  EXPECT_EQ(Result, "kvo_old");
  EXPECT_EQ(ResultValue, 0);  // after "yes" to the overwrite question
}

TEST_F(FileDialogTest, NamesThatWouldLeaveTheFolderTouchNoFile) {
  Put("keep");
  folder_.Write("data/other.set", "x");
  AskText(&screen_.Head, Accept, "Load", 32, 1, nullptr, 0, TEXT_LOAD_FILE, "data\\set\\%s.set");
  Type("keep");
  d.Button(12);
  // A name typed as markup cannot hold separators; a forged one is refused.
  snprintf(d.Box.Markup, sizeof d.Box.Markup, "..\\other");
  d.Box.SetFromMarkup(0);
  strcpy(d.Box.Markup, "..\\other");
  d.Finish(1);
  EXPECT_TRUE(FileExists("data\\other.set"));
}

}  // namespace

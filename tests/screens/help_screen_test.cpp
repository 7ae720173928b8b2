// The help screen: which help file a section comes from, the section search,
// the 20 lines it shows, and its buttons and keys.
#include "screens/help_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "test_support/temp_folder.h"
#include "ui/language.h"
#include "ui/text_table.h"
#include "element_fixture.h"
#include "ui/ui_elements.h"

namespace {

// Drives the help loader and the help screen with small help files in a temporary folder. The
// fixture saves the two global language names before a test and restores them afterwards, so tests
// may choose languages freely. Loader tests read a section back as a list of lines; screen tests
// create a screen, run one frame to collect its elements, then send keys or call a button. Closing
// only marks a screen, and the next Frame call returns null and frees it, so the pointer must not
// be used after that.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memcpy(language_, LanguageName, sizeof language_);
    memcpy(fallback_, FallbackLanguage, sizeof fallback_);
    ExitState = 0;
  }
  void TearDown() override {
    memcpy(LanguageName, language_, sizeof language_);
    memcpy(FallbackLanguage, fallback_, sizeof fallback_);
    // The owner screens are locals of the tests, so the global current screen must not go on
    // pointing at one after its test has ended.
    SetCurrentScreen(nullptr);
  }
  static void Choose(const char* language, const char* related) {
    snprintf(LanguageName, sizeof LanguageName, "%s", language);
    snprintf(FallbackLanguage, sizeof FallbackLanguage, "%s", related);
  }
  // The loader's result is not looked at: a section found nowhere shows as an empty list. The
  // lines are copied because the text block ends with this call.
  static std::vector<std::string> Section(const char* key) {
    TextBlock text;
    LoadHelpSection(&text, key);
    std::vector<std::string> lines;
    for (int i = 0; i < text.LineCount(); ++i) lines.push_back(text.Lines[i]);
    return lines;
  }

  TempProgramFolder folder_;
  char language_[sizeof LanguageName];
  char fallback_[sizeof FallbackLanguage];
};

using Lines = std::vector<std::string>;

// The order is help_ plus the language, help_ plus its relative, then help.txt. The search goes on
// when a file exists but lacks the section, so a half-translated file does not hide the text of
// the next one.
TEST_F(HelpTest, TheFileOfTheLanguageItsRelativeThenTheLastResort) {
  struct Case {
    const char *language, *related;
    std::vector<std::pair<std::string, std::string>> files;
    Lines expected;
  } cases[] = {
      {"Brazilian", "Portuguese",
       {{"help_Portuguese.txt", "\\tips\nportuguese\n"}, {"help.txt", "\\tips\nenglish\n"}}, {"portuguese"}},
      {"Brazilian", "Portuguese", {{"help.txt", "\\tips\nenglish\n"}}, {"english"}},
      {"Brazilian", "Portuguese",
       {{"help_Brazilian.txt", "\\tips\nbrazilian\n"}, {"help_Portuguese.txt", "\\tips\nportuguese\n"}}, {"brazilian"}},
      // A section missing from the language's file: its relative's, else help.txt.
      {"Brazilian", "Portuguese",
       {{"help_Brazilian.txt", "\\other\nx\n"}, {"help_Portuguese.txt", "\\tips\nportuguese\n"}}, {"portuguese"}},
      {"German", "", {{"help_German.txt", "\\other\nx\n"}, {"help.txt", "\\tips\nenglish\n"}}, {"english"}},
      {"", "", {{"help_.txt", "\\tips\nnone\n"}, {"help.txt", "\\tips\nenglish\n"}}, {"english"}},
      // A language that is no plain file name never opens a file.
      {"../help_x", "", {{"help_x.txt", "\\tips\nescaped\n"}, {"help.txt", "\\tips\nenglish\n"}}, {"english"}},
      {"German", "", {}, {}},
  };
  for (const Case& c : cases) {
    // Hides the fixture's folder and starts empty, so files of one case cannot answer for the
    // next.
    TempProgramFolder folder;
    for (const auto& [name, contents] : c.files) folder.Write("data/language/" + name, contents);
    Choose(c.language, c.related);
    EXPECT_EQ(Section("tips"), c.expected) << c.language << " with " << c.files.size() << " files";
  }
}

// A hit leaves the file just behind the matched key, where the loader can go on reading. In the
// con_wind case the key matches "con" and then meets a backslash instead of the underscore; that
// backslash has to count as the start of the next name, or the section would be missed.
TEST_F(HelpTest, SectionSearch) {
  struct Case {
    std::string file;
    const char* key;
    int found;
    std::string rest;  // what follows the match
  } cases[] = {
      {"\\agreement\nA\n\\first_tips\nB", "first_tips", 1, "\nB"},
      {"\\first_tips\nB", "first", 1, "_tips\nB"},  // a key matches the start of a name
      {"intro\\one\\two", "", 1, "one\\two"},        // an empty key: the first section
      {"\\con\\con_wind\nW", "con_wind", 1, "\nW"},  // a mismatch on a backslash starts the next name
      {"\\agreement\nA", "agreements", 0, ""},
      {"no sections", "x", 0, ""},
      {"", "", 0, ""},
  };
  for (const Case& c : cases) {
    FILE* f = tmpfile();
    fwrite(c.file.data(), 1, c.file.size(), f);
    // Needed between writing and reading the same stream, and it puts the search at the first
    // byte.
    rewind(f);
    EXPECT_EQ(FindHelpSection(f, c.key), c.found) << c.file << " / " << c.key;
    std::string rest;
    // An int keeps EOF apart from a byte of value 255.
    for (int ch; (ch = getc(f)) != EOF;) rest += (char)ch;
    // After a miss the file position is not part of what is promised.
    if (c.found) {
      EXPECT_EQ(rest, c.rest) << c.file;
    }
    fclose(f);
  }
}

TEST_F(HelpTest, ShowsAtMostTwentyWrappedLinesUpToTheNextSection) {
  std::string text;
  // Two words of 100 letters do not fit on one line together, so a paragraph wraps into two lines
  // and the 15 make 30, ten more than are shown.
  for (int i = 0; i < 15; ++i) text += std::string(100, 'a' + i) + " " + std::string(100, 'a' + i) + "\n";
  folder_.Write("data/language/help.txt", "\\long\n" + text + "\\short\none\ntwo\n\\end\n");
  Choose("", "");
  const Lines lines = Section("long");
  ASSERT_EQ(lines.size(), 20u);
  // Index 19 is the second half of the tenth paragraph, whose letter is 'a' + 9 = 'j'.
  EXPECT_EQ(lines[19].substr(0, 3), "jjj");
  EXPECT_EQ(Section("short"), (Lines{"one", "two"}));
}

TEST_F(HelpTest, NoFileGivesTheTitleAnEmptyTextAndOK) {
  Choose("", "");
  Screen owner{};
  // The last argument 0 asks for a screen that stands alone, with an OK button; 1 makes it a step
  // of a sequence.
  Screen* help = HelpScreen::Create(&owner, "Agreement", "agreement", 0);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(CurrentScreen, help);
  EXPECT_EQ(((HelpScreenRecord*)help)->Text.LineCount(), 0);
  const auto elements = FrameElements(help);
  // The result points into the copied list, so it stays valid while that list lives, whatever
  // later frames do.
  const UIElement* title = FindText(elements, "Agreement");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Kind, EK_TITLE);
  ASSERT_NE(FindText(elements, Text(T_3a_capitlok)), nullptr);
  EXPECT_EQ(elements.size(), 2u);
  // Esc closes it; the next frame frees it.
  int esc = 27;
  help->Input(help, INPUT_KEY, &esc);
  EXPECT_EQ(CurrentScreen, &owner);
  EXPECT_EQ(help->Frame(help), nullptr);
}

TEST_F(HelpTest, AStepOfASequenceHasNoOKAndIgnoresKeys) {
  folder_.Write("data/language/help.txt", "\\first_tips\nTip one\nTip two\n");
  Choose("", "");
  Screen owner{};
  Screen* help = HelpScreen::Create(&owner, "Five Tips", "first_tips", 1);
  const auto elements = FrameElements(help);
  EXPECT_EQ(FindText(elements, Text(T_3a_capitlok)), nullptr);
  EXPECT_NE(FindText(elements, "Tip two"), nullptr);
  // Esc, Enter, Q and X: none may close a step, since the sequence decides when to go on.
  for (int key : {27, 13, 81, 88}) help->Input(help, INPUT_KEY, &key);
  EXPECT_TRUE(help->Alive);
  EXPECT_EQ(CurrentScreen, help);
  // The test closes the screen itself, because keys cannot, and the frame after it then frees the
  // memory.
  Screen::Close(help);
  EXPECT_EQ(help->Frame(help), nullptr);
}

TEST_F(HelpTest, TheOKButtonClosesIt) {
  Choose("", "");
  DisplayWidth = 800, DisplayHeight = 600;
  Screen owner{};
  Screen* help = HelpScreen::Create(&owner, "Help", "x", 0);
  const auto elements = FrameElements(help);
  const UIElement* ok = FindText(elements, Text(T_3a_capitlok));
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(ok->Callback, nullptr);
  // Calls the button's handler directly with its own value, so no pointer position or click has to
  // be simulated.
  ok->Callback(help, ok->Value, ok->Value);
  // Reading the flag is still allowed here, as the memory goes with the next Frame call.
  EXPECT_FALSE(help->Alive);
  EXPECT_EQ(help->Frame(help), nullptr);
}

}  // namespace

// The help file the builder writes: a section for every name the program
// opens, each read back whole within the screen's 20 lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/config_keys.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screens/help_keys.h"
#include "screens/help_screen.h"
#include "ui/language.h"

TEST(HelpContent, EverySectionTheProgramOpensIsThereAndFits) {
  const std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  char language[sizeof LanguageName];
  memcpy(language, LanguageName, sizeof language);
  LanguageName[0] = 0;
  for (const char* key : HelpKeys) {
    SCOPED_TRACE(key);
    TextBlock text;
    ASSERT_EQ(LoadHelpSection(&text, key), 1);
    // The section's first line is its source's: no other section's name
    // begins with this key ahead of it.
    std::ifstream source(std::string(KIVORA_SOURCE_DIR) + "/content/help/" + key + ".txt");
    std::string first;
    std::getline(source, first);
    EXPECT_EQ(first.substr(0, 40), std::string(text.Lines[0]).substr(0, 40));
    // Ends before the 20 lines are full.
    FILE* f = OpenFile("data\\language\\help.txt", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(FindHelpSection(f, key), 1);
    TextBlock whole;
    whole.Clear();
    EXPECT_EQ(whole.Read(f, nullptr, TextBlock::LineSize), 1);
    fclose(f);
  }
  memcpy(LanguageName, language, sizeof language);
  SetProgramFolder(old);
}

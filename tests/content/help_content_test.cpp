// The help file the builder writes: a section for every name the program
// opens, each read back whole within the screen's 20 lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>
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

// The arguments of the call that starts at text[open] (its opening bracket),
// split at the commas outside brackets and quotes; blanks trimmed.
static std::vector<std::string> CallArguments(const std::string& text, size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  for (size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const size_t end = text.find('"', i + 1);
      args.back() += text.substr(i, end - i + 1);
      i = end;
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    if ((c == ')' || c == '}' || c == ']') && depth-- == 0) break;
    if (c == ',' && depth == 0) args.emplace_back();
    else args.back() += c;
  }
  for (std::string& a : args) {
    a.erase(0, a.find_first_not_of(" \n\t"));
    a.erase(a.find_last_not_of(" \n\t") + 1);
  }
  return args;
}

// Every help section a screen of the program names in its source, as a text
// in a row builder's help argument or in HelpScreen::Create, is one of
// HelpKeys, so the built file has it.
TEST(HelpContent, TheProgramNamesNoSectionOutsideTheTable) {
  const std::set<std::string> known(std::begin(HelpKeys), std::end(HelpKeys));
  const std::pair<const char*, size_t> callers[] = {
      {"AddCycleRow(", 7},       {"AddToggleRow(", 7},      {"AddChoiceRow(", 7},       {"AddTextFieldRow(", 5},
      {"AddPasswordRow(", 5},    {"AddStepperRow(", 7},     {"AddFloatSliderRow(", 6},  {"AddAngleSliderRow(", 6},
      {"AddColourPickerRow(", 6}, {"HelpScreen::Create(", 2}};
  int calls = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(KIVORA_SOURCE_DIR) + "/src")) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (const auto& [name, index] : callers) {
      for (size_t at = source.find(name); at != std::string::npos; at = source.find(name, at + 1)) {
        // Not the definitions and declarations themselves.
        const size_t lineStart = source.rfind('\n', at) + 1;
        const std::string before = source.substr(lineStart, at - lineStart);
        if (before.find("void ") != std::string::npos || before.find("Screen* ") != std::string::npos) continue;
        const std::vector<std::string> args = CallArguments(source, at + strlen(name) - 1);
        if (args.size() <= index) continue;
        ++calls;
        const std::string& key = args[index];
        if (key.size() >= 2 && key.front() == '"') {
          EXPECT_TRUE(known.count(key.substr(1, key.size() - 2)))
              << entry.path().filename() << " names the help section " << key << ", which is not in HelpKeys";
        }
      }
    }
  }
  EXPECT_GT(calls, 0);  // the open help link itself
}

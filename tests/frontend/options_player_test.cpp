// The options screen and its player page as a user meets them: the welcome
// page of the first run, players made, switched, renamed and deleted through
// the page's buttons and the text entry, the page order of the arrows.
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>
#include <string>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "screens/entry_screen.h"
#include "screens/options_screen.h"
#include "screens/player_profile.h"
#include "frontend/front_end_steps.h"
#include "test_support/program_driver.h"

namespace {

// Types into the open text entry and accepts it.
void Type(ProgramDriver& program, const char* text) {
  for (int i = 0; i < 30; ++i) program.Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
  program.Frames(1, 20);
  program.Text(text);
  program.Frames(1, 20);
  program.Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
  program.Frames(2, 20);
}

// The profile files in the folder, as the file system spells them.
std::string Profiles(ProgramDriver& program) {
  std::string names;
  const std::filesystem::path misc = program.Folder.Path() + "/data/misc";
  std::vector<std::string> found;
  if (std::filesystem::exists(misc))
    for (const auto& e : std::filesystem::directory_iterator(misc))
      if (e.path().extension() == ".ply") found.push_back(e.path().stem().string());
  std::sort(found.begin(), found.end());
  for (const std::string& n : found) names += n + " ";
  return names;
}

int OpenOptions(ProgramDriver& program) {
  for (int i = 0; i < 400 && program.Top; ++i) {
    if (TheEntryScreen && program.Shows("Options")) break;
    program.Frames(1, 20);
  }
  return Press(program, "Options") && OptionsScreenOpen;
}

}  // namespace

TEST(OptionsPlayer, TheFirstRunWelcomesAndNamesThePlayer) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 1\nEditor Options 4\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunUntilShown(program, "Welcome to Kivora")) << program.Log();
  EXPECT_TRUE(ShowsText("Language :"));
  EXPECT_FALSE(program.Shows("add new player")) << "no list rows while the first run has no players";
  EXPECT_TRUE(ShowsText("Number plate :"));
  EXPECT_FALSE(ShowsText("Brake help :")) << "the language takes the place of the driving aids";
  ASSERT_TRUE(Press(program, "-")) << "the empty name's button";
  Type(program, "Alice");
  EXPECT_STREQ(Config::PlyName, "Alice");
  EXPECT_EQ(Profiles(program), "Alice ");
  ASSERT_TRUE(PressChoice(program, "[km/h]"));
  EXPECT_EQ(PlayerProfile::Current.Options[OPT_SPEED_DISPLAY], 1);
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_welcome.png"));
  ASSERT_TRUE(Press(program, "next"));
  EXPECT_TRUE(program.Shows("agree"));
  EXPECT_NE(program.Folder.Read("data/misc/Alice.ply").size(), 0u);
}

TEST(OptionsPlayer, PlayersAreMadeSwitchedRenamedAndDeleted) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nPly Name Alice\nOptions 4\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenOptions(program)) << program.Log();
  ASSERT_TRUE(ShowsText("Player name :")) << "the options open at the remembered page";
  EXPECT_TRUE(ShowsText("Brake help :"));
  program.Frames(1, 20);
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_player.png"));
  // The first player exists once its profile is saved.
  ASSERT_TRUE(Press(program, "add new player"));
  Type(program, "Bob");
  EXPECT_STREQ(Config::PlyName, "Bob");
  EXPECT_EQ(Profiles(program), "Alice Bob ");
  ASSERT_TRUE(Press(program, "Alice")) << "the other player in the list";
  EXPECT_STREQ(Config::PlyName, "Alice");
  // A name of another player is refused, a new spelling renames the file itself.
  ASSERT_TRUE(Press(program, "Alice"));
  Type(program, "Bob");
  EXPECT_TRUE(ShowsText("Player already exists"));
  ASSERT_TRUE(Press(program, "OK"));
  EXPECT_STREQ(Config::PlyName, "Alice");
  ASSERT_TRUE(Press(program, "Alice"));
  Type(program, "ALICE");
  EXPECT_STREQ(Config::PlyName, "ALICE");
  EXPECT_EQ(Profiles(program), "ALICE Bob ");
  ASSERT_TRUE(Press(program, "ALICE"));
  Type(program, "Carol");
  EXPECT_EQ(Profiles(program), "Bob Carol ") << "saved under the new name, then the old file removed";
  // Deleting the current player loads the first one left; with no other
  // player the page offers only a new one.
  ASSERT_TRUE(Press(program, "Delete"));
  ASSERT_TRUE(Press(program, "yes"));
  EXPECT_EQ(Profiles(program), "Bob ");
  EXPECT_STREQ(Config::PlyName, "Bob");
  EXPECT_TRUE(program.Shows("add new player"));
  EXPECT_FALSE(program.Shows("Delete"));
  ASSERT_TRUE(Press(program, "OK"));
  program.Frames(1, 20);
  EXPECT_FALSE(OptionsScreenOpen);
  EXPECT_NE(program.Folder.Read("cfg.txt").find("Options 4"), std::string::npos);
}

TEST(OptionsPlayer, TheArrowsWalkThePagesAndAReplaySkipsThePlayersOwn) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nOptions 7\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenOptions(program));
  const char next[2] = {(char)0x90, 0}, previous[2] = {(char)0x8F, 0};
  EXPECT_EQ(OptionsOpenPage, OPTIONS_MISC);
  ASSERT_TRUE(Press(program, next));
  EXPECT_EQ(OptionsOpenPage, OPTIONS_AUDIO) << "next from Misc wraps to Audio";
  ASSERT_TRUE(Press(program, previous));
  EXPECT_EQ(OptionsOpenPage, OPTIONS_MISC);
  ASSERT_TRUE(Press(program, "View"));
  EXPECT_EQ(OptionsOpenPage, OPTIONS_VIEW);
  GameState = 3;  // while a replay plays
  ASSERT_TRUE(Press(program, next));
  EXPECT_EQ(OptionsOpenPage, OPTIONS_DISPLAY);
  EXPECT_FALSE(program.Shows("Player")) << "no player page during a replay";
  ASSERT_TRUE(Press(program, next));
  EXPECT_EQ(OptionsOpenPage, OPTIONS_GAME) << "Player and Controls are skipped";
  GameState = 1;
  ASSERT_TRUE(Press(program, "OK"));
  program.Frames(1, 20);
  EXPECT_FALSE(OptionsScreenOpen);
}

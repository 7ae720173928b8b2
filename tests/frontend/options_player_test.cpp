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
#include "race/game_session.h"
#include "screens/custom_views.h"
#include "screens/entry_screen.h"
#include "screens/driver_names.h"
#include "screens/fkey_messages.h"
#include "screens/game_page.h"
#include "screens/graphics_page.h"
#include "frame/config_shared_values.h"
#include "frame/display_modes.h"
#include "graphics/d3d_device.h"
#include "screens/options_screen.h"
#include "screens/player_profile.h"
#include "sound/music_player.h"
#include "frontend/front_end_steps.h"
#include "test_support/program_driver.h"

namespace {

// The profile files in the folder, as the file system spells them.
std::string Profiles(ProgramDriver& program) {
  // Builds one string to compare against: the stems in sorted order, each followed by a space, so
  // two players give "Alice Bob " and no profiles give an empty string.
  std::string names;
  const std::filesystem::path misc = program.Folder.Path() + "/data/misc";
  std::vector<std::string> found;
  // The check comes first because directory_iterator throws on a missing folder, and a run that
  // has saved no player may not have one.
  if (std::filesystem::exists(misc))
    for (const auto& e : std::filesystem::directory_iterator(misc))
      if (e.path().extension() == ".ply") found.push_back(e.path().stem().string());
  // Directory order is unspecified, so the sort makes the result repeatable. It compares bytes,
  // and capitals come before small letters.
  std::sort(found.begin(), found.end());
  for (const std::string& n : found) names += n + " ";
  return names;
}

// Runs up to 400 frames of 20 ms until the entry screen offers "Options", stopping early if the
// program loses its top screen. The result is 1 when the press worked and the options are open,
// else 0, so callers assert on it before touching a page.
int OpenOptions(ProgramDriver& program) {
  for (int i = 0; i < 400 && program.Top; ++i) {
    if (TheEntryScreen && program.Shows("Options")) break;
    program.Frames(1, 20);
  }
  return Press(program, "Options") && OptionsScreenOpen;
}

}  // namespace

// Walks the welcome page in the order a new user would: the name is typed first, because the
// profile file is expected as soon as the entry closes and the later speed setting belongs to that
// player.
TEST(OptionsPlayer, TheFirstRunWelcomesAndNamesThePlayer) {
  ProgramDriver program(1);
  // Settings go into the folder before Start so that the program comes up with them. "KVO First
  // Run 1" brings the welcome page; the other tests write 0 and begin at the entry screen.
  program.Folder.Write("cfg.txt", "KVO First Run 1\nEditor Options 4\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunUntilShown(program, "Welcome to Kivora")) << program.Log();
  EXPECT_TRUE(ShowsText("Language :"));
  EXPECT_FALSE(program.Shows("add new player")) << "no list rows while the first run has no players";
  EXPECT_TRUE(ShowsText("Number plate :"));
  EXPECT_FALSE(ShowsText("Brake help :")) << "the language takes the place of the driving aids";
  ASSERT_TRUE(Press(program, "-")) << "the empty name's button";
  TypeIntoEntry(program, "Alice");
  EXPECT_STREQ(Config::PlyName, "Alice");
  EXPECT_EQ(Profiles(program), "Alice ");
  ASSERT_TRUE(PressChoice(program, "[km/h]"));
  EXPECT_EQ(PlayerProfile::Current.Options[OPT_SPEED_DISPLAY], 1);
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_welcome.png"));
  ASSERT_TRUE(Press(program, "next"));
  EXPECT_TRUE(program.Shows("agree"));
  // Checks that the profile has content, since the list of names above would also accept an empty
  // file.
  EXPECT_NE(program.Folder.Read("data/misc/Alice.ply").size(), 0u);
}

// One long sequence in which each step depends on the players left by the one before: Alice, then
// Alice and Bob, ALICE and Bob, Bob and Carol, and at last Bob alone. A step put in between
// changes the file lists expected after it.
TEST(OptionsPlayer, PlayersAreMadeSwitchedRenamedAndDeleted) {
  ProgramDriver program(1);
  // "Options 4" is the remembered page, here the player page. "Ply Name" gives a current player
  // although the test writes no profile for her.
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nPly Name Alice\nOptions 4\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenOptions(program)) << program.Log();
  ASSERT_TRUE(ShowsText("Player name :")) << "the options open at the remembered page";
  EXPECT_TRUE(ShowsText("Brake help :"));
  program.Frames(1, 20);
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_player.png"));
  // The first player exists once its profile is saved.
  ASSERT_TRUE(Press(program, "add new player"));
  TypeIntoEntry(program, "Bob");
  EXPECT_STREQ(Config::PlyName, "Bob");
  // Alice's file is expected here too, although the test typed only Bob: her profile has been
  // saved by the time the new player is in.
  EXPECT_EQ(Profiles(program), "Alice Bob ");
  ASSERT_TRUE(Press(program, "Alice")) << "the other player in the list";
  EXPECT_STREQ(Config::PlyName, "Alice");
  // A name of another player is refused, a new spelling renames the file itself.
  ASSERT_TRUE(Press(program, "Alice"));
  // The same text has two uses. While Bob was current, "Alice" was a row in the list and pressing
  // it switched players; now she is current, and pressing her name opens the text entry.
  TypeIntoEntry(program, "Bob");
  EXPECT_TRUE(ShowsText("Player already exists"));
  ASSERT_TRUE(Press(program, "OK"));
  EXPECT_STREQ(Config::PlyName, "Alice");
  ASSERT_TRUE(Press(program, "Alice"));
  TypeIntoEntry(program, "ALICE");
  // The new name differs from the old in case alone, so it must not be refused as another
  // player's. The file list then has to show the new spelling once, with no second file beside it.
  EXPECT_STREQ(Config::PlyName, "ALICE");
  EXPECT_EQ(Profiles(program), "ALICE Bob ");
  ASSERT_TRUE(Press(program, "ALICE"));
  TypeIntoEntry(program, "Carol");
  EXPECT_EQ(Profiles(program), "Bob Carol ") << "saved under the new name, then the old file removed";
  // Deleting the current player loads the first one left; with no other
  // player the page offers only a new one.
  ASSERT_TRUE(Press(program, "Delete"));
  // Delete asks before it acts, so the file goes only after this second press.
  ASSERT_TRUE(Press(program, "yes"));
  EXPECT_EQ(Profiles(program), "Bob ");
  EXPECT_STREQ(Config::PlyName, "Bob");
  EXPECT_TRUE(program.Shows("add new player"));
  EXPECT_FALSE(program.Shows("Delete"));
  ASSERT_TRUE(Press(program, "OK"));
  // The press asks the screen to close; one more frame is run before the open flag is checked.
  program.Frames(1, 20);
  EXPECT_FALSE(OptionsScreenOpen);
  EXPECT_NE(program.Folder.Read("cfg.txt").find("Options 4"), std::string::npos);
}

TEST(OptionsPlayer, TheArrowsWalkThePagesAndAReplaySkipsThePlayersOwn) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nOptions 7\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenOptions(program));
  // The arrows are drawn as single characters of the program's font, so each is pressed by a
  // one-character string. The casts are needed where char is signed: 0x90 is 144, above 127, and a
  // braced initialiser refuses to narrow it.
  const char next[2] = {(char)0x90, 0}, previous[2] = {(char)0x8F, 0};
  EXPECT_EQ(OptionsOpenPage, OPTIONS_MISC);
  ASSERT_TRUE(Press(program, next));
  EXPECT_EQ(OptionsOpenPage, OPTIONS_AUDIO) << "next from Misc wraps to Audio";
  ASSERT_TRUE(Press(program, previous));
  EXPECT_EQ(OptionsOpenPage, OPTIONS_MISC);
  ASSERT_TRUE(Press(program, "View"));
  EXPECT_EQ(OptionsOpenPage, OPTIONS_VIEW);
  // The state is set by hand, with no replay loaded, and the page is already View. The steps
  // expected from here are View to Display, then Display straight to Game.
  GameState = 3;  // while a replay plays
  ASSERT_TRUE(Press(program, next));
  EXPECT_EQ(OptionsOpenPage, OPTIONS_DISPLAY);
  EXPECT_FALSE(program.Shows("Player")) << "no player page during a replay";
  ASSERT_TRUE(Press(program, next));
  EXPECT_EQ(OptionsOpenPage, OPTIONS_GAME) << "Player and Controls are skipped";
  // Put back before OK, so the options close in the same state they were opened in.
  GameState = 1;
  ASSERT_TRUE(Press(program, "OK"));
  program.Frames(1, 20);
  EXPECT_FALSE(OptionsScreenOpen);
}

// Calls the stepping function directly, so it needs no running program, data or display and is not
// skipped without them.
TEST(OptionsPages, TheFrameRateArrowsFollowTheirTable) {
  const struct {
    // A higher frame rate means a shorter frame time, so Raise 1 goes down, as from 20 to 19, and
    // Raise 0 goes up, as from 19 to 20. The ends hold: 10 stays 10 and 100 stays 100. A time of
    // 37 does not go to a near value: it gives 83 when raised and 100 when lowered.
    int From, Raise, To;
  } cases[] = {{20, 1, 19}, {19, 0, 20}, {22, 0, 25}, {50, 0, 55}, {50, 1, 40}, {10, 1, 10},
               {100, 0, 100}, {21, 1, 20}, {37, 1, 83}, {37, 0, 100}, {11, 0, 12}};
  for (const auto& c : cases) EXPECT_EQ(StepMinFrameTime(c.From, c.Raise), c.To) << c.From << " " << c.Raise;
}

namespace {
// The element on the same row as a label that shows the text (arrows and
// fields, which are not plain buttons for the driver).
int PressOnRow(ProgramDriver& program, const char* label, const char* text) {
  // The label supplies the row's height on the screen. If it is not shown the result is 0, so a
  // caller's assertion also proves that the row is there. A result of 1 means that a click was
  // made, not that the setting changed; callers check that themselves.
  const UIElement* row = FindShown(label);
  if (!row) return 0;
  // Searches from the end of the list, so of several matches on the row the last one added is
  // clicked. With a null text that is the last element there which has an owner and a text.
  for (int i = ElementCount - 1; i >= 0; --i) {
    const UIElement& e = ElementList[i];
    // The heights are compared exactly, which works for elements placed with the same Y0 as their
    // label; one placed slightly off is passed over.
    if (!e.Owner || e.Y0 != row->Y0 || !e.Text) continue;
    // What Text points to depends on the kind. A choice holds the address of a string pointer and
    // needs one more step to reach the characters. Cycles and toggles are given no string here, so
    // they can be reached only with a null text.
    const char* shown = e.Kind == EK_CHOICE                          ? *(const char* const*)e.Text
                        : e.Kind == EK_CYCLE || e.Kind == EK_TOGGLE ? nullptr
                                                                    : (const char*)e.Text;
    if (text && (!shown || strcmp(shown, text))) continue;
    // Turns the element's centre from screen units of -1 to 1 into pixels. With X0 0.5, X1 0.7 and
    // a width of 800 the centre is 0.6, and 1.6 * 800 / 2 gives 640.
    program.Click((int)(((e.X0 + e.X1) / 2 + 1) * (float)DisplayWidth / 2),
                  (int)(((e.Y0 + e.Y1) / 2 + 1) * (float)DisplayHeight / 2));
    program.Frames(2, 20);
    return 1;
  }
  return 0;
}
}  // namespace

TEST(OptionsPages, MiscAndGameRowsChangeTheirSettingsAndFiles) {
  ProgramDriver program(1);
  // The frame time is fixed at 20 so that one press of the raise arrow has a known result, 19.
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nOptions 7\nMin Frame Time 20\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenOptions(program));
  ASSERT_TRUE(ShowsText("Maximum frame rate :"));
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_misc.png"));
  const char lower[2] = {(char)0x8B, 0}, raise[2] = {(char)0x9B, 0};
  ASSERT_TRUE(PressOnRow(program, "Maximum frame rate :", raise));
  EXPECT_EQ(Config::MinFrameTime, 19);
  ASSERT_TRUE(PressOnRow(program, "Gearshift debounce :", lower));
  ASSERT_TRUE(PressOnRow(program, "Gearshift debounce :", lower));
  ASSERT_TRUE(PressOnRow(program, "Gearshift debounce :", lower));
  EXPECT_EQ(Config::Debounce, 20) << "40 less 10 twice, then held at 20";
  // Bit 4 set: no track at start, so "Load track when starting" says no.
  ASSERT_TRUE(PressOnRow(program, "Load track when starting :", nullptr));
  EXPECT_EQ(Config::EditorOptions & 4, 0);
  // This has to follow the frame rate arrows above: turning the limit off takes their row away,
  // and PressOnRow would then find no label.
  ASSERT_TRUE(PressOnRow(program, "Limit frame rate in game :", nullptr));
  EXPECT_EQ(Config::GameLimitFPS, 0);
  EXPECT_FALSE(ShowsText("Maximum frame rate :")) << "only while the frame rate is limited";
  // The game page: a computer driver's name, typed, and a function-key message.
  ASSERT_TRUE(Press(program, "Game"));
  ASSERT_TRUE(PressOnRow(program, "AI driver 1 :", "woman"));
  // The labels count from 1 and the arrays from 0, so "AI driver 1" is AINames[0] and "F2" below
  // is FKeyMessages[1].
  EXPECT_EQ(AINames[0].Figure, 1);
  // The name field is found by the text it shows now, whatever name the driver has at the start.
  ASSERT_TRUE(PressOnRow(program, "AI driver 1 :", AINames[0].Name));
  TypeIntoEntry(program, "Zed Arrow");
  EXPECT_STREQ(AINames[0].Name, "Zed Arrow");
  ASSERT_TRUE(PressChoice(program, "F1 to F8"));
  ASSERT_TRUE(PressOnRow(program, "F2 :", FKeyMessages[1]));
  TypeIntoEntry(program, "good race");
  EXPECT_STREQ(FKeyMessages[1], "good race");
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_game.png"));
  ASSERT_TRUE(Press(program, "OK"));
  program.Frames(1, 20);
  EXPECT_FALSE(OptionsScreenOpen);
  // Exactly eight characters are compared, so no terminating zero is needed in ShortName. "Zed
  // Arrow" has nine with its space; in capitals and cut to eight it is "ZED ARRO".
  EXPECT_EQ(std::string(AINames[0].ShortName, 8), std::string("ZED ARRO"));
  const std::string cfg = program.Folder.Read("cfg.txt");
  EXPECT_NE(cfg.find("Min Frame Time 19"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("Debounce 20"), std::string::npos);
  EXPECT_NE(cfg.find("Game Limit FPS 0"), std::string::npos);
  EXPECT_NE(program.Folder.Read("data/misc/drv.nam").find("Zed Arrow"), std::string::npos);
  EXPECT_NE(program.Folder.Read("data/misc/fkeys.msg").find("good race"), std::string::npos);
}

TEST(OptionsPages, DisplayRowsAndTheInterfaceSubPage) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nOptions 9\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenOptions(program));
  ASSERT_TRUE(ShowsText("Digital speedo :"));
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_display.png"));
  // The bit is remembered instead of assumed, so the check below holds whichever way the position
  // list starts.
  const int positions = Config::ScreenOptions & 4096;
  ASSERT_TRUE(PressOnRow(program, "Digital speedo :", nullptr));
  EXPECT_EQ(Config::DigitalSpeedo, 1);
  ASSERT_TRUE(PressOnRow(program, "Show position list :", nullptr));
  EXPECT_NE(Config::ScreenOptions & 4096, positions);
  ASSERT_TRUE(PressOnRow(program, "Frame rate display (fps) :", "right"));
  EXPECT_EQ(Config::ShowFPS, 2) << "the first row's right";
  ASSERT_TRUE(Press(program, "Interface"));
  ASSERT_TRUE(ShowsText("Test button"));
  EXPECT_TRUE(ShowsText("Text unselected"));
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_interface.png"));
  ASSERT_TRUE(Press(program, "back"));
  program.Frames(1, 20);
  EXPECT_TRUE(ShowsText("Digital speedo :")) << "back on the display page";
  // Read before OK is pressed on the options screen: leaving the sub-page is enough to write the
  // interface file.
  EXPECT_NE(program.Folder.Read("interface_cfg.txt").find("Text Unselected "), std::string::npos);
  ASSERT_TRUE(Press(program, "OK"));
  program.Frames(1, 20);
  const std::string cfg = program.Folder.Read("cfg.txt");
  EXPECT_NE(cfg.find("Digital Speedo 1"), std::string::npos);
  EXPECT_NE(cfg.find("Show FPS 2"), std::string::npos);
}

TEST(OptionsPages, AudioRowsAndTheMusicChannels) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nOptions 1\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenOptions(program));
  ASSERT_TRUE(ShowsText("Music while racing :"));
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_audio.png"));
  const int racing = Config::MusicGame;
  ASSERT_TRUE(PressOnRow(program, "Music while racing :", nullptr));
  EXPECT_EQ(Config::MusicGame, !racing);
  // The number of channels depends on what the program found, so both outcomes are accepted. With
  // more than two, the test picks whichever of channels 1 and 2 is not current: from 1 it goes to
  // 2, from any other to 1.
  if (Radio::ChannelCount > 2) {
    ASSERT_TRUE(ShowsText("In-game music"));
    const int other = Config::MusicChannel == 1 ? 2 : 1;
    ASSERT_TRUE(Press(program, Radio::ChannelNames[other]));
    EXPECT_EQ(Config::MusicChannel, other);
  } else {
    EXPECT_FALSE(ShowsText("In-game music")) << "no in-game channel to choose";
  }
  ASSERT_TRUE(Press(program, "Channels"));
  EXPECT_FALSE(ShowsText("Music while racing :")) << "the channel editor over the page";
  EXPECT_TRUE(ShowsText("Tracks"));
  // Escape must close the editor alone. If it closed the options as well, the page's row would be
  // missing below.
  program.Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  program.Frames(3, 20);
  EXPECT_TRUE(ShowsText("Music while racing :")) << "Esc leaves the editor for the page";
}

TEST(OptionsPages, ViewRowsFollowTheLookFunction) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nOptions 3\nSteer Look 0\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenOptions(program));
  ASSERT_TRUE(ShowsText("Look function :"));
  EXPECT_TRUE(ShowsText("Settings for external view :")) << "outside the car in the menus";
  // The labels are looked up as stored, before the number is put in, so the search text keeps its
  // "%.2f".
  EXPECT_FALSE(ShowsText("Look sensitivity %.2f :")) << "no sensitivity with the axis";
  ASSERT_TRUE(PressOnRow(program, "Look function :", "steer"));
  EXPECT_EQ(Config::SteerLook, 1);
  EXPECT_TRUE(ShowsText("Look sensitivity %.2f :"));
  EXPECT_FALSE(ShowsText("Look centre reduction %.2f :"));
  // The rows build up with the choice: none with the axis, sensitivity with "steer", and the
  // centre reduction too with "ms XY", which the file stores as 3.
  ASSERT_TRUE(PressOnRow(program, "Look function :", "ms XY"));
  EXPECT_TRUE(ShowsText("Look centre reduction %.2f :"));
  ASSERT_TRUE(PressOnRow(program, "Default driver view :", "custom"));
  EXPECT_EQ(Config::DriverPosView, 1);
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_view.png"));
  ASSERT_TRUE(Press(program, "OK"));
  program.Frames(1, 20);
  const std::string cfg = program.Folder.Read("cfg.txt");
  EXPECT_NE(cfg.find("Steer Look 3"), std::string::npos);
  EXPECT_NE(cfg.find("Driver Pos View 1"), std::string::npos);
}

// In the custom view the page edits the car's custom views, saved with the page.
TEST(OptionsPages, TheCustomViewSectionEditsTheCarsViewFile) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nOptions 3\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_EQ(LoadCustomViews("PDA"), 1);
  // Both the car's views and the view mode are set before the options open, since the page shows
  // the custom section for the view in use.
  ViewMode = 4;
  ASSERT_TRUE(OpenOptions(program));
  EXPECT_TRUE(ShowsText("Settings for custom view : [PDA]"));
  EXPECT_TRUE(ShowsText("X offset %.3f m :"));
  EXPECT_TRUE(ShowsText("Acceleration shifts viewpoint :"));
  ASSERT_TRUE(PressOnRow(program, "Draw (main) :", "body"));
  EXPECT_EQ(CustomView.DrawMain, 2);
  ASSERT_TRUE(PressOnRow(program, "Draw (look) :", "body"));
  EXPECT_EQ(CustomView.DrawLook, 2);
  ASSERT_TRUE(PressOnRow(program, "Draw (main) :", "wheels"));
  // The look value was 2 and the main one has just gone down to "wheels", so the look value may
  // not stay above it. It is now 1, which is why pressing "wheels" on the look row next unsets it
  // to -1.
  EXPECT_EQ(CustomView.DrawLook, 1) << "the look value follows the main one down";
  ASSERT_TRUE(PressOnRow(program, "Draw (look) :", "wheels"));
  EXPECT_EQ(CustomView.DrawLook, -1) << "the chosen look value unset";
  ASSERT_TRUE(PressOnRow(program, "Clocks mode :", "all"));
  EXPECT_EQ(CustomView.ClocksMode, 3);
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_custom_view.png"));
  ASSERT_TRUE(Press(program, "OK"));
  program.Frames(1, 20);
  ViewMode = 0;
  const std::string file = program.Folder.Read("data/views/PDA.cvw");
  // An assertion, not an expectation, because the reads below index into the string and need a
  // file of full length.
  ASSERT_EQ(file.size(), 60u) << "saved when the page closed";
  EXPECT_EQ(file[8], 1);
  EXPECT_EQ(file[9], 0);
  EXPECT_EQ(file[12], 3);
  // CustomView is a global that outlives this test's driver, so its name is emptied again, as
  // ViewMode was reset above.
  memset(CustomView.ViewName, 0, 4);
}

TEST(OptionsPages, GraphicsRowsTakeEffect) {
  ProgramDriver program(1);
  // Starts with compressed skins so that pressing "full" below is a real change and brings on the
  // graphics restart.
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nOptions 2\nCompressed Skins 1\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenOptions(program));
  ASSERT_TRUE(ShowsText("Shadow type :"));
  EXPECT_FALSE(ShowsText("Adapter :")) << "one adapter";
  EXPECT_FALSE(ShowsText("Simple track (no car shadow) :")) << "vertex shading is in use";
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_graphics.png"));
  ASSERT_TRUE(PressOnRow(program, "Haze effect :", "no"));
  EXPECT_EQ(Config::HazeEffect, 0);
  // Two separate values: the saved setting in Config and the one the renderer uses. Both have to
  // change without the page being closed.
  EXPECT_EQ(HazeEffect, 0) << "the renderer follows at once";
  ASSERT_TRUE(PressOnRow(program, "Shadow type :", "low res"));
  program.Frames(1, 20);
  EXPECT_EQ(ShadowTextureSize, 32);
  // A graphics restart: the skins setting; the page draws on afterwards.
  ASSERT_TRUE(PressOnRow(program, "Car and helmet skins :", "full"));
  program.Frames(3, 20);
  EXPECT_EQ(Config::CompressedSkins, 0);
  EXPECT_TRUE(ShowsText("Shadow type :")) << program.Log();
  ASSERT_TRUE(Press(program, "OK"));
  program.Frames(1, 20);
  const std::string cfg = program.Folder.Read("cfg.txt");
  EXPECT_NE(cfg.find("Haze Effect 0"), std::string::npos);
  EXPECT_NE(cfg.find("Shadow Mode 1"), std::string::npos);
  EXPECT_NE(cfg.find("Compressed Skins 0"), std::string::npos);
}

TEST(OptionsPages, ScreenModesAndTheShiftKeys) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nOptions 10\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(OpenOptions(program));
  ASSERT_TRUE(ShowsText("Show 32-bit modes :"));
  EXPECT_TRUE(ShowsText("window"));
  EXPECT_TRUE(program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/options_screen.png"));
  // Counts the mode rows now on the page by the " bit)" in their text. It reads the live element
  // list, so a frame has to run after a change before counting again.
  auto rows = [] {
    int n = 0;
    for (int i = 0; i < ElementCount; ++i)
      if (ElementList[i].Text && strstr((const char*)ElementList[i].Text, " bit)")) ++n;
    return n;
  };
  const int with32 = rows();
  const int options = Config::ScreenOptions;
  ASSERT_TRUE(PressOnRow(program, "Show 32-bit modes :", nullptr));
  // The exclusive or shows which bits changed. A result of exactly 2 means that this flag flipped
  // and that the other screen options were left alone.
  EXPECT_EQ(Config::ScreenOptions ^ options, 2);
  program.Frames(1, 20);
  EXPECT_LE(rows(), 17) << "at most 17 rows show";
  if (with32 > 0 && (options & 2)) EXPECT_NE(rows(), with32) << "the list is built again without the 32-bit modes";
  // Assigning SHIFT + F9 asks first; the same mode again is refused.
  ASSERT_TRUE(Press(program, "F9"));
  if (ShowsText("yes")) {
    ASSERT_TRUE(Press(program, "yes"));
    ASSERT_TRUE(Press(program, "F9"));
  }
  // The refusal needs a chosen full-screen mode, which depends on the machine. With no chosen
  // mode, or a start in a window, the test accepts its absence.
  EXPECT_TRUE(ShowsText("SHIFT + F9 is already assigned to selected mode") || !GetChosenMode() || StartWindowed);
}

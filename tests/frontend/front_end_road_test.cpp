// The front end as a user meets it: the intro, the first-run pages, the
// entry screen and the track screen, driven by clicks on the texts shown.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstring>
#include <filesystem>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/screen.h"
#include "screens/entry_screen.h"
#include "screens/setup_screen.h"
#include "screens/track_screen.h"
#include "frontend/front_end_steps.h"
#include "test_support/program_driver.h"
#include "test_support/screen_picture.h"
#include "ui/message_lines.h"
#include "world/track_table.h"
#include "world/world.h"

// Goes through one whole session in order; each step starts from the screen the step before left
// open.
TEST(FrontEndRoad, IntroLoadsTheLastVenueThenTheMenuOffersItsChoices) {
  ProgramDriver program(1);
  // Written before Start, so that the program finds the settings when it comes up: no first-run
  // pages, and a venue for the intro to load.
  program.Folder.Write("cfg.txt", "KVO First Run 0\nMap Name Gravenmoor\n");
  // Data or a display that the machine lacks skips the test instead of failing it; later problems
  // are failures.
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  program.Frames(1, 20);
  Snapshot(program, "intro.png");
  ASSERT_TRUE(RunToMenu(program)) << program.Log();
  EXPECT_NE(program.Log().find("init sound"), std::string::npos);
  ASSERT_NE(CurrentWorld, nullptr) << "the intro loads the last venue";
  EXPECT_FALSE(CurrentWorld->IsLoading());
  EXPECT_STREQ(CurrentWorld->VenueCode, "GV");
  for (const char* choice : {"Training", "Multiplayer", "Single player", "Hot lapping", "Replays", "Options", "exit"})
    EXPECT_TRUE(program.Shows(choice)) << choice;
  Snapshot(program, "menu.png");

  // A choice still to come says so on the information line.
  ASSERT_TRUE(Press(program, "Training"));
  EXPECT_EQ(program.Top, &TheEntryScreen->Head);

  // "exit" asks first; "no" keeps the menu, "yes" shows the credits, whose
  // click ends the program.
  ASSERT_TRUE(Press(program, "exit"));
  // The question opens as a child of the menu, so Top itself does not change until the answer is
  // yes.
  EXPECT_NE(program.Top->Child, nullptr) << "Exit program? is asked";
  ASSERT_TRUE(Press(program, "no"));
  EXPECT_EQ(program.Top->Child, nullptr);
  ASSERT_TRUE(Press(program, "exit"));
  ASSERT_TRUE(Press(program, "yes"));
  ASSERT_NE(program.Top, nullptr);
  // The entry screen is gone by now, so Top must be another screen, the credits.
  EXPECT_EQ(TheEntryScreen, nullptr);
  program.Click(10, 10);
  program.Frames(3, 20);
  EXPECT_EQ(program.Top, nullptr) << "the program ends";
}

// Beside the first test's settings this one has the line "Editor Options 4", and the menu then
// appears with no world loaded.
TEST(FrontEndRoad, WithNoTrackToLoadTheMenuComesAtOnceAndTheTrackScreenLoadsTheChoice) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nMap Name Gravenmoor\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  // Eight frames instead of the usual 400: an intro that waited for a track would run out of them.
  ASSERT_TRUE(RunToMenu(program, 8)) << "the intro does not hang without a track";
  EXPECT_EQ(CurrentWorld, nullptr);

  // Single player without a track opens the track screen; cancel returns to the menu.
  ASSERT_TRUE(Press(program, "Single player"));
  ASSERT_TRUE(program.Shows("OK"));
  // A bare click, since RunToMenu below runs the frames that let it take effect.
  ASSERT_TRUE(program.ClickText("cancel"));
  ASSERT_TRUE(RunToMenu(program, 4));
  EXPECT_EQ(CurrentWorld, nullptr);

  ASSERT_TRUE(Press(program, "Single player"));
  ASSERT_TRUE(Press(program, "Varkfield"));
  EXPECT_FALSE(program.Shows("REV")) << "Varkfield's configurations have no reversed direction";
  ASSERT_TRUE(Press(program, "Skid Pad"));
  ASSERT_TRUE(Press(program, "Gravenmoor"));
  EXPECT_TRUE(program.Shows("REV"));
  ASSERT_TRUE(Press(program, "REV"));
  Snapshot(program, "track.png");
  // OK loads the choice and goes on to the race setup screen.
  ASSERT_TRUE(program.ClickText("OK"));
  // Loading is spread over frames, so this steps until the setup screen exists. The bound of 400
  // turns a load that never ends into a failure at the next line.
  for (int i = 0; i < 400 && !TheSetupScreen; ++i) program.Frames(1, 20);
  ASSERT_NE(TheSetupScreen, nullptr);
  ASSERT_NE(CurrentWorld, nullptr);
  EXPECT_FALSE(CurrentWorld->IsLoading()) << "the setup screen opens on the loaded track";
  ASSERT_TRUE(RunUntilShown(program, "back"));
  ASSERT_NE(CurrentWorld, nullptr) << program.Log();
  EXPECT_STREQ(Config::MapName, "Gravenmoor");
  EXPECT_EQ(Config::ConfigIndex, 2) << "the REV clicked is Rallycross's, the last configuration with a path";
  // The direction is checked in the saved choice and in the loaded world, since either could be
  // right without the other.
  EXPECT_EQ(Config::Flip, 1);
  EXPECT_EQ(CurrentWorld->Reversed, 1);
  EXPECT_EQ(CurrentWorld->ConfigIndex, 2);
}

TEST(FrontEndRoad, FirstRunWalksItsPagesToTheMenu) {
  {
    ProgramDriver program(1);
    program.Folder.Write("cfg.txt", "KVO First Run 1\nEditor Options 4\n");
    if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
    ASSERT_TRUE(RunUntilShown(program, "next")) << "the first run loads the venue, then its pages";
    // The labels repeat, so the order is the check: each press must find its button on the page
    // that the press before opened.
    for (const char* button : {"next", "agree", "next", "next", "GO"}) {
      ASSERT_TRUE(Press(program, button)) << button;
    }
    ASSERT_TRUE(RunToMenu(program, 4));
    // The flag is already stored as 0 while the program is still running, so the next start goes
    // straight to the menu.
    EXPECT_NE(program.Folder.Read("cfg.txt").find("KVO First Run 0"), std::string::npos);
  }
}

TEST(FrontEndRoad, ExitOnTheAgreementShowsTheCreditsThenEnds) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 1\nEditor Options 4\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunUntilShown(program, "next"));
  ASSERT_TRUE(Press(program, "next"));
  ASSERT_TRUE(program.Shows("agree"));
  ASSERT_TRUE(Press(program, "exit")) << "the agreement page leaves by exit";
  ASSERT_NE(program.Top, nullptr) << "the credits";
  program.Frames(2, 20);
  // The name logo stands alone above the credit lines, which start at -0.2.
  ScreenPicture shot;
  ASSERT_TRUE(shot.Capture(program.Folder.Path(), "credits.png"));
  // Counts a pixel only when all three channels exceed 200, which leaves a coloured or dim
  // background out.
  auto bright = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
  EXPECT_GT(shot.Count(-0.5f, -0.68f, 0.5f, -0.40f, bright), 2000) << "the logo";
  // Coordinates run from -1 to 1 with smaller y higher up. The strip from -0.34 to -0.22 lies
  // below the logo's box, which ends at -0.40, and above the lines at -0.2, so one bright pixel
  // there means that the two have moved together.
  EXPECT_EQ(shot.Count(-0.5f, -0.34f, 0.5f, -0.22f, bright), 0) << "nothing between the logo and the lines";
  program.Click(10, 10);
  program.Frames(3, 20);
  EXPECT_EQ(program.Top, nullptr);
}

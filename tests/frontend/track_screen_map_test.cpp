// The track screen's maps: the chosen venue's configurations as ribbons and
// the chosen one's length; Varkfield has no maps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "screens/entry_screen.h"
#include "screens/track_screen.h"
#include "test_support/program_driver.h"
#include "front_end_steps.h"

// Opens the track screen from the entry screen, picks two venues in turn, and compares the map
// lengths, asked for by configuration number, with the text on the screen.
TEST(TrackScreenMaps, TheChosenConfigurationsLengthComesFromItsMap) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nMap Name Gravenmoor\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunUntilShown(program, "Single player", 50));
  ASSERT_TRUE(program.ClickText("Single player"));
  program.Frames(2, 20);
  ASSERT_TRUE(RunUntilShown(program, "OK", 10));
  ASSERT_TRUE(program.ClickText("Gravenmoor"));
  program.Frames(2, 20);
  const float gp = TrackScreenMapLength(1);
  EXPECT_GT(gp, 200.0f) << "the GP Track's map";
  EXPECT_GT(TrackScreenMapLength(2), 0.0f);
  EXPECT_EQ(TrackScreenMapLength(3), 0.0f) << "the car park has no path and no map";
  // The expected text is built from the length just read, so the test needs no fixed track length:
  // 4321 m would have to show as "GP Track : 4.3 km".
  char shown[48];
  snprintf(shown, sizeof shown, "GP Track : %.1f km", gp * 0.001f);
  EXPECT_TRUE(ShowsText(shown)) << shown;

  ASSERT_TRUE(program.ClickText("Varkfield"));
  program.Frames(2, 20);
  // Configurations 1 and 2 had lengths above zero a moment ago, so zeros here mean the former
  // venue's maps are gone.
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(TrackScreenMapLength(c), 0.0f) << c;
  EXPECT_TRUE(ShowsText("Autocross : 0.0 km"));
}

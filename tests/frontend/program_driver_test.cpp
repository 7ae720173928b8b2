// The real program started in this process and driven frame by frame.
#include <gtest/gtest.h>
#include <SDL.h>

#include <filesystem>

#include "frame/globals.h"
#include "frame/screen.h"
#include "test_support/program_driver.h"

TEST(ProgramDriver, StartsRunsFramesOnTheTestClockAndTakesInput) {
  ProgramDriver program;
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  EXPECT_NE(program.Log().find("end of initialisation\n"), std::string::npos);
  const uint32_t before = GameTime;
  program.Frames(10, 40);
  EXPECT_NE(program.Top, nullptr);
  // Ten frames of 40 ms move the test clock by 400; the bound of 300 leaves room for a game clock
  // that lags a little.
  EXPECT_GE(GameTime - before, 300u) << "the game clock follows the test clock";
  program.Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  program.Text("a");
  program.Click(10, 10);
  program.Frames(3, 40);
  const std::string png = program.Folder.Path() + "/frame.png";
  ASSERT_TRUE(program.SaveBackBuffer(png));
  // A PNG file begins with an eight-byte signature, so a larger size shows that something was
  // written after it.
  EXPECT_GT(std::filesystem::file_size(png), 8u);
}

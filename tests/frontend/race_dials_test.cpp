// The instruments and the in-car panels in the real program: the on-screen
// dials over a race on Gravenmoor, the cockpit dashboard texture in the
// driver's view, and F9 to F12 through the window layer, each with pixel
// checks where the panel stands.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "frame/config_keys.h"
#include "frame/main_window.h"
#include "graphics/shared_textures.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/in_car_displays.h"
#include "race/race.h"
#include "race/session_commands.h"
#include "screens/car_panels.h"
#include "screens/dashboard.h"
#include "test_support/race_program.h"

namespace {

int Channel(uint32_t p, int shift) { return (int)((p >> shift) & 0xff); }
int Differs(uint32_t a, uint32_t b) {
  return std::abs(Channel(a, 16) - Channel(b, 16)) + std::abs(Channel(a, 8) - Channel(b, 8)) +
             std::abs(Channel(a, 0) - Channel(b, 0)) >
         24;
}

// The pixels of a screen rectangle (-1..1 units) that differ between pictures.
int Changed(const RaceProgram& race, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, float x0,
            float y0, float x1, float y1) {
  int n = 0;
  const int w = race.Width, h = race.Height;
  for (int y = (int)((y0 + 1) / 2 * h); y < (int)((y1 + 1) / 2 * h); ++y)
    for (int x = (int)((x0 + 1) / 2 * w); x < (int)((x1 + 1) / 2 * w); ++x)
      if (x >= 0 && y >= 0 && x < w && y < h && Differs(a[(size_t)y * w + x], b[(size_t)y * w + x])) ++n;
  return n;
}

// Pixels of a rectangle close to a colour.
int Near(const RaceProgram& race, uint32_t colour, float x0, float y0, float x1, float y1) {
  int n = 0;
  for (int y = (int)((y0 + 1) / 2 * race.Height); y < (int)((y1 + 1) / 2 * race.Height); ++y)
    for (int x = (int)((x0 + 1) / 2 * race.Width); x < (int)((x1 + 1) / 2 * race.Width); ++x)
      if (!Differs(race.Pixel(x, y), colour)) ++n;
  return n;
}

std::vector<uint32_t> Picture(RaceProgram& race, const char* name) {
  GamePaused = 1;
  race.Frames(3, 20);
  if (!race.Pixels()) return {};
  race.Save(name);
  return race.Shot;
}

void FunctionKey(RaceProgram& race, int n) {
  race.Program.Key(SDLK_F1 + n - 1, (SDL_Scancode)(SDL_SCANCODE_F1 + n - 1));
  race.Frames(2, 20);
}

TEST(RaceDials, TheDialsAndEveryPanelShowInARace) {
  RaceProgram race;
  if (!race.Start(2)) GTEST_SKIP() << race.Why;
  race.Frames(80, 20);
  ASSERT_NE(TheSession, nullptr);
  SetViewMode(0);
  Config::ShowNames = 0;
  Config::ClocksExternal = 0;
  InfoDisplay = 0;
  const std::vector<uint32_t> plain = Picture(race, "race_no_dials.png");
  ASSERT_FALSE(plain.empty());
  // The on-screen dials: the speedometer at the right, the rev counter at the left.
  Config::ClocksExternal = 1;
  const std::vector<uint32_t> dials = Picture(race, "race_dials.png");
  EXPECT_GT(Changed(race, plain, dials, 0.66f, 0.6f, 0.94f, 0.9f), 40) << "speedometer";
  EXPECT_GT(Changed(race, plain, dials, -0.94f, 0.6f, -0.66f, 0.9f), 40) << "rev counter";
  // "Show Names " 1 moves them toward the centre.
  Config::ShowNames = 1;
  const std::vector<uint32_t> moved = Picture(race, "race_dials_names.png");
  EXPECT_GT(Changed(race, dials, moved, 0.18f, 0.6f, 0.42f, 0.9f), 40);
  Config::ShowNames = 0;
  Config::ClocksExternal = 0;

  // F9: the tyre panels at the wheels' sides; F10 the bars in the same boxes.
  FunctionKey(race, 9);
  EXPECT_EQ(InfoDisplay, 1);
  const std::vector<uint32_t> tyres = Picture(race, "race_f9.png");
  EXPECT_GT(Changed(race, plain, tyres, 0.72f, 0.6f, 0.94f, 0.72f), 200) << "front right box";
  EXPECT_GT(Changed(race, plain, tyres, -0.94f, 0.8f, -0.72f, 0.94f), 200) << "rear left box";
  FunctionKey(race, 10);
  EXPECT_EQ(InfoDisplay, 2);
  const std::vector<uint32_t> bars = Picture(race, "race_f10.png");
  EXPECT_GT(Changed(race, tyres, bars, 0.72f, 0.6f, 0.94f, 0.72f), 20);
  // F11 and F12 offline: the panel at the right with the red note.
  for (int key : {11, 12}) {
    FunctionKey(race, key);
    EXPECT_EQ(InfoDisplay, key - 8);
    EXPECT_EQ(PanelItem, 0);
    const std::vector<uint32_t> panel = Picture(race, key == 11 ? "race_f11.png" : "race_f12.png");
    EXPECT_GT(Near(race, 0xFF000000u, 0.5f, 0.8f, 0.9f, 0.93f), 500) << key << ": the black panel";
    EXPECT_GT(Near(race, 0xFFF04040u, 0.4f, 0.3f, 0.95f, 0.95f), 5) << key << ": [multiplayer only]";
  }
  // Offline the arrows change nothing on the open panel.
  const StrategyRecord strategy = Config::StrategyValues;
  for (auto key : {std::pair<int, int>{SDLK_DOWN, SDL_SCANCODE_DOWN}, {SDLK_RIGHT, SDL_SCANCODE_RIGHT}}) {
    race.Program.Key(key.first, key.second);
    race.Frames(2, 20);
  }
  EXPECT_EQ(PanelItem, 0);
  EXPECT_EQ(Config::StrategyValues.FuelPit, strategy.FuelPit);
  // The same key again closes the panel.
  FunctionKey(race, 12);
  EXPECT_EQ(InfoDisplay, 0);
  // Shift+L: the suspension views of both axles over the picture.
  OverlayMode = 1;
  const std::vector<uint32_t> suspension = Picture(race, "race_suspension.png");
  EXPECT_GT(Changed(race, plain, suspension, 0.1f, -0.9f, 0.9f, -0.3f), 2000) << "front axle";
  EXPECT_GT(Changed(race, plain, suspension, 0.1f, 0.3f, 0.9f, 0.9f), 2000) << "rear axle";
  OverlayMode = 0;
  GamePaused = 0;
}

TEST(RaceDials, TheCockpitDashboardIsRenderedInTheDriversView) {
  RaceProgram race;
  if (!race.Start(2)) GTEST_SKIP() << race.Why;
  race.Frames(80, 20);
  ASSERT_NE(TheSession, nullptr);
  Car* car = TheSession->ViewedCar;
  ASSERT_NE(car, nullptr);
  ASSERT_GE(car->ClockType, 1);
  Config::ClocksInternal = 1;
  SetViewMode(3);
  race.Frames(5, 20);
  // Drawn each frame into the car's texture and put on its dashboard.
  Material* texture = SharedMaterials.Clocks[car->ClockType - 1];
  ASSERT_NE(texture, nullptr);
  DrawSessionDashboard(TheSession);
  EXPECT_EQ(DashboardMaterial, texture);
  race.Frames(1, 20);
  EXPECT_EQ(DashboardMaterial, nullptr) << "the car drawing took it";
  // Without the cockpit clocks nothing is drawn into it.
  Config::ClocksInternal = 2;
  DrawSessionDashboard(TheSession);
  EXPECT_EQ(DashboardMaterial, nullptr);
  Config::ClocksInternal = 1;
  Picture(race, "race_cockpit.png");
  GamePaused = 0;
  SetViewMode(0);
}

}  // namespace

// A race on Gravenmoor as the real program draws it through the off-screen
// OpenGL surface, one picture per view, with pixel checks of what each
// camera must show.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>

#include <cstdlib>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/backdrop_stack.h"
#include <cstdio>
#include "graphics/view.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/session_commands.h"
#include "test_support/race_program.h"
#include "test_support/sdl_input.h"
#include "world/scenery_objects.h"
#include "world/world.h"

namespace {

int Channel(uint32_t p, int shift) { return (int)((p >> shift) & 0xff); }
int Difference(uint32_t a, uint32_t b) {
  return std::abs(Channel(a, 16) - Channel(b, 16)) + std::abs(Channel(a, 8) - Channel(b, 8)) +
         std::abs(Channel(a, 0) - Channel(b, 0));
}

// Pixels of a box around (x, y) that differ between two pictures.
int ChangedAround(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w, int h, int x, int y,
                  int r) {
  int n = 0;
  for (int j = y - r; j <= y + r; ++j)
    for (int i = x - r; i <= x + r; ++i)
      if (i >= 0 && j >= 0 && i < w && j < h && Difference(a[(size_t)j * w + i], b[(size_t)j * w + i]) > 8) ++n;
  return n;
}

// A point of the car in car axes (metres), in 16.16 world units.
FixedVec PointOnCar(const Car& car, float x, float y, float z) {
  const float* m = car.Orientation.m;
  return FixedVec{WrapAdd(car.Position.x, FloatToFixed(m[0] * x + m[1] * y + m[2] * z)),
                  WrapAdd(car.Position.y, FloatToFixed(m[3] * x + m[4] * y + m[5] * z)),
                  WrapAdd(car.Position.z, FloatToFixed(m[6] * x + m[7] * y + m[8] * z))};
}

// The picture of the view with and without the viewed car (slot 0), the
// cars standing; the car's centre on the screen.
struct ViewPictures {
  std::vector<uint32_t> With, Without;
  int X = 0, Y = 0, Projected = 0;
};

ViewPictures TakeView(RaceProgram& race, int mode, const char* name, int hidden = 0, int stayPaused = 0) {
  ViewPictures p;
  SetViewMode(mode);
  GamePaused = stayPaused;
  race.Frames(10, 20);
  GamePaused = 1;  // the cars stand while the pictures are compared
  race.Frames(2, 20);
  if (!race.Pixels()) return p;
  race.Save(name);
  p.With = race.Shot;
  Car* viewed = TheSession->ViewedCar;
  const FixedVec centre = PointOnCar(*viewed, 0.0f, 0.0f, 0.5f);
  p.Projected = race.Project(centre.x, centre.y, centre.z, &p.X, &p.Y);
  RigidBody* kept = race.Record->Slots[hidden].Car;
  race.Record->Slots[hidden].Car = nullptr;
  race.Frames(1, 20);
  race.Record->Slots[hidden].Car = kept;
  if (race.Pixels()) p.Without = race.Shot;
  GamePaused = 0;
  return p;
}

int ChangedPixels(const ViewPictures& p, int w, int h, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (Difference(p.With[(size_t)y * w + x], p.Without[(size_t)y * w + x]) > 8) ++n;
  return n;
}

}  // namespace

TEST(RaceView, EachViewShowsTheViewedCarWhereItsCameraPutsIt) {
  RaceProgram race;
  if (!race.Start(12)) GTEST_SKIP() << race.Why;
  race.Frames(200, 20);  // the cars load (250 ms each), the grid settles and the loading picture goes
  ASSERT_NE(TheSession, nullptr);
  ASSERT_EQ(TheSession->ViewedCar, race.CarAt(0)) << "the first computer driver is viewed";
  const int w = race.Width ? race.Width : 1, h = race.Height;

  // View 0, the chase camera: the car in the middle of the picture, large.
  const ViewPictures chase = TakeView(race, 0, "race_view0.png");
  ASSERT_FALSE(chase.Without.empty());
  const int W = race.Width, H = race.Height;
  ASSERT_TRUE(chase.Projected);
  EXPECT_NEAR(chase.X, W / 2, W / 16);
  EXPECT_NEAR(chase.Y, H / 2, H / 8);
  EXPECT_GT(ChangedAround(chase.With, chase.Without, W, H, chase.X, chase.Y, 6), 150) << "the car is drawn there";
  const int chaseArea = ChangedPixels(chase, W, H, 0, 0, W, H);
  EXPECT_GT(chaseArea, W * H / 20);

  // View 1, the high camera 60 m up: the car small below, in the middle.
  const ViewPictures high = TakeView(race, 1, "race_view1.png");
  ASSERT_TRUE(high.Projected);
  EXPECT_NEAR(high.X, W / 2, W / 16);
  const int highArea = ChangedPixels(high, W, H, 0, 0, W, H);
  EXPECT_GT(highArea, 0);
  EXPECT_LT(highArea * 10, chaseArea) << "seen from far above the car is small";

  // View 2, the trackside camera: the view stands at the camera object of the
  // zone the car is in and the car shows where that camera looks.
  const ViewPictures side = TakeView(race, 2, "race_view2.png");
  ASSERT_FALSE(side.Without.empty());
  const int index = TheSession->CameraIndex;
  ASSERT_GE(index, 0) << "the grid lies in a camera's zone";
  ASSERT_LT(index, CurrentWorld->ObjectCount);
  ASSERT_EQ(CurrentWorld->Objects[index]->GetType(), 10);
  const auto* camera = static_cast<const CameraObject*>(CurrentWorld->Objects[index]);
  EXPECT_EQ(CurrentView->Position.x, camera->X);
  EXPECT_EQ(CurrentView->Position.y, camera->Y);
  ASSERT_TRUE(side.Projected);
  if (!camera->FixedDirection()) {
    EXPECT_NEAR(side.X, W / 2, W / 16) << "aimed at the car";
    EXPECT_NEAR(side.Y, H / 2, H / 8);
  }
  EXPECT_GT(ChangedAround(side.With, side.Without, W, H, side.X, side.Y, 6), 50) << "the car is drawn there";

  // View 3, the driver's eye: the car's own interior fills the bottom rows.
  const ViewPictures driver = TakeView(race, 3, "race_view3.png");
  // A tenth of the bottom rows at least: the road shows between the parts of an open car.
  EXPECT_GT(ChangedPixels(driver, W, H, 0, H * 7 / 8, W, H), W * H / 8 / 10) << "the cockpit at the bottom";
  EXPECT_EQ(ViewMode, 3);
  (void)w;
  (void)h;
}

// Pixels near the name tags' green within the box around (x, y).
int TagPixels(const std::vector<uint32_t>& shot, int w, int h, int x, int y, int r) {
  int n = 0;
  for (int j = y - r; j <= y + r; ++j)
    for (int i = x - 3 * r; i <= x + 3 * r; ++i)
      if (i >= 0 && j >= 0 && i < w && j < h) {
        const uint32_t p = shot[(size_t)j * w + i];
        if (std::abs(Channel(p, 16) - 0xa0) < 40 && Channel(p, 8) > 200 && Channel(p, 0) < 120) ++n;
      }
  return n;
}

// The game paused with the second car placed (x right, y ahead, metres)
// from the first, facing the same way; the second car, or null.
Car* PlaceSecondCar(RaceProgram& race, float x, float y) {
  Car* viewed = race.CarAt(0);
  Car* other = race.CarAt(1);
  if (!TheSession || !viewed || !other) return nullptr;
  GamePaused = 1;
  other->Position = PointOnCar(*viewed, x, y, 0.0f);
  other->Orientation = viewed->Orientation;
  return other;
}

// In the chase view the car ahead carries its green name tag; the viewed
// car carries none.
TEST(RaceView, TheCarAheadIsTaggedAndTheViewedCarIsNot) {
  RaceProgram race;
  if (!race.Start(2)) GTEST_SKIP() << race.Why;
  race.Frames(80, 20);
  Car* viewed = race.CarAt(0);
  Car* ahead = PlaceSecondCar(race, 4.0f, 15.0f);
  ASSERT_NE(ahead, nullptr);
  const int names = Config::ShowNames;
  Config::ShowNames = 1;
  SetViewMode(0);
  race.Frames(3, 20);
  ASSERT_TRUE(race.Pixels());
  race.Save("race_view0_tags.png");
  Config::ShowNames = names;
  GamePaused = 0;
  int ax = 0, ay = 0, vx = 0, vy = 0;
  const FixedVec over = PointOnCar(*ahead, 0.0f, 0.0f, 1.5f), own = PointOnCar(*viewed, 0.0f, 0.0f, 1.5f);
  ASSERT_TRUE(race.Project(over.x, over.y, over.z, &ax, &ay));
  ASSERT_TRUE(race.Project(own.x, own.y, own.z, &vx, &vy));
  EXPECT_GT(TagPixels(race.Shot, race.Width, race.Height, ax, ay, 20), 10) << "the tag over the car ahead";
  EXPECT_EQ(TagPixels(race.Shot, race.Width, race.Height, vx, vy, 20), 0) << "none over the viewed car";
}

// The virtual mirror of the driver's view shows the car behind on its own
// side: the picture is flipped as a mirror is.
TEST(RaceView, TheOnScreenMirrorShowsTheCarBehindOnItsSide) {
  RaceProgram race;
  if (!race.Start(2)) GTEST_SKIP() << race.Why;
  race.Frames(80, 20);
  // The second car 20 m behind and 3 m to the left, the cars standing.
  ASSERT_NE(PlaceSecondCar(race, -3.0f, -20.0f), nullptr);
  const int saved = Config::MirrorInternal;
  Config::MirrorInternal = 2;
  const ViewPictures p = TakeView(race, 3, "race_view3_mirror.png", 1, 1);
  Config::MirrorInternal = saved;
  ASSERT_FALSE(p.Without.empty());
  const int W = race.Width, H = race.Height;
  // The mirror: x -0.3..0.3, y -0.9166..-0.75 of the screen.
  const int x0 = W * 35 / 100, x1 = W * 65 / 100, y0 = (int)(H * 0.05f), y1 = (int)(H * 0.12f);
  const int left = ChangedPixels(p, W, H, x0, y0, W / 2, y1), rightSide = ChangedPixels(p, W, H, W / 2, y0, x1, y1);
  EXPECT_GT(left + rightSide, 50) << "the car behind is in the mirror";
  EXPECT_GT(left, rightSide * 4) << "behind-left shows in the left half";
  EXPECT_EQ(ChangedPixels(p, W, H, 0, H / 4, W, H), 0) << "the car behind is not seen ahead";
}

// Keys through the window into the screen that owns the session.
TEST(RaceView, KeysChangeTheViewAndTheViewedCar) {
  RaceProgram race;
  if (!race.Start(3)) GTEST_SKIP() << race.Why;
  race.Frames(60, 20);
  ASSERT_NE(TheSession, nullptr);
  SetViewMode(0);
  const struct {
    int Key, Scan, View, Slot;
  } keys[] = {{SDLK_v, SDL_SCANCODE_V, 1, 0}, {SDLK_v, SDL_SCANCODE_V, 2, 0}, {SDLK_TAB, SDL_SCANCODE_TAB, 2, 1},
              {SDLK_TAB, SDL_SCANCODE_TAB, 2, 2}, {SDLK_TAB, SDL_SCANCODE_TAB, 2, 0}, {SDLK_v, SDL_SCANCODE_V, 3, 0}};
  for (const auto& k : keys) {
    race.Program.Key(k.Key, k.Scan);
    race.Frames(2, 20);
    EXPECT_EQ(ViewMode, k.View) << k.Key;
    EXPECT_EQ(TheSession->ViewedCar, race.CarAt(k.Slot)) << k.Key;
  }
  // With Shift held: the previous car (the last from the first), the
  // previous view, the next horn.
  auto shifted = [&](int key, int scan) {
    PushKey(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    race.Program.Key(key, scan);
    PushKey(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    race.Frames(2, 20);
  };
  shifted(SDLK_TAB, SDL_SCANCODE_TAB);
  EXPECT_EQ(TheSession->ViewedCar, race.CarAt(2)) << "Shift+Tab from the first goes to the last";
  shifted(SDLK_v, SDL_SCANCODE_V);
  EXPECT_EQ(ViewMode, 2);
  const int horn = TheSession->Input.HornType;
  shifted(SDLK_h, SDL_SCANCODE_H);
  EXPECT_EQ(TheSession->Input.HornType, (horn + 1) % 5);
  char hornText[32];
  snprintf(hornText, sizeof hornText, "Horn type %d", (horn + 1) % 5);
  EXPECT_STREQ(TheSession->Notice1, hornText);
  race.Frames(250, 20);  // the notice's 4000 ms run out
  const float force = Config::FFStrength;
  race.Program.Key(SDLK_PERIOD, SDL_SCANCODE_PERIOD);
  race.Frames(2, 20);
  EXPECT_FLOAT_EQ(Config::FFStrength, std::fmin(200.0f, force + 5.0f));
  char expected[32];
  snprintf(expected, sizeof expected, "force %.0f%%", Config::FFStrength);
  EXPECT_STREQ(TheSession->Notice1, expected);
}

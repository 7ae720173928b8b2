// An autocross laid in the real program: a practice session on the generated
// venue, Shift+U, "Place objects", a cone, a start, a finish and two
// checkpoints under the mouse, saved; in a later session the layout is
// cleared and loaded again, and in the next the car is timed through its
// gates. Keys, text and clicks go through the window layer.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>
#include <string>

#include "front_end_steps.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "input/control_assignments.h"
#include "physics/car.h"
#include "platform/paths.h"
#include "race/game_session.h"
#include "race/race.h"
#include "screens/setup_screen.h"
#include "test_support/program_driver.h"
#include "test_support/replacement_leftovers.h"
#include "ui/message_lines.h"
#include "world/free_view.h"
#include "world/layout_files.h"
#include "world/layout_objects.h"
#include "world/layout_route.h"
#include "world/world.h"

namespace {

bool Racing(ProgramDriver&) { return TheSession != nullptr && TheSession->StepCount > 60; }
bool NotRacing(ProgramDriver&) { return TheSession == nullptr; }
bool Viewing(ProgramDriver&) { return TheFreeView != nullptr; }
bool NotViewing(ProgramDriver&) { return TheFreeView == nullptr; }

int Said(const char* text) {
  for (const MessageLine& line : ShownMessages)
    if (!strcmp(line.Text, text)) return 1;
  return 0;
}

void Tap(ProgramDriver& program, int key, int scan) {
  program.HoldKey(key, scan);
  program.Frames(2, 20);
  program.ReleaseKey(key, scan);
  program.Frames(2, 20);
}

void ShiftKey(ProgramDriver& program, int key, int scan) {
  program.HoldKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  program.Key(key, scan);
  program.ReleaseKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  program.Frames(3, 20);
}

int StartPractice(ProgramDriver& program) {
  return RunUntil(program, ShowsGo, 200) && Press(program, "GO") && RunUntil(program, Racing, 300);
}

int EndPractice(ProgramDriver& program) {
  ShiftKey(program, SDLK_x, SDL_SCANCODE_X);
  return RunUntil(program, NotRacing, 300);
}

// The car's heading as the layout records take it (0 faces +y).
float CarHeading(const Car& car) { return std::atan2(-car.Orientation.m[1], car.Orientation.m[4]); }

// The mouse row whose ground point lies about `ahead` metres in front of the car.
int RowAhead(const Car& car, float ahead) {
  const float h = CarHeading(car);
  for (int y = DisplayHeight - 1; y > 0; --y) {
    TheMouseEvent.X = DisplayWidth / 2, TheMouseEvent.Y = y;
    LayoutObject r{};
    if (!FreeView::PlaceAtCursor(TheFreeView, &r, 1)) continue;
    const float dx = (float)(r.X - (int16_t)(car.Position.x >> 12)) / 16.0f;
    const float dy = (float)(r.Y - (int16_t)(car.Position.y >> 12)) / 16.0f;
    if (-dx * std::sin(h) + dy * std::cos(h) >= ahead) return y;
  }
  return -1;
}

TEST(LayoutRoad, AnAutocrossIsLaidSavedLoadedLaterAndDrivenTimed) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nMap Name Gravenmoor\nConfig 1\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunUntil(program, AtMenu)) << program.Log();
  ASSERT_TRUE(Press(program, "Single player"));
  AssignKey(CONTROL_ACCELERATE, KEY_NAV_UP);
  ASSERT_TRUE(StartPractice(program)) << program.Log();
  Car* car = TheSession->LocalCar;
  ASSERT_NE(car, nullptr);

  // Session 1: the free view over the car, placing on.
  ShiftKey(program, SDLK_u, SDL_SCANCODE_U);
  ASSERT_TRUE(RunUntil(program, Viewing, 10));
  EXPECT_TRUE(ShowsText("V / TAB - change view"));
  ASSERT_TRUE(Press(program, "Place objects : no"));
  ASSERT_TRUE(ShowsText("[unnamed]"));
  ASSERT_TRUE(Press(program, "cones"));
  ASSERT_TRUE(Press(program, DuplicatorName(CurrentWorld->Duplicators[0])));
  TheFreeView->PlacementHeading = CarHeading(*car);
  const int coneRow = RowAhead(*car, 26.0f);
  ASSERT_GT(coneRow, 0);
  program.MoveMouse(DisplayWidth / 2 + 60, coneRow);
  Tap(program, SDLK_o, SDL_SCANCODE_O);
  program.Frames(40, 20);  // the block runs half a second on
  EXPECT_EQ(CurrentWorld->AddedObjectCount, 1);

  // The start behind the finish, the checkpoints after it.
  struct Gate {
    int key, scan;
    float ahead;
  } gates[] = {{SDLK_s, SDL_SCANCODE_S, 4.0f}, {SDLK_f, SDL_SCANCODE_F, 8.0f}, {SDLK_1, SDL_SCANCODE_1, 14.0f},
               {SDLK_2, SDL_SCANCODE_2, 20.0f}};
  for (const Gate& g : gates) {
    const int row = RowAhead(*car, g.ahead);
    ASSERT_GT(row, 0) << g.ahead;
    program.MoveMouse(DisplayWidth / 2, row);
    program.Frames(1, 20);
    Tap(program, g.key, g.scan);
  }
  program.Frames(40, 20);
  EXPECT_EQ(CurrentWorld->AddedObjectCount, 5);
  EXPECT_TRUE(Said("Autocross : 2 checkpoints"));
  EXPECT_EQ(LayoutStatus, 3);
  EXPECT_TRUE(ShowsText("objects : 5"));
  program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/layout_editor.png");

  // Saved under a name: the file appears, no temporary file beside it.
  ASSERT_TRUE(Press(program, "Save changes"));
  TypeIntoEntry(program, "GV1_autocross");
  EXPECT_EQ(LayoutStatus, 1);
  const std::string saved = program.Folder.Read("data/layout/GV1_autocross.lyt");
  EXPECT_EQ(saved.size(), 12u + 8 * 5);
  EXPECT_FALSE(ReplacementLeftBehind(NativePath("data\\layout\\GV1_autocross.lyt")));
  Tap(program, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(RunUntil(program, NotViewing, 10)) << "saved: nothing to ask";
  ASSERT_TRUE(EndPractice(program));

  // Session 2: cleared, then loaded from the file chooser.
  ASSERT_TRUE(StartPractice(program));
  ShiftKey(program, SDLK_u, SDL_SCANCODE_U);
  ASSERT_TRUE(RunUntil(program, Viewing, 10));
  ASSERT_TRUE(Press(program, "Clear all"));
  Tap(program, SDLK_RETURN, SDL_SCANCODE_RETURN);
  program.Frames(40, 20);
  EXPECT_EQ(CountLayoutRecords(), 0);
  EXPECT_TRUE(ShowsText("[empty]"));
  ASSERT_TRUE(Press(program, "Load layout"));
  ASSERT_TRUE(ShowsText("Load Layout"));
  ASSERT_TRUE(PressChoice(program, "GV1_autocross"));
  program.Frames(40, 20);
  EXPECT_EQ(CountLayoutRecords(), 5);
  EXPECT_EQ(LayoutStatus, 1) << "the newest layout is the default";
  Tap(program, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(RunUntil(program, NotViewing, 10));
  ASSERT_TRUE(EndPractice(program));

  // Session 3: the route times the car through the gates.
  ClearMessages();
  ASSERT_TRUE(StartPractice(program));
  EXPECT_EQ(LayoutRoute.PointCount, 3);
  EXPECT_TRUE(Said("Autocross : 2 checkpoints"));
  car = TheSession->LocalCar;
  ASSERT_NE(car, nullptr);
  if (!car->CarEngine.Running) Tap(program, SDLK_i, SDL_SCANCODE_I);
  const int before = car->TimingState;
  program.HoldKey(SDLK_UP, SDL_SCANCODE_UP);
  // From the grid the route's next gate is the first checkpoint: the car is
  // timed through checkpoints 1 and 2 on the straight.
  const FixedVec start = car->Position;
  for (int i = 0; i < 600 && car->TimingState < before + 2; ++i) program.Frames(1, 20);
  program.ReleaseKey(SDLK_UP, SDL_SCANCODE_UP);
  EXPECT_EQ(car->TimingState, before + 2) << "checkpoints 1 and 2 crossed in turn";
  const float driven = std::hypot((car->Position.x - start.x) / 65536.0f, (car->Position.y - start.y) / 65536.0f);
  EXPECT_GT(driven, 10.0f);
  EXPECT_LT(driven, 40.0f) << "timed at the gates, not at the track's own lines";
  EndPractice(program);
}

}  // namespace

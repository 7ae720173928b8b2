// The free view and the layout editor's keys over a practice session on the
// generated venue, through the screen's input and frame functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "graphics/view.h"
#include "net/game_blocks.h"
#include "race/game_keys.h"
#include "race/game_session.h"
#include "race/race_length.h"
#include "remote/tessel_link.h"
#include "test_support/last_message.h"
#include "test_support/venue_session.h"
#include "ui/message_lines.h"
#include "world/free_view.h"
#include "world/layout_files.h"
#include "world/layout_objects.h"
#include "world/world.h"

namespace {

// Runs the free view inside a live session and checks the globals it leaves behind. SetUp opens
// the view with Shift+U through the session's key handler. Tests then reach it in two ways: Key()
// hands one press to the current screen's input function, while KeyDown and ArrowHeld hold keys
// down across frames. Edits from the O and M keys arrive as blocks, so their effect is read only
// after more frames have run. Key state, options and layout status are global, so TearDown resets
// them for the next test.
class FreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Venue.reset(new VenueSession("KM7", 1));
    ASSERT_TRUE(Venue->Ready());
    Venue->Frames(60);
    DisplayWidth = 800, DisplayHeight = 600;
    Config::EditorFOV = 60.0f;  // the setting's default
    ShiftHeld = 1;
    // The handler takes the key code by address, hence the local variable. ShiftHeld is raised
    // only around this call, so that later keys are seen unshifted.
    int u = 'U';
    GameKeyHandler(TheSession, INPUT_KEY, &u);  // the session screen's keys
    ShiftHeld = 0;
    ASSERT_NE(TheFreeView, nullptr);
    Screen* top = TheSession ? TheSession->Parent : nullptr;
    ASSERT_TRUE(top && top->Child == &TheFreeView->Head);
  }
  void TearDown() override {
    if (TheFreeView) {
      Screen::Close(&TheFreeView->Head);
      // These frames let the closing run while the session still exists, since the session is
      // destroyed only further down.
      Venue->Frames(2);
    }
    // A failed ASSERT leaves its test early, possibly with a key still down. Clearing here keeps
    // that key out of the next test.
    std::memset(KeyDown, 0, sizeof KeyDown);
    std::memset(ArrowHeld, 0, sizeof ArrowHeld);
    CtrlHeld = ShiftHeld = 0;
    FreeViewOptions = 0;
    LayoutStatus = 0;
    Venue.reset();
    EXPECT_EQ(TheFreeView, nullptr);
  }
  // Delivers a single press without running a frame, and does nothing if no screen takes input.
  // Keys that are polled while held need KeyDown or Tap instead.
  static void Key(int code) {
    Screen* s = CurrentScreen;
    if (s && s->Input) s->Input(s, INPUT_KEY, &code);
  }
  // Holds the key for a frame, then lets go for one.
  void Tap(int code) {
    KeyDown[code] = 1;
    Venue->Frames(1);
    KeyDown[code] = 0;
    // The frame with the key up separates two taps of the same key, which would otherwise look
    // like one long hold.
    Venue->Frames(1);
  }
  std::unique_ptr<VenueSession> Venue;
};

TEST_F(FreeViewTest, HeightsPitchesFieldOfViewAndRollKeepTheirBounds) {
  EXPECT_TRUE(TheSession->FreeViewActive);
  EXPECT_EQ(FreeViewMode, 0);
  EXPECT_EQ(CurrentView->Pitch, 2185);
  CtrlHeld = 1;
  ArrowHeld[3] = 1;  // Ctrl+Up
  // The hold lasts longer than the travel needs, so the check sees the bound itself and not a
  // height on the way to it.
  Venue->Frames(100);
  EXPECT_FLOAT_EQ(FreeViewHeight, 2.6f);
  ArrowHeld[3] = 0, ArrowHeld[2] = 1;
  Venue->Frames(400);
  EXPECT_FLOAT_EQ(FreeViewHeight, 0.4f);
  ArrowHeld[2] = 0;
  CtrlHeld = 0;
  Key('V');
  EXPECT_EQ(FreeViewMode, 1);
  EXPECT_FLOAT_EQ(FreeViewHeight, 30.0f);
  EXPECT_EQ(CurrentView->Pitch, 15474);
  Key(9);
  EXPECT_EQ(FreeViewMode, 0);
  // The low view's 0.4 comes back, so each mode keeps its own height and the 30 of the high view
  // does not overwrite it.
  EXPECT_FLOAT_EQ(FreeViewHeight, 0.4f);

  // Here each key only has to stay within 12 to 120. The two holds after the loop pin down which
  // end 7 and 4 reach.
  for (int key : {'7', '4', '6', '5'}) {
    KeyDown[key] = 1;
    Venue->Frames(1500);
    KeyDown[key] = 0;
    EXPECT_GE(Config::EditorFOV, 12.0f) << (char)key;
    EXPECT_LE(Config::EditorFOV, 120.0f) << (char)key;
  }
  KeyDown['7'] = 1;
  Venue->Frames(1500);
  KeyDown['7'] = 0;
  EXPECT_FLOAT_EQ(Config::EditorFOV, 120.0f);
  KeyDown['4'] = 1;
  Venue->Frames(1500);
  KeyDown['4'] = 0;
  EXPECT_FLOAT_EQ(Config::EditorFOV, 12.0f);

  CtrlHeld = 1;
  ArrowHeld[1] = 1;  // Ctrl+Left
  Venue->Frames(300);
  EXPECT_FLOAT_EQ(TheFreeView->Roll, 3.14159265f / 2);
  // ArrowHeld[1] is still down from above, so this is both arrows at once and not a switch to the
  // other one.
  ArrowHeld[0] = 1;  // both: back to 0, and no further
  Venue->Frames(300);
  // Compared exactly, because the roll must land on 0 and not swing around it by a frame's step.
  EXPECT_EQ(TheFreeView->Roll, 0.0f);
  CtrlHeld = 0;
  std::memset(ArrowHeld, 0, sizeof ArrowHeld);

  // Nothing in the layout has changed in this test, so Esc closes the view at once, without the
  // question the next test meets.
  Key(27);
  Venue->Frames(2);
  EXPECT_EQ(TheFreeView, nullptr);
  EXPECT_EQ(FreeViewMode, 2);
  EXPECT_FALSE(TheSession->FreeViewActive);
}

TEST_F(FreeViewTest, EditorKeysLayAnAutocrossAndLeavingAsks) {
  ASSERT_TRUE(TheFreeView->EditAllowed);
  FreeViewOptions |= FreePlaceObjects;
  TheMouseEvent.X = 400, TheMouseEvent.Y = 450;
  ClearMessages();
  Tap('O');
  EXPECT_STREQ(LastMessageText(), "No object type is selected");
  // A cone under the cursor.
  for (int i = 0; i < CurrentWorld->DuplicatorCount; ++i)
    if (LayoutCategoryOf(CurrentWorld->Duplicators[i]) == 1) TheFreeView->SelectedType = i;
  // The loop keeps the last duplicator of category 1, and this stops the test if it selected
  // nothing.
  ASSERT_GE(TheFreeView->SelectedType, 0);
  Tap('O');
  Venue->Frames(60);  // the block runs
  EXPECT_EQ(CurrentWorld->AddedObjectCount, 1);
  // Status 3 marks a changed layout. It is what makes Esc ask at the end of this test.
  EXPECT_EQ(LayoutStatus, 3);

  // Start, finish, two checkpoints, each a little further on.
  const int keys[] = {'S', 'F', '1', '2'};
  for (int i = 0; i < 4; ++i) {
    // Rows 420, 380, 340 and 300 climb the screen, so each gate lands beyond the last and does not
    // intersect it.
    TheMouseEvent.Y = 420 - 40 * i;
    TheFreeView->PlacementWidth = i == 1 ? 5.0f : 7.0f;
    Tap(keys[i]);
  }
  ClearMessages();
  Venue->Frames(60);
  // The cone placed earlier plus the four route objects.
  EXPECT_EQ(CurrentWorld->AddedObjectCount, 5);
  EXPECT_EQ(HostRaceLength, 1) << "a finish line sets one lap";
  Tap('S');
  EXPECT_STREQ(LastMessageText(), "A start position has already been created");
  CheckLayoutRoute(1);
  EXPECT_STREQ(LastMessageText(), "Autocross : 2 checkpoints");
  // Half of 5 is 2.5 and half of 7 is 3.5. Both are ties and go to the even neighbour, 2 and 4,
  // then are shifted to 16.16 fixed point. Point 0 is the finish line.
  EXPECT_EQ(LayoutRoute.Points[0].HalfWidth, 2 << 16) << "5 m: half width 2";
  EXPECT_EQ(LayoutRoute.Points[1].HalfWidth, 4 << 16) << "7 m: half width 4";

  // Width keys stop at their bounds.
  KeyDown['E'] = 1;
  Venue->Frames(1000);
  KeyDown['E'] = 0;
  EXPECT_FLOAT_EQ(TheFreeView->PlacementWidth, 30.0f);
  KeyDown['W'] = 1;
  Venue->Frames(1000);
  KeyDown['W'] = 0;
  EXPECT_FLOAT_EQ(TheFreeView->PlacementWidth, 2.0f);

  // Circles: the 97th is refused.
  Key(32);
  ShiftHeld = 1;
  for (int i = 0; i < 4; ++i) Key(32);
  ShiftHeld = 0;
  EXPECT_EQ(TheFreeView->Category, 4);
  // Raising the count alone makes the list look full without placing 96 circles. It works because
  // the refusal depends on the count.
  LayoutCircleCount = MaxLayoutCircles;
  Tap('O');
  EXPECT_STREQ(LastMessageText(), "Can't add more circles");
  // The counted entries were not placed, so the count goes back before anything walks the list.
  LayoutCircleCount = 0;

  Key(27);
  Venue->Frames(2);
  ASSERT_NE(TheFreeView, nullptr) << "changes are not saved: it asks";
  // The question is a child screen of the free view, so closing the head below ends both without
  // an answer.
  EXPECT_NE(TheFreeView->Head.Child, nullptr);
  Screen::Close(&TheFreeView->Head);
  Venue->Frames(2);
}

TEST_F(FreeViewTest, TheRemoteLinksCameraRequestIsTaken) {
  const FixedVec at = CurrentView->Position;
  uint8_t record[32] = {};
  // Positions are in 1/65536 m, so the request moves the camera 5 m in x, 3 m back in y and 20 m
  // up.
  const int32_t x = at.x + 5 * 65536, y = at.y - 3 * 65536, z = at.z + 20 * 65536;
  std::memcpy(record + 4, &x, 4), std::memcpy(record + 8, &y, 4), std::memcpy(record + 12, &z, 4);
  // A full turn is 65536, and the roll is read as signed: 0xF000 is -4096, a sixteenth of a turn
  // the other way, or -pi/8.
  const uint16_t heading = 12000, pitch = 4000, roll = 0xF000, flags = 8 | 16;
  std::memcpy(record + 16, &heading, 2), std::memcpy(record + 18, &pitch, 2), std::memcpy(record + 20, &roll, 2);
  const float fov = 150.0f;
  std::memcpy(record + 24, &fov, 4);
  std::memcpy(record + 30, &flags, 2);
  std::memcpy(Link.Camera, record, 32);
  // Raised only once the record is complete. The frame that takes the request sets it back to 0.
  Link.CameraRequest = 1;
  Venue->Frames(1);
  EXPECT_EQ(Link.CameraRequest, 0);
  EXPECT_EQ(FreeViewMode, 1) << "the flags ask for the high view";
  EXPECT_EQ(CurrentView->Heading, 12000);
  // The record's pitch wins over the 15474 that switching to the high view with V gives.
  EXPECT_EQ(CurrentView->Pitch, 4000);
  EXPECT_FLOAT_EQ(Config::EditorFOV, 120.0f) << "held within its bounds";
  EXPECT_NEAR(TheFreeView->Roll, -3.14159265f / 8, 1e-4);
  EXPECT_EQ(CurrentView->Position.x, x);
  EXPECT_EQ(CurrentView->Position.y, y);
  // The tolerance leaves room for the ground under the new position to lie a little higher or
  // lower.
  EXPECT_NEAR(FreeViewHeight, 22.6f, 0.6f) << "its height above the ground kept";
}

TEST_F(FreeViewTest, RouteCheckersKeepTheirIndexWhenMovedAndTheEntryKeepsItsBounds) {
  FreeViewOptions |= FreePlaceObjects;
  TheMouseEvent.X = 400;
  ShiftHeld = 1;
  for (int i = 0; i < 4; ++i) Key(32);  // to "marshall"
  ShiftHeld = 0;
  ASSERT_EQ(TheFreeView->Category, 4);
  TheFreeView->SelectedType = 1;  // route checkers
  // The narrowest width keeps the circles small enough to stand about 2.5 m apart.
  TheFreeView->PlacementWidth = 2.0f;
  const int rows[] = {590, 420, 330};  // about 4, 6.5 and 10 m ahead
  for (int row : rows) {
    TheMouseEvent.Y = row;
    Tap('O');
    Venue->Frames(60);  // the block runs: the next one counts this one
  }
  ASSERT_EQ(CountRouteCheckers(), 3);
  // A circle has no direction, so its record holds the route index in Heading.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(LayoutCircles[i].Record.Heading, i);

  // M moves checker 1 and keeps its index.
  TheFreeView->SelectedObject = 1;
  TheMouseEvent.Y = 270;
  Tap('M');
  Venue->Frames(60);
  ASSERT_EQ(LayoutCircleCount, 3);
  // Moving removes the circle and adds it again at the end of the list. Slot 1 becomes slot 2, the
  // index stays 1, and the selection has to follow to the new slot.
  EXPECT_EQ(LayoutCircles[2].Record.Heading, 1);
  EXPECT_EQ(TheFreeView->SelectedObject, 2);

  ClearMessages();
  // With three checkers the last index is 2. "x" must be refused and not read as 0, which would be
  // a valid entry.
  for (const char* text : {"-1", "3", "x"}) {
    EXPECT_FALSE(ApplyRouteIndexEntry(TheFreeView, text)) << text;
    EXPECT_STREQ(LastMessageText(), "Index must be between 0 and 2");
  }
  EXPECT_TRUE(ApplyRouteIndexEntry(TheFreeView, "0"));
  Venue->Frames(60);
  int indexes[3] = {};
  for (int i = 0; i < 3; ++i) indexes[i] = LayoutCircles[i].Record.Heading;
  EXPECT_EQ(indexes[2], 0) << "the re-added checker takes index 0";
  // Before the entry the slots hold 0, 2 and 1. Taking out 1 leaves 0 and 1, and inserting at 0
  // pushes them to 1 and 2.
  EXPECT_EQ(indexes[0] + indexes[1], 3) << "the others follow: 1 and 2";
  Screen::Close(&TheFreeView->Head);
  Venue->Frames(2);
}

}  // namespace

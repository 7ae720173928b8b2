/*
 * Exercises how a parent and a child screen share input, frames and closing. Input goes to the
 * current screen, while frames start at the parent, which runs its child from within its own
 * frame. A closed screen answers its next frame with null, and that is how the parent learns to
 * drop it. The screens share global state such as ExitState and CurrentScreen, so the fixture
 * resets it around each test.
 */
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "platform/audio_device.h"
#include "sound/sound_system.h"

static int Frames = 0;
// Returns null once the screen is closed; otherwise it runs the child first and then lets
// CheckBlocked act on the screen itself. That order lets a parent drop its child and close within
// one frame.
static Screen* KeepFrame(Screen* s) {
  ++Frames;
  if (!s->Alive) return nullptr;
  Screen::RunChild(s);
  if (Screen::CheckBlocked(s)) return s;
  return s;
}

class ScreenTest : public ::testing::Test {
 protected:
  Screen parent{}, child{}, other{};
  void SetUp() override {
    Frames = 0;
    ExitState = 0;
    NoRenderFlag = 0;
    Screen::Init(&parent, nullptr, KeepFrame, DefaultScreenInput, nullptr, 0);
    Screen::Init(&child, &parent, KeepFrame, DefaultScreenInput, nullptr, 0);
    SetCurrentScreen(&parent);
  }
  void TearDown() override {
    ExitState = 0;
    // The screens are members of the fixture, so the global pointer must not outlive them.
    CurrentScreen = nullptr;
  }
};

TEST_F(ScreenTest, SetChildIgnoresNull) {
  EXPECT_EQ(Screen::SetChild(&parent, &child), &child);
  EXPECT_EQ(Screen::SetChild(&parent, nullptr), nullptr);
  EXPECT_EQ(parent.Child, &child);
}

TEST_F(ScreenTest, ClosedChildGivesInputBackAtOnceAndIsForgottenNextFrame) {
  Screen::SetChild(&parent, &child);
  SetCurrentScreen(&child);
  int esc = 27;
  child.Input(&child, INPUT_KEY, &esc);
  EXPECT_EQ(CurrentScreen, &parent);
  EXPECT_EQ(child.Alive, 0);
  EXPECT_EQ(parent.Frame(&parent), &parent);
  EXPECT_EQ(parent.Child, nullptr);
  EXPECT_EQ(Frames, 2);  // the parent's frame and the child's last one
}

TEST_F(ScreenTest, ExitUnwindsChildrenFirst) {
  Screen::SetChild(&parent, &child);
  SetCurrentScreen(&child);
  ExitState = 1;
  EXPECT_EQ(Screen::CheckBlocked(&parent), 1);  // the child closes first
  EXPECT_EQ(parent.Alive, 1);
  // The child closes during this frame but still returns itself, so the parent keeps it and stays
  // blocked. Only the next frame gets null from the child and frees the parent to close.
  EXPECT_EQ(parent.Frame(&parent), &parent);  // child closes itself
  EXPECT_EQ(child.Alive, 0);
  EXPECT_EQ(parent.Frame(&parent), &parent);  // child forgotten, parent closes
  EXPECT_EQ(parent.Alive, 0);
  EXPECT_EQ(parent.Frame(&parent), nullptr);
}

TEST_F(ScreenTest, DefaultInputKeys) {
  struct Case {
    int Code;
    int Shift;
    int Closes;
    int SoundToggles;
  } cases[] = {{13, 0, 1, 0}, {27, 0, 1, 0}, {'Q', 0, 1, 0}, {'X', 0, 1, 0},
               {'N', 0, 0, 0}, {'N', 1, 0, 1}, {'A', 0, 0, 0}};
  AudioUseTestBackend(1);
  for (const Case& c : cases) {
    // A closing key leaves Alive at 0, so each case needs a freshly opened screen.
    Screen::Init(&other, &parent, KeepFrame, DefaultScreenInput, nullptr, 0);
    ShiftHeld = c.Shift;
    // A toggle lasts into the following cases, so the mode is compared with its value just before
    // the key and not with a fixed one.
    int sound = SoundMode;
    int code = c.Code;
    other.Input(&other, INPUT_KEY, &code);
    EXPECT_EQ(other.Alive == 0, c.Closes != 0) << c.Code;
    EXPECT_EQ(SoundMode != sound, c.SoundToggles != 0) << c.Code;
  }
  ShiftHeld = 0;
  ShutdownSound();
  AudioUseTestBackend(0);
}

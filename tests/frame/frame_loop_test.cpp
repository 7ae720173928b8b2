/*
 * Drives the frame clock and the screen loop without real time or a real display. A fake clock
 * replaces the platform one, and its sleep moves the time forward, so frame lengths and pacing are
 * exact. The loop tests call FramePass until it returns null or QuitFlag is set, and check how a
 * finished screen or a termination signal leads there. The code under test keeps its state in
 * globals, so the fixture sets them before each test and resets several afterwards. A last test
 * covers the choice of pixel packers.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/frame_clock.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "frame/config_keys.h"
#include "frame/win_main.h"
#include "graphics/d3d_device.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "screens/intro_screen.h"
#include "test_support/temp_folder.h"

static uint32_t FakeNow = 0;
static std::vector<uint32_t> Sleeps;
static uint32_t Now() { return FakeNow; }
// Sleeping also advances FakeNow, so a pacing sleep counts towards the length of the frame that
// asked for it.
static void FakeSleep(uint32_t ms) {
  Sleeps.push_back(ms);
  FakeNow += ms;
}

class FrameLoopTest : public ::testing::Test {
 protected:
  // FakeNow and the test clock must be in place before StartFrameClock, or the first frame would
  // be measured from some other time.
  void SetUp() override {
    DisplayWidth = 640;
    DisplayHeight = 480;
    FakeNow = 100000;
    Sleeps.clear();
    SetTestClock(Now, FakeSleep);
    FillClockCorrectionPeriods();
    StartFrameClock();
    TimeSpeedFactor = 1.0f;
    ClockCorrection = 0;
    TimeStopped = 0;
    GameState = 2;
    MenuPacingFlag = 0;
    DedicatedMode = 0;
    Config::GameLimitFPS = 0;
    Config::MinSleep = 1;
    Config::MinFrameTime = 10;
  }
  // These globals outlive the fixture; a QuitFlag left set would stop the loop of a later test
  // before its first pass.
  void TearDown() override {
    ClearTestClock();
    DisplayWidth = DisplayHeight = 0;
    GameState = 1;
    QuitFlag = 0;
    ExitState = 0;
    DedicatedMode = 0;
  }
  // One frame whose real length is ms before the pacing sleep.
  void Frame(uint32_t ms) {
    FakeNow += ms;
    AdvanceFrameClock();
  }
};

TEST_F(FrameLoopTest, SlowSpeedKeepsTheFraction) {
  TimeSpeedFactor = 0.5f;
  Config::MinSleep = 0;  // no pacing, frames of exactly 3 ms
  std::vector<int> steps;
  for (int i = 0; i < 6; ++i) {
    Frame(3);
    steps.push_back(FrameStep);
  }
  // Each frame is worth 1.5 ms. The fraction carries over, so the running total goes 2, 3, 5, 6,
  // 8, 9 and ends at exactly half of the 18 real milliseconds.
  EXPECT_EQ(steps, (std::vector<int>{2, 1, 2, 1, 2, 1}));
  TimeSpeedFactor = 1.0f;
  Frame(3);
  EXPECT_EQ(FrameStep, 3);
}

TEST_F(FrameLoopTest, ClockCorrectionAddsAndRemovesAMillisecondPerPeriod) {
  Config::MinSleep = 0;
  for (int c : {10, -10}) {
    ClockCorrection = c;
    // Both runs start at the same point on the clock. The single frame before the loop takes up
    // the jump in time, so only the 500 frames of 10 ms are counted.
    FakeNow = 1000000 - 1;  // q changes on the next frame
    Frame(1);
    uint32_t start = GameTime;
    int extra = 0;
    for (int i = 0; i < 500; ++i) {
      uint32_t before = GameTime;
      Frame(10);
      extra += (int)(GameTime - before) - 10;
    }
    EXPECT_EQ(extra, c) << "over 5 s with correction " << c;
    (void)start;
  }
  // The step never goes below zero.
  ClockCorrection = -50;
  TimeStopped = 0;
  // A speed of 0 scales the step to 0, leaving nothing to absorb the negative correction.
  TimeSpeedFactor = 0.0f;
  Frame(100);
  EXPECT_GE(FrameStep, 0);
}

TEST_F(FrameLoopTest, LongFrameResetsOnlyFastReplaySpeeds) {
  Config::MinSleep = 0;
  TimeSpeedFactor = 2.0f;
  Frame(2001);
  EXPECT_EQ(TimeSpeedFactor, 1.0f);
  // The step is 2001 and not 4002, so the reset already applies to the long frame itself.
  EXPECT_EQ(FrameStep, 2001);
  TimeSpeedFactor = 1.5f;
  Frame(2001);
  EXPECT_EQ(TimeSpeedFactor, 1.5f);
}

TEST_F(FrameLoopTest, PacingInRaceAndMenus) {
  // Racing without the frame limit: only the minimum sleep.
  Frame(2);
  EXPECT_EQ(Sleeps.back(), 1u);
  // With the limit, up to the minimum frame time.
  Config::GameLimitFPS = 1;
  // The frame took 4 ms of the minimum 10, so it sleeps 6, and FrameElapsed includes that sleep.
  Frame(4);
  EXPECT_EQ(Sleeps.back(), 6u);
  EXPECT_EQ(FrameElapsed, 10);
  // In the menus frames take at least 25 ms.
  GameState = 1;
  Frame(5);
  EXPECT_EQ(Sleeps.back(), 20u);
  EXPECT_EQ(FrameElapsed, 25);
  TimeStopped = 1;
  // Stopped time holds the game step at 0 although 30 ms of real time pass.
  Frame(30);
  EXPECT_EQ(FrameStep, 0);
}

static int FramesLeft = 0;
static Screen TestScreen;
// With FramesLeft at 3 it returns the screen twice and null on the third call, which gives the
// three passes expected below.
static Screen* CountingFrame(Screen* s) { return --FramesLeft > 0 ? s : nullptr; }

TEST_F(FrameLoopTest, NullScreenEndsTheLoopAndShutdownLogsInOrder) {
  TempProgramFolder folder;
  folder.Write("data/spr/temp_spr.spr", "r");
  folder.Write("data/mpr/temp_mpr.mpr", "r");
  DedicatedMode = 3;  // no window: screens run, nothing is drawn
  FramesLeft = 3;
  Screen::Init(&TestScreen, nullptr, CountingFrame, DefaultScreenInput, nullptr, 1);
  EXPECT_EQ(TestScreen.RawKeys, 0);  // no raw keys on a host without window
  Screen* top = &TestScreen;
  int passes = 0;
  while (!QuitFlag && top) {
    top = FramePass(top);
    ++passes;
    EXPECT_EQ(NoRenderFlag, 1);
  }
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(QuitFlag, 1);
  ShutdownProgram();
  // The whole log is compared, so the order counts as well as the steps: controls and config are
  // saved after graphics are shut down.
  EXPECT_EQ(folder.Read("deb.log"),
            "shutting down\nfree objects\nfree languages\nfree controllers\nclear light map\nclose sound\n"
            "free humans\nfree font\nfree helmet\nfree host list\nkill graphics\nsave controls\nsave config\n"
            "free mouse\nEXIT\n");
  // The file held "r" before, so an empty result shows that shutdown cleared or removed it.
  EXPECT_EQ(folder.Read("data/spr/temp_spr.spr"), "");
  EXPECT_EQ(folder.Read("data/mpr/temp_mpr.mpr"), "");
}

TEST_F(FrameLoopTest, TermSignalClosesTheScreensAndEndsTheLoop) {
  // Screens only run while frames can be begun: a device that draws nothing.
  GpuBackendChoice = GPU_BACKEND_RECORDING;
  ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
  ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
  RegisterMessageHandlers();
  InstallExitSignals();
  Screen* top = IntroScreen::Create(nullptr);
  ASSERT_NE(top, nullptr);
  top = FramePass(top);
  ASSERT_EQ(top, CurrentScreen);
  // raise returns only after the handler has run, so the request is already pending at the next
  // FramePass. The screens close during the passes that follow, not inside the handler.
  raise(SIGTERM);
  int passes = 0;
  // The pass limit turns a close that never happens into a failed check instead of an endless
  // loop.
  while (!QuitFlag && top && passes < 10) {
    top = FramePass(top);
    ++passes;
  }
  EXPECT_EQ(top, nullptr);
  EXPECT_EQ(ExitState, 1);
  EXPECT_EQ(CurrentScreen, nullptr);
  EXPECT_LE(passes, 3);
  ReleaseD3D();
}

TEST_F(FrameLoopTest, HostWithoutWindowStillEndsAfterTheSignal) {
  DedicatedMode = 3;
  RegisterMessageHandlers();
  InstallExitSignals();
  Screen* top = IntroScreen::Create(nullptr);
  // Here the signal comes before the first pass and there is no device, so the exit has to work
  // without any frame being drawn.
  raise(SIGTERM);
  int passes = 0;
  while (!QuitFlag && top && passes < 1000) {
    top = FramePass(top);
    ++passes;
  }
  EXPECT_EQ(QuitFlag, 1);
  EXPECT_EQ(ExitState, 1);
  EXPECT_LT(passes, 1000);
  // QuitFlag can end the loop while a screen is still open, so top may not be null. CurrentScreen
  // is cleared too, or it could point at freed memory.
  free(top);
  CurrentScreen = nullptr;
}

#include "frame/pixel_format.h"
#include "ui/colours.h"

TEST(PixelFormat, PackersFollowTheBackBufferFormat) {
  struct Case {
    uint32_t Format;
    int Bits;
    ColourPacker Packer;
    const char* Name;
  } cases[] = {{20, 24, PackPixel888, "888"}, {21, 32, PackPixel888, "A888"}, {22, 32, PackPixel888, "X888"},
               {23, 16, PackPixel565, "565"}, {24, 16, PackPixel555, "X555"}, {25, 16, PackPixel555, "A555"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(SelectPixelFormatCallbacks(c.Format), c.Name);
    EXPECT_EQ(BackBufferBitsPerPixel, c.Bits);
    EXPECT_EQ(PackSurfacePixel, c.Packer);
    EXPECT_EQ(PackVertexColour, (ColourPacker)PackArgb);
  }
  // An unknown format changes only the returned name. The globals keep what the last table row,
  // format 25, selected: 16 bits and the 555 packer.
  EXPECT_STREQ(SelectPixelFormatCallbacks(99), "unknown");
  EXPECT_EQ(BackBufferBitsPerPixel, 16);  // unchanged
  EXPECT_EQ(PackSurfacePixel, PackPixel555);
}

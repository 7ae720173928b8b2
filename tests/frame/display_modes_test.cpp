/*
 * Tests the switching between full screen and window, the start and stop of the graphics and the
 * frame calls without a real device. The fixture replaces the table DisplayCalls with recorders
 * that append a line of text to Calls, so a test can compare both which calls were made and their
 * order. The recorders also play the device: they change D3DState and return what CreateResult,
 * Ready and the client size variables say. The display globals are shared, so SetUp gives them
 * fixed values and the replaced adapter and calls are put back afterwards.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "test_support/last_message.h"
#include "frame/debug_log.h"
#include "graphics/shared_textures.h"
#include "test_support/temp_folder.h"
#include "window_fixture.h"

// Every outside call of the switching sequences, as text.
static std::vector<std::string> Calls;
static int CreateResult = 0;
static bool Ready = true;
static int ClientW = 0, ClientH = 0;

// Formats may use fewer than four numbers; snprintf ignores surplus arguments.
static void Log(const char* format, int a = 0, int b = 0, int c = 0, int d = 0) {
  char line[96];
  snprintf(line, sizeof line, format, a, b, c, d);
  Calls.push_back(line);
}
static int RecCreate(void*, int lockable, int mode) {
  Log("create %d %d", lockable, mode);
  // Success moves the state to 2, which the switching functions take as a device they can change.
  // On failure the state is left alone.
  if (CreateResult == 0) D3DState = 2;
  return CreateResult;
}
static void RecRelease() {
  Log("release");
  D3DState = 0;
}
static void RecChange(int w, int h, int mode, int windowed) { Log("change %d %d %d %d", w, h, mode, windowed); }
static bool RecReady() {
  Log("ready");
  return Ready;
}
static void RecBegin() { Log("begin"); }
static void RecEnd() { Log("end"); }
static GpuResult RecPresent(const void*, const void*, void*) {
  Log("present");
  return 0;
}
// Reads the globals at the moment of the call, so the recorded line shows that the new mode and
// size were set before the window style was applied.
static void RecStyle() { Log(StartWindowed ? "style window %dx%d" : "style full %dx%d", DisplayWidth, DisplayHeight); }
static void RecPreload() { Log("preload"); }
static void RecClientSize(int* w, int* h) {
  *w = ClientW;
  *h = ClientH;
}

// The tests pick modes by index: 2 is 1024 x 768 and 3 the same size with refresh 60. There are
// six entries, so 5 is the last valid index and -1, 6 and 99 are refused. Reordering the rows
// changes the expected results.
static DisplayModeRecord TestModes[] = {
    {640, 480, 23, 0x20, 80, 0, 0, 1, 0},   {1024, 768, 22, 0x20, 77, 0, 0, 0, 0},
    {1024, 768, 23, 0x20, 80, 0, 0, 1, 0},  {1024, 768, 23, 0x20, 80, 0, 0, 1, 60},
    {1600, 1200, 22, 0x20, 77, 0, 0, 0, 85}, {3072, 768, 22, 0x20, 77, 0, 1, 0, 60},
};

class DisplayTest : public WindowTest {
 protected:
  AdapterRecord savedAdapter{};
  int savedCount = 0, savedState = 0;
  void SetUp() override {
    WindowTest::SetUp();
    savedAdapter = AdapterTable[0];
    savedCount = AdapterCount;
    savedState = D3DState;
    AdapterRecord a{};
    a.canRenderWindowed = 1;
    a.modeCount = (int)(sizeof TestModes / sizeof TestModes[0]);
    a.modes = TestModes;
    AdapterTable[0] = a;
    AdapterCount = 1;
    CurrentAdapterIndex = 0;
    D3DState = 2;
    DeviceChanging = 0;
    WindowedFlag = 0;
    DesktopWidth = 1280;
    DesktopHeight = 1024;
    Config::DriverFOV = 90.0f;
    Config::WideFOV = 120.0f;
    SpecialTexturesClearRequest = 0;
    Calls.clear();
    CreateResult = 0;
    Ready = true;
    ClientW = ClientH = 0;
    // Filled by position, so the order must be that of the members of DisplayCalls.
    DisplayCalls = {RecCreate, RecRelease, RecChange, RecReady,  RecBegin,
                    RecEnd,    RecPresent, RecStyle,  RecPreload, RecClientSize};
  }
  void TearDown() override {
    // The real calls are back before the base class tears down its part.
    DisplayCalls = RealDisplayCalls;
    AdapterTable[0] = savedAdapter;
    AdapterCount = savedCount;
    D3DState = savedState;
    DeviceChanging = 0;
    WindowTest::TearDown();
  }
};

using Seq = std::vector<std::string>;

TEST_F(DisplayTest, SwitchingSequences) {
  // Width and Height are the size before the action, Width2 and Height2 the size expected after
  // it. DeviceState 2 means a usable device; with 0 or 1, or while Changing is set, no call may be
  // made and the size stays. In a recorded change the numbers are width, height, mode and
  // windowed, with mode -1 for a window. Leaving 1600 x 1200 on the smaller desktop gives 1280 -
  // 128 = 1152 by 1024 - 96 = 928.
  struct {
    const char* Name;
    int Windowed, DeviceState, Changing, Width, Height, ClientW, ClientH;
    int Action;  // 0 full screen mode 2, 1 window, 2 resize, 3 full screen mode 99
    Seq Expected;
    int Width2, Height2;
  } cases[] = {
      {"full screen from a window", 1, 2, 0, 800, 600, 0, 0, 0,
       {"style full 1024x768", "change 1024 768 2 0", "preload"}, 1024, 768},
      {"full screen before the device", 1, 1, 0, 800, 600, 0, 0, 0, {}, 800, 600},
      {"full screen during a change", 1, 2, 1, 800, 600, 0, 0, 0, {}, 800, 600},
      {"unknown mode", 1, 2, 0, 800, 600, 0, 0, 3, {}, 800, 600},
      {"window from 1600 x 1200 on a 1280 x 1024 desktop", 0, 2, 0, 1600, 1200, 1152, 928, 1,
       {"style window 1152x928", "change 1152 928 -1 1", "preload"}, 1152, 928},
      {"window before the device", 0, 1, 0, 1600, 1200, 0, 0, 1, {}, 1600, 1200},
      {"window resized", 1, 2, 0, 800, 600, 1000, 700, 2, {"change 1000 700 -1 1", "preload"}, 1000, 700},
      {"window minimised", 1, 2, 0, 800, 600, 0, 0, 2, {}, 800, 600},
      {"full screen restored", 0, 2, 0, 1024, 768, 1024, 768, 2, {"style full 1024x768"}, 1024, 768},
      {"full screen minimised", 0, 2, 0, 1024, 768, 0, 0, 2, {}, 1024, 768},
      {"resize caused by a change", 1, 2, 1, 800, 600, 1000, 700, 2, {}, 800, 600},
      {"resize without a device", 1, 0, 0, 800, 600, 1000, 700, 2, {}, 800, 600},
  };
  for (auto& c : cases) {
    Calls.clear();
    StartWindowed = c.Windowed;
    WindowedFlag = c.Windowed;
    D3DState = c.DeviceState;
    DeviceChanging = (uint8_t)c.Changing;
    DisplayWidth = c.Width;
    DisplayHeight = c.Height;
    ClientW = c.ClientW;
    ClientH = c.ClientH;
    ChosenModeIndex = 1;
    if (c.Action == 0) {
      // The result is 1 even in the cases where the device is not there yet or is being changed
      // and no call follows.
      EXPECT_EQ(SetFullScreenMode(2), 1);
    }
    if (c.Action == 1) {
      EXPECT_EQ(SetWindowedMode(), 1);
    }
    // The new size comes from RecClientSize, that is from ClientW and ClientH. A size of 0 x 0
    // stands for a minimised window and must not reach the device.
    if (c.Action == 2) Send(WM_SIZE, 0);
    if (c.Action == 3) SetFullScreenMode(99);
    EXPECT_EQ(Calls, c.Expected) << c.Name;
    EXPECT_EQ(DisplayWidth, c.Width2) << c.Name;
    EXPECT_EQ(DisplayHeight, c.Height2) << c.Name;
    // A finished switch has cleared its own mark, and a mark that was set beforehand is left for
    // whoever set it.
    EXPECT_EQ(DeviceChanging, c.Changing) << c.Name;
  }
}

TEST_F(DisplayTest, FullScreenModeIsRemembered) {
  StartWindowed = 1;
  Config::ScreenInfo = {0, 0, 0, 0};
  // Besides switching, this stores the mode in ScreenInfo, from where the configuration can save
  // it, and asks for the special textures to be cleared.
  SetFullScreenMode(3);
  EXPECT_EQ(ChosenModeIndex, 3);
  EXPECT_EQ(StartWindowed, 0);
  EXPECT_EQ(Config::ScreenInfo.Is16Bit, 1);
  EXPECT_EQ(Config::ScreenInfo.Refresh, 60);
  EXPECT_EQ(Config::ScreenInfo.Width, 1024);
  EXPECT_EQ(Config::ScreenInfo.Height, 768);
  EXPECT_EQ(SpecialTexturesClearRequest, 1);
  // A stale index changes nothing.
  SetFullScreenMode(-1);
  SetFullScreenMode(6);
  EXPECT_EQ(ChosenModeIndex, 3);
}

TEST_F(DisplayTest, WindowRefusedByTheAdapter) {
  struct {
    int Ordinal, CanRender;
    const char* Message;
  } cases[] = {{1, 1, "Can't go to window - not using the primary adapter"},
               {0, 0, "This adapter can't render in windowed mode"}};
  for (auto& c : cases) {
    Calls.clear();
    StartWindowed = 0;
    AdapterTable[0].adapterOrdinal = c.Ordinal;
    AdapterTable[0].canRenderWindowed = (uint8_t)c.CanRender;
    // The two results have opposite senses: 1 from CheckWindowedMode means the window is refused,
    // while SetWindowedMode answers 0 for a refusal. A refusal must leave StartWindowed alone and
    // make no call.
    EXPECT_EQ(CheckWindowedMode(), 1);
    EXPECT_EQ(SetWindowedMode(), 0);
    EXPECT_EQ(StartWindowed, 0);
    EXPECT_TRUE(Calls.empty());
    EXPECT_STREQ(LastMessageText(), c.Message);
  }
}

TEST_F(DisplayTest, TripleScreenAndFieldOfView) {
  struct {
    int W, H, Triple;
    float Fov;
  } cases[] = {{3072, 768, 1, 120}, {3000, 1000, 1, 120}, {2999, 1000, 0, 90}, {1280, 1024, 0, 90}, {0, 0, 0, 90}};
  for (auto& c : cases) {
    DisplayWidth = c.W;
    DisplayHeight = c.H;
    UpdateFieldOfView();
    EXPECT_EQ(TripleScreenFlag, c.Triple) << c.W << "x" << c.H;
    EXPECT_NEAR(FovFactor, 2 * std::tan(c.Fov * M_PI / 360), 1e-5) << c.W << "x" << c.H;
  }
  // A window dragged three times as wide as high turns the wide view on.
  StartWindowed = WindowedFlag = 1;
  ClientW = 3000;
  ClientH = 900;
  Send(WM_SIZE, 0);
  EXPECT_EQ(TripleScreenFlag, 1);
  EXPECT_NEAR(FovFactor, 2 * std::tan(M_PI / 3), 1e-5);
}

TEST_F(DisplayTest, StartAndStop) {
  // Gives the test its own folder for deb.log, which is read at the end.
  TempProgramFolder folder;
  StartWindowed = 1;
  ChosenModeIndex = 4;
  D3DState = 1;
  EXPECT_EQ(StartGraphics(), 1);
  // The window gets its style before the device is created.
  EXPECT_EQ(Calls, (Seq{"style window 640x480", "create 0 4"}));
  EXPECT_EQ(WindowedFlag, 1);
  EXPECT_EQ(DeviceChanging, 0);
  Calls.clear();
  KillGraphics();
  EXPECT_EQ(Calls, Seq{"release"});
  EXPECT_EQ(DeviceChanging, 0);

  // A device that cannot be made: the log says so and the change stays marked.
  Calls.clear();
  // Makes RecCreate report failure for the second start.
  CreateResult = -1;
  ResetDebugLog();
  EXPECT_EQ(StartGraphics(), 0);
  EXPECT_EQ(DeviceChanging, 1);
  EXPECT_NE(folder.Read("deb.log").find("Could not initialise KVOE"), std::string::npos);
}

TEST_F(DisplayTest, FrameBracket) {
  Ready = false;
  // Here 1 means that no frame was begun, so begin is missing from the recorded calls; 0 means
  // that drawing may go on and EndRenderFrame must follow.
  EXPECT_EQ(TryBeginFrame(), 1);
  EXPECT_EQ(TryBeginFrame(), 1);
  Ready = true;
  EXPECT_EQ(TryBeginFrame(), 0);
  EndRenderFrame();
  EXPECT_EQ(ShowFrame(), 1);
  EXPECT_EQ(Calls, (Seq{"ready", "ready", "ready", "begin", "end", "present"}));
}

TEST_F(DisplayTest, ModeRequests) {
  ChosenModeIndex = 2;
  // A negative index and, in full screen, the mode already in use are both ignored, so nothing is
  // pending.
  RequestDisplayMode(-1);
  RequestDisplayMode(2);
  EXPECT_EQ(PendingModeIndex, -1);
  RequestDisplayMode(4);
  EXPECT_EQ(PendingModeIndex, 4);
  PendingModeIndex = -1;
  // From a window even the chosen mode is a real change, so the same index 2 is now accepted.
  StartWindowed = 1;
  RequestDisplayMode(2);
  EXPECT_EQ(PendingModeIndex, 2);
}

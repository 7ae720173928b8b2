// The controls screen drawn through the OpenGL path (headless EGL) with a
// virtual wheel at known positions: the axis bars of the "Axes / FF" page
// and the steering indicator and pedal bars of a buttons page, read back
// and saved as PNG pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/backdrop_stack.h"
#include "graphics/d3d_device.h"
#include "graphics/device_text_batch.h"
#include "graphics/font_texture_upload.h"
#include "graphics/screenshot.h"
#include "input/control_assignments.h"
#include "input/controllers.h"
#include "input/control_settings.h"
#include "platform/files.h"
#include "platform/gpu_backend.h"
#include "screens/controls_screen.h"
#include "test_support/screen_picture.h"
#include "test_support/temp_folder.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/font_textures.h"
#include "ui/interface_colours.h"
#include "ui/message_lines.h"
#include "ui/ui_elements.h"

namespace {

const int Width = 800, Height = 600;

class ControlsPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int started = StartTextDevice(Width, Height, 1);
    if (started < 0) GTEST_SKIP() << "no headless OpenGL 3.3 context";
    ASSERT_EQ(started, 1);
    DefaultControlSettings();
    DisplayWidth = Width;
    DisplayHeight = Height;
    Config::ControlType = 1;
    started_ = 1;
  }
  void TearDown() override {
    if (!started_) return;
    if (screen_) {
      ((ControlsScreen*)screen_)->FirstStart = 1;
      Screen::Close(screen_);
      screen_->Frame(screen_);
    }
    ClearControllerState();
    SetCurrentScreen(nullptr);
    StopTextDevice();
  }
  // The table of one wheel whose axes read `values` (-1000..1000), its
  // calibration learnt over the full range: what the controller layer holds
  // for a virtual wheel at those positions (its own tests drive that path).
  void Wheel(const int* values, int count) {
    ClearControllerState();
    ControllerCount = 1;
    snprintf(Controllers[0].Name, sizeof Controllers[0].Name, "Picture Wheel");
    Controllers[0].Type = 2;
    for (int a = 0; a < count; ++a) {
      Controllers[0].AxisPresent[a] = 1;
      AxisRecords[a] = {(int16_t)a, (int16_t)values[a], -1000, 1000};
    }
    AxisRecordCount = count;
    ButtonByteCount = 32;
  }
  void Draw(const char* name, ScreenPicture* out) {
    ResetElements();
    screen_->Frame(screen_);
    BeginFrame();
    ClearScreen(0xFF203040, 1, 1);
    DrawInterface();
    EndFrame();
    ASSERT_EQ(out->Capture(folder_.Path(), name), 1);
  }

  TempProgramFolder folder_;
  Screen* screen_ = nullptr;
  int started_ = 0;
};

TEST_F(ControlsPictureTest, TheAxisBarsSplitAtTheirValues) {
  const int values[4] = {-1000, -500, 250, 900};
  Wheel(values, 4);
  screen_ = ControlsScreen::Create(nullptr, 0);
  ((ControlsScreen*)screen_)->Page = CONTROLS_PAGE_AXES;
  ScreenPicture p;
  Draw("controls_axes.png", &p);
  // The axis rows follow "Available Axes", "Mouse X" and "Mouse Y".
  for (int a = 0; a < 4; ++a) {
    SCOPED_TRACE(a);
    ASSERT_EQ(AxisRecords[a].Value, values[a]);
    const float y = -0.1f + 0.05f * (float)(a + 3) + 0.025f, split = AxisBarSplit(values[a]);
    if (split > 0.81f) {
      EXPECT_EQ(p.At(split - 0.01f, y), kAxisBarFilled & 0xFFFFFFu);
    }
    EXPECT_EQ(p.At(split + 0.01f, y), kAxisBarRest & 0xFFFFFFu);
    EXPECT_EQ(p.At(0.79f, y), 0x203040u);  // nothing left of the bar
  }
}

TEST_F(ControlsPictureTest, TheArcAndPedalBarsShowTheWheel) {
  // Separate pedals: throttle on axis 1 and brake on axis 2 (inverted), the
  // clutch on axis 4 at its rest, the handbrake a button.
  const int values[5] = {500, -1000, 1000, 0, 1000};
  Wheel(values, 5);
  ThrottleBrakeMode = PEDALS_SEPARATE;
  AxisBindings[AXIS_STEER] = {0, 0};
  AxisBindings[AXIS_THROTTLE] = {1, 1};
  AxisBindings[AXIS_BRAKE] = {2, 1};
  AxisBindings[AXIS_CLUTCH] = {3, 0};
  ClutchKind = KIND_AXIS;
  HandbrakeKind = KIND_BUTTON;
  ControlBindings[CONTROL_HANDBRAKE].Key = -1;
  // The values the controls read from those axes.
  ControlValues.Throttle = 1.0f - AxisUnit(1);
  ControlValues.Brake = 1.0f - AxisUnit(2);
  ControlValues.Clutch = AxisUnit(3);
  ControlValues.Steer = AxisCentred(0);
  ASSERT_NEAR(ControlValues.Throttle, 1.0f, 1e-3f);
  ASSERT_NEAR(ControlValues.Brake, 0.0f, 1e-3f);
  ASSERT_NEAR(ControlValues.Clutch, 0.5f, 1e-3f);
  ASSERT_NEAR(ControlValues.Steer, 0.5f, 1e-3f);
  ASSERT_EQ(TopBackdropMode(), 0);
  Config::ClockText = Colour4{255, 255, 0, 0};
  Config::ClockNeedle = Colour4{255, 0, 0, 0};
  screen_ = ControlsScreen::Create(nullptr, 0);
  ScreenPicture p;
  Draw("controls_buttons.png", &p);
  // Throttle full (light green with its outline), clutch half (light blue), brake and handbrake empty.
  const float ground = 0.8f;
  EXPECT_EQ(p.At(0.985f, ground - 0.1f), 0xA0FFA0u);
  EXPECT_EQ(p.At(0.985f, ground - 0.19f + 0.002f), 0xFFFFFFu);
  EXPECT_EQ(p.At(0.925f, ground - 0.05f), 0xA0A0FFu);
  EXPECT_EQ(p.At(0.925f, ground - 0.15f), 0x203040u);
  EXPECT_EQ(p.At(0.955f, ground - 0.05f), 0x203040u);
  EXPECT_EQ(p.At(0.895f, ground - 0.05f), 0x203040u);
  // The arc crosses the centre line at the top of its circle in the clock
  // colour; the needle of a half turn to the right stands to the right.
  const float scale = 0.7853982f, centre = 2.5f - (1.0f - scale), top = centre - 1.71f;
  EXPECT_EQ(p.At(-0.01f, top), 0xFFFF00u);
  int red = 0, redRight = 0;
  for (int px = 0; px < Width; ++px)
    for (int py = (int)((top - 0.03f + 1) * Height / 2); py < (int)((top + 0.03f + 1) * Height / 2); ++py) {
      const unsigned char* c = p.Rgb + (py * Width + px) * 3;
      if (c[0] > 200 && c[1] < 50 && c[2] < 50) {
        ++red;
        redRight += px > Width / 2;
      }
    }
  EXPECT_GT(red, 5);
  EXPECT_EQ(redRight, red);
}

}  // namespace

// The cockpit dashboards of the five kinds rendered through the OpenGL path
// (headless EGL) into their dial textures at one car state (4,000 rpm, third
// gear, 120 km/h, pit limiter and handbrake on), each texture then drawn over
// the whole screen, saved as PNG and checked where its lights and needle stand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "frame/config_keys.h"
#include "frame/config_shared_values.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/shared_textures.h"
#include "physics/car.h"
#include "screens/dashboard.h"
#include "screens/player_profile.h"
#include "test_support/screen_picture.h"
#include "test_support/temp_folder.h"

namespace {

const int Width = 512, Height = 512;

class DashboardPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    doubled_ = DoubleColourMode;
    DoubleColourMode = 0;  // the dial textures at their own brightness
    const int started = StartTextDevice(Width, Height, 1);
    if (started < 0) GTEST_SKIP() << "no headless OpenGL 3.3 context";
    ASSERT_EQ(started, 1);
    ASSERT_EQ(SetUpSharedTextures(), 1);
    started_ = 1;
    ASSERT_TRUE(car_.LoadDefinition("PD GTI", 0, 0, 0, nullptr, 0, nullptr, 0, "", 1, "", 0));
    car_.FuelCapacity = 50.0f;
    car_.Fuel = 25.0f;
    car_.Gear = car_.TargetGear = 4;  // third gear
    car_.CarEngine.Speed = 4000.0f / 9.55414f;
    car_.CarEngine.RevLimit = 430.0f;  // 4,000 rpm lies above the upper shift-light speed
    car_.SpeedoSpeed = 120.0f / 3.6f;
    car_.TopSpeedEstimate = 60.0f;
    car_.PitLimiter = 1;
    car_.Handbrake = 1.0f;
    car_.HasTractionControl = 0;
    PlayerProfile::Current.Options[OPT_SPEED_DISPLAY] = 1;
    // The configuration's default colours.
    Config::ClockText = Colour4{200, 200, 200, 255};
    Config::ClockNeedle = Colour4{200, 32, 32, 255};
    Config::CAWDash = Colour4{64, 96, 128, 255};
    Config::CAQDash = Colour4{200, 32, 32, 255};
    Config::HMDDash = Colour4{48, 48, 255, 255};
    Config::DigitalSpeedo = 0;
    SetupDashboard();
  }
  void TearDown() override {
    if (started_) StopTextDevice();
    DoubleColourMode = doubled_;
  }
  // The kind's texture over the whole screen.
  void Draw(int kind, const char* name, ScreenPicture* out) {
    car_.ClockType = kind;
    Material* m = DrawCockpitDashboard(&car_, &car_, 60.0f);
    ASSERT_NE(m, nullptr);
    BeginFrame();
    ClearScreen(0xFF000000u, 1, 1);
    SetScreenMaterial(m);
    const int a = AddScreenVertex(-1, -1, 0, 0, 0xFFFFFFFFu), b = AddScreenVertex(1, -1, 1, 0, 0xFFFFFFFFu);
    const int c = AddScreenVertex(1, 1, 1, 1, 0xFFFFFFFFu), d = AddScreenVertex(-1, 1, 0, 1, 0xFFFFFFFFu);
    AddBatchTriangle(a, b, c);
    AddBatchTriangle(a, c, d);
    FlushScreenBatch();
    EndFrame();
    ASSERT_EQ(out->Capture(folder_.Path(), name), 1);
    // Render targets may come back upside down: the texture's top is found
    // by the kind's handbrake light, which stands in its upper half.
    flipped_ = 0;
  }
  // Pixels near a colour around a dashboard point (either way up).
  int Lit(const ScreenPicture& p, float x, float y, uint32_t colour) {
    const float r = 0.03f;
    const int up = p.CountNear(x - r, y - r, x + r, y + r, colour, 40);
    const int down = p.CountNear(x - r, -y - r, x + r, -y + r, colour, 40);
    return up > down ? up : down;
  }
  TempProgramFolder folder_;
  Car car_;
  int started_ = 0, doubled_ = 1, flipped_ = 0;
};

TEST_F(DashboardPictures, EachKindLightsItsLampsAndShowsItsFigures) {
  const uint32_t unlit = 0x202020u;
  {
    SCOPED_TRACE("kind 1");
    ScreenPicture p;
    Draw(1, "dashboard_kind1.png", &p);
    EXPECT_GT(Lit(p, -0.52f, -0.66f, 0x1EC81Eu), 4) << "pit limiter green";
    EXPECT_GT(Lit(p, -0.42f, -0.66f, 0x961E1Eu), 4) << "handbrake red";
    EXPECT_GT(Lit(p, -0.62f, -0.66f, unlit), 4) << "shift light unlit";
    // The rev counter's needle at 4 of its thousands.
    int range[3];
    car_.CarEngine.GetRevGaugeRange(range);
    const float a = -2.0923008f + 4.0f / (float)range[0] * -4.0840704f;
    const float nx = -0.52f + 0.6f * 0.34f * std::cos(a), ny = -0.5f - 0.6f * 0.34f * std::sin(a);
    EXPECT_GT(Lit(p, nx, ny, 0xC82020u), 2) << "needle";
  }
  {
    SCOPED_TRACE("kind 2");
    ScreenPicture p;
    Draw(2, "dashboard_kind2.png", &p);
    EXPECT_GT(p.CountNear(-1, -1, 1, 1, 0xFFFFFFu, 8), Width * Height / 4) << "white face";
    EXPECT_GT(Lit(p, -0.52f, -0.66f, 0x1EC81Eu), 4);
    EXPECT_GT(Lit(p, -0.42f, -0.66f, 0xB41E1Eu), 4);
    EXPECT_GT(Lit(p, -0.62f, -0.66f, 0x000000u), 4) << "unlit black";
  }
  {
    SCOPED_TRACE("kind 3");
    ScreenPicture p;
    Draw(3, "dashboard_kind3.png", &p);
    const Colour4& face = Config::CAWDash;
    EXPECT_GT(p.CountNear(-1, -1, 1, 1, (uint32_t)face.R << 16 | face.G << 8 | face.B, 8), Width * Height / 8);
    EXPECT_GT(Lit(p, 0.0f, -0.62f, 0x1EC81Eu), 4);
    EXPECT_GT(Lit(p, 0.1f, -0.62f, 0xB41E1Eu), 4);
  }
  for (int kind : {4, 5}) {
    SCOPED_TRACE(kind);
    ScreenPicture p;
    Draw(kind, kind == 4 ? "dashboard_kind4.png" : "dashboard_kind5.png", &p);
    // Shift level 3: green, yellow and orange lit on both sides, red not.
    for (int side : {-1, 1}) {
      EXPECT_GT(Lit(p, 0.25f * side, -0.8f, 0x1EB41Eu), 4);
      EXPECT_GT(Lit(p, 0.4f * side, -0.8f, 0xA0A01Eu), 4);
      EXPECT_GT(Lit(p, 0.55f * side, -0.8f, 0xE6781Eu), 4);
      EXPECT_GT(Lit(p, 0.7f * side, -0.8f, unlit), 4);
    }
    EXPECT_GT(Lit(p, -0.85f, -0.3f, 0x1EC81Eu), 4) << "pit limiter";
    EXPECT_GT(Lit(p, -0.85f, -0.175f, 0xB41E1Eu), 4) << "handbrake";
    EXPECT_GT(Lit(p, 0.85f, -0.3f, unlit), 4) << "traction control off";
    // The speed digits in the kind's text colour.
    const Colour4& text = kind == 4 ? Config::CAQDash : Config::HMDDash;
    const uint32_t rgb = (uint32_t)text.R << 16 | text.G << 8 | text.B;
    const int up = p.CountNear(0.2f, -0.9f, 0.7f, -0.6f, rgb, 40), down = p.CountNear(0.2f, 0.6f, 0.7f, 0.9f, rgb, 40);
    EXPECT_GT(up > down ? up : down, 30) << "digits";
  }
}

}  // namespace

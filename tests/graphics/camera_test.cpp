// The camera filters, the free camera's keys and mouse, and picking ground
// points back from their pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "graphics/camera_filters.h"
#include "graphics/free_camera.h"
#include "graphics/view.h"
#include "graphics/view_fixture.h"

namespace {

// Checks the camera code against values worked out by hand, with positions and directions in fixed
// point where 65536 is one metre or one unit, and angles where 65536 is a full turn. The tests set
// the global MainView, the mode and the input state, call one camera function and read MainView
// back. Direction points from the scene back to the eye, so moving ahead goes against it. Heading
// and pitch take effect through SetViewDirectionFromAngles, and the picking tests call
// UpdateViewMatrix after it.
const int32_t M = 65536;

class CameraTest : public CameraDeviceTest {
 protected:
  // The camera works on globals that outlive a test, so every test starts from the same mode,
  // zoom, keys and view, 3 m above the ground.
  void SetUp() override {
    CameraDeviceTest::SetUp();
    Config::EditorFOV = 60.0f;
    Config::EditorSoft = 0.5f;
    Config::ScreenOptions = 0;
    Config::EditorOptions = 0;
    FreeCameraMode = 0;
    FreeCameraZoom = M;
    FreeCameraDragHeight = 0;
    ShiftHeld = CtrlHeld = 0;
    memset(KeyDown, 0, sizeof KeyDown);
    memset(ArrowHeld, 0, sizeof ArrowHeld);
    TheMouseEvent = MouseEvent{};
    MainView.Init(Metres(0, 0, 3), FixedVec{0, -M, 0}, M, 10 * M, Metres(0, 0, 1));
    MainView.Heading = 0;
    MainView.Pitch = 0;
  }
  void TearDown() override {
    memset(ArrowHeld, 0, sizeof ArrowHeld);
    memset(KeyDown, 0, sizeof KeyDown);
    ShiftHeld = CtrlHeld = 0;
    FreeCameraMode = 0;
    RecordingDeviceTest::TearDown();
  }
};

TEST_F(CameraTest, DirectionFromAngles) {
  // A quarter turn is 16384 and 8192 is 45 degrees, whose sine and cosine times 65536 give 46341.
  // The mask turns -16384 into 49152, the same heading within 0 to 65535.
  struct Case {
    int32_t heading, pitch;
    FixedVec direction;
  } cases[] = {
      {0, 0, {0, M, 0}},
      {16384, 0, {-M, 0, 0}},
      {-16384 & 0xFFFF, 0, {M, 0, 0}},
      {0, 8192, {0, 46341, 46341}},
      {32768, -8192, {0, -46341, -46341}},
  };
  // A zoom other than one shows that it goes to DistanceFactor and leaves the direction at unit
  // length.
  FreeCameraZoom = 3 * M;
  for (const Case& c : cases) {
    MainView.Heading = c.heading;
    MainView.Pitch = c.pitch;
    SetViewDirectionFromAngles();
    EXPECT_NEAR(MainView.Direction.x, c.direction.x, 2) << c.heading << " " << c.pitch;
    EXPECT_NEAR(MainView.Direction.y, c.direction.y, 2);
    EXPECT_NEAR(MainView.Direction.z, c.direction.z, 2);
    EXPECT_EQ(MainView.DistanceFactor, 3 * M);
  }
}

TEST_F(CameraTest, FiltersCarryTheViewToItsTarget) {
  MainView.Roll = 16384;
  ResetCameraFilters();
  EXPECT_FLOAT_EQ(CameraFilters[1].Value, 1.0f);  // heading 0, pitch 0 looks back along +y
  EXPECT_FLOAT_EQ(CameraFilters[5].Value, 3.0f);
  // The filter holds the roll in radians, so 16384 became pi/2. On the way back pi/2 times 10430
  // is 16383.4, cut to 16383, which is why the test ends one unit short.
  EXPECT_FLOAT_EQ(CameraFilters[6].Value, 3.1415927f / 2);
  // Send the camera 10 m along x and turn it a quarter round.
  MainView.Position = Metres(10, 0, 3);
  MainView.Heading = 16384;
  // Retargeting takes the changed view as the goal and puts the view back at the filters' present
  // values. GetCameraPose then answers with the goal, 10 m, while MainView is still at 0.
  RetargetCameraFilters();
  EXPECT_EQ(MainView.Position.x, 0) << "the view goes back to where the filters are";
  FixedVec pose, dir;
  GetCameraPose(&pose, &dir);
  EXPECT_EQ(pose.x, 10 * M);
  EXPECT_NEAR(dir.x, -M, 2);
  // The steps add up to 0.1, 0.25, 0.45 and 0.55 seconds, with EditorSoft at 0.5. Only after the
  // last one must the camera be exactly at 10 m and at rest.
  struct Step {
    float dt;
    double lowX, highX;  // metres
    int moving;
  } steps[] = {{0.1f, 0.0, 5.0, 1}, {0.15f, 3.0, 9.9, 1}, {0.2f, 9.0, 9.99999, 1}, {0.1f, 10.0, 10.0, 0}};
  double last = 0;
  for (const Step& s : steps) {
    StepCameraFilters(s.dt);
    ApplyCameraFilters();
    const double x = MainView.Position.x / 65536.0;
    EXPECT_GE(x, s.lowX);
    EXPECT_LE(x, s.highX);
    EXPECT_GE(x, last) << "no overshoot back";
    last = x;
    Vec3 v;
    GetCameraVelocity(&v);
    EXPECT_EQ(v.x > 0, s.moving == 1);
    // The direction is filtered too, and must keep unit length at each step of the turn.
    EXPECT_NEAR(IntLength3(MainView.Direction.x, MainView.Direction.y, MainView.Direction.z), M, 2);
  }
  EXPECT_NEAR(MainView.Direction.x, -M, 2);
  // The roll goes back through 10430 units a radian.
  EXPECT_EQ(MainView.Roll, 16383);
}

TEST_F(CameraTest, PoseIsTheViewInTheOverheadMode) {
  ResetCameraFilters();
  // The view moves without a retarget, so mode 0 still answers with the filters' 0, while mode 2
  // reads MainView and gives 50 m.
  MainView.Position = Metres(50, 0, 3);
  FixedVec p, d;
  GetCameraPose(&p, &d);
  EXPECT_EQ(p.x, 0);
  FreeCameraMode = 2;
  GetCameraPose(&p, &d);
  EXPECT_EQ(p.x, 50 * M);
}

// Pixels of ground points, fed back as mouse positions, give the points back
// when the picture and the picking use the same field of view.
TEST_F(CameraTest, PickingFindsTheGroundPointUnderItsPixel) {
  FreeCameraMode = 2;
  // Pi / 360 times the angle is half of it in radians, so 60 degrees gives 2 tan 30, about 1.155.
  FovFactor = 2.0f * std::tan(3.1415927f / 360.0f * Config::EditorFOV);
  MainView.Position = Metres(20, -30, 10);
  MainView.Heading = 0x1400;
  MainView.Pitch = 0x1000;  // looking 22.5 degrees down
  SetViewDirectionFromAngles();
  UpdateViewMatrix();
  Vec3 r, f, u;
  GetViewAxes(&r, &f, &u);
  // From 10 m up and 22.5 degrees down, the middle of the picture meets the ground about 24.1 m
  // ahead.
  const double groundDistance = 10.0 / std::tan(3.14159265 / 8);
  for (double side : {0.0, -8.0, 6.0})
    for (double along : {0.8, 1.0, 1.6}) {
      // The forward axis also points down, so its level part is brought to length one before it is
      // used for distances on the ground.
      const double fx = f.x / std::hypot(f.x, f.y), fy = f.y / std::hypot(f.x, f.y);
      const FixedVec ground = Metres(20 + fx * groundDistance * along + r.x * side,
                                     -30 + fy * groundDistance * along + r.y * side, 0);
      float x, y;
      ASSERT_EQ(ProjectToScreen(ground, &x, &y), 1);
      // Projected coordinates run from -1 to 1, so 0 falls in the middle of the display. Rounding
      // to whole pixels is what the tolerance below allows for.
      TheMouseEvent.X = (int)std::lround((x + 1) / 2 * DisplayWidth);
      TheMouseEvent.Y = (int)std::lround((y + 1) / 2 * DisplayHeight);
      FixedVec picked;
      ASSERT_EQ(GetMouseRay(&picked), 1);
      // Half a pixel on the screen is some centimetres on the ground.
      EXPECT_NEAR(picked.x / 65536.0, ground.x / 65536.0, 0.25) << side << " " << along;
      EXPECT_NEAR(picked.y / 65536.0, ground.y / 65536.0, 0.25);
      EXPECT_EQ(picked.z, 0);
    }
  // A raised pick plane: the same pixel gives a point nearer the eye.
  TheMouseEvent.X = 400;
  TheMouseEvent.Y = 300;
  FixedVec low, high;
  ASSERT_EQ(GetMouseRay(&low), 1);
  // The eye is 10 m up, so a plane at 5 m is met halfway along the ray, hence the ratio of 0.5.
  ASSERT_EQ(GetMouseRayFlagged(&high, 5 * M), 1);
  EXPECT_EQ(high.z, 5 * M);
  EXPECT_NEAR(std::hypot(high.x - MainView.Position.x, high.y - MainView.Position.y) /
                  std::hypot(low.x - MainView.Position.x, low.y - MainView.Position.y),
              0.5, 1e-3);
  // Above the horizon nothing is hit.
  TheMouseEvent.Y = 0;
  EXPECT_EQ(GetMouseRay(&low), 0);
}

TEST_F(CameraTest, KeysMoveTheFreeCamera) {
  // Each case lasts half a second at 10 m/s, which makes 5 m. Page up doubles the speed before the
  // move, so it makes 10 m. Overhead at 3 m height multiplies by 6 for 30 m, and shift by 16 more
  // for 480 m.
  struct Case {
    const char* name;
    int mode, shift, ctrl;
    int arrows[4];  // right, left, down, up
    int pageUp;
    double dx, dy, dz;  // metres
    int32_t speedAfter;
  } cases[] = {
      {"up moves ahead", 0, 0, 0, {0, 0, 0, 1}, 0, 0, -5, 0, 10 * M},
      {"down moves back", 0, 0, 0, {0, 0, 1, 0}, 0, 0, 5, 0, 10 * M},
      {"right moves to the right", 0, 0, 0, {1, 0, 0, 0}, 0, -5, 0, 0, 10 * M},
      {"nothing held", 0, 0, 0, {0, 0, 0, 0}, 0, 0, 0, 0, 10 * M},
      {"page up doubles the speed in half a second", 0, 0, 0, {0, 0, 0, 1}, 1, 0, -10, 0, 20 * M},
      {"ctrl is only for the overhead mode", 0, 0, 1, {0, 0, 0, 1}, 0, 0, -5, 0, 10 * M},
      {"overhead scales by twice the height", 2, 0, 0, {0, 0, 0, 1}, 0, 0, -30, 0, 10 * M},
      {"overhead with shift is 16 times faster", 2, 1, 0, {0, 1, 0, 0}, 0, 480, 0, 0, 10 * M},
      {"overhead with ctrl raises the eye", 2, 0, 1, {0, 0, 0, 1}, 0, 0, 0, 3, 10 * M},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeCameraMode = c.mode;
    ShiftHeld = c.shift;
    CtrlHeld = c.ctrl;
    memcpy(ArrowHeld, c.arrows, sizeof ArrowHeld);
    KeyDown[260] = (uint8_t)c.pageUp;
    FrameElapsed = 500;
    MainView.Position = Metres(0, 0, 3);
    SetViewDirectionFromAngles();  // looking along -y
    // The filters are reset to the view just set, so that no case inherits the movement of the one
    // before.
    ResetCameraFilters();
    int32_t speed = 10 * M;
    MoveFreeCamera(&speed);
    EXPECT_EQ(speed, c.speedAfter);
    EXPECT_NEAR(MainView.Position.x / 65536.0, c.dx, 1e-3);
    EXPECT_NEAR(MainView.Position.y / 65536.0, c.dy, 1e-3);
    EXPECT_NEAR(MainView.Position.z / 65536.0, 3 + c.dz, 1e-3);
  }
}

TEST_F(CameraTest, MouseTurnsAndZooms) {
  // One mouse step turns the heading by 36 units and the pitch by -18, so 10 steps give 360 and
  // -180. From 15000, 100 steps up would reach 16800 and stop at 15474, about 85 degrees. In mode
  // 1, 1000 - 1800 would be negative and stops at 0.
  struct Case {
    const char* name;
    int mode, invert, left, right, dx, dy, pitch, wheel;
    int32_t heading, pitchAfter;
  } cases[] = {
      {"right drag turns", 0, 0, 0, 1, 10, 10, 0, 0, 360, -180},
      {"inverted", 0, 1, 0, 1, 10, 10, 0, 0, 65536 - 360, 180},
      {"both buttons do not turn", 0, 0, 1, 1, 10, 10, 0, 0, 0, 0},
      {"pitch stops at 15474", 0, 0, 0, 1, 0, -100, 15000, 0, 0, 15474},
      {"and at -15474", 0, 0, 0, 1, 0, 100, -15000, 0, 0, -15474},
      {"mode 1 never looks up", 1, 0, 0, 1, 0, 100, 1000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeCameraMode = c.mode;
    // Bit 0x10 reverses both axes; the heading then wraps below zero to 65536 - 360.
    Config::ScreenOptions = c.invert ? 0x10 : 0;
    MainView.Heading = 0;
    MainView.Pitch = c.pitch;
    MouseEvent e{};
    e.Left = c.left;
    e.Right = c.right;
    e.DX = c.dx;
    e.DY = c.dy;
    TurnCameraByMouse(&e);
    EXPECT_EQ(MainView.Heading, c.heading);
    EXPECT_EQ(MainView.Pitch, c.pitchAfter);
  }
  // Overhead: a wheel turn away scales the zoom by 61680 / 65536 and moves
  // the eye by the difference along the direction.
  FreeCameraMode = 2;
  Config::ScreenOptions = 0;
  MainView.Position = Metres(0, 0, 40);
  MainView.Direction = FixedVec{0, 0, M};
  MouseEvent wheel{};
  wheel.Wheel = 1;
  TurnCameraByMouse(&wheel);
  EXPECT_EQ(FreeCameraZoom, 61680);
  EXPECT_EQ(MainView.Position.z, 40 * M - (M - 61680));
  // With editor option 1 the eye closes in on the ground point instead.
  Config::EditorOptions = 1;
  FixedVec dir{0, -46341, 46341};
  MainView.Direction = dir;
  MainView.Position = Metres(0, 0, 40);
  // Wheel value 2 goes the other way and stretches the distance by 0x11000 / 65536, which is
  // 1.0625. The sight line meets the ground at y = 40, so the eye backs along it to 42.5 m height
  // and y = -2.5.
  wheel.Wheel = 2;
  TurnCameraByMouse(&wheel);
  EXPECT_NEAR(MainView.Position.z / 65536.0, 40 * (0x11000 / 65536.0), 1e-3);
  EXPECT_NEAR(MainView.Position.y / 65536.0, 40 - 40 * (0x11000 / 65536.0), 1e-2);
  // A level view does not zoom.
  MainView.Direction = FixedVec{0, M, 0};
  const FixedVec before = MainView.Position;
  TurnCameraByMouse(&wheel);
  EXPECT_EQ(MainView.Position.z, before.z);
}

TEST_F(CameraTest, LeftDragKeepsTheGroundPointUnderTheMouse) {
  FreeCameraMode = 2;
  FovFactor = 2.0f * std::tan(3.1415927f / 360.0f * Config::EditorFOV);
  MainView.Position = Metres(0, 0, 20);
  MainView.Pitch = 0x2000;
  SetViewDirectionFromAngles();
  UpdateViewMatrix();
  TheMouseEvent.X = 300;
  TheMouseEvent.Y = 400;
  FixedVec grabbed;
  ASSERT_EQ(GetMouseRay(&grabbed), 1);
  MouseEvent drag{};
  drag.Left = 1;
  drag.X = 340;
  drag.Y = 380;
  // The deltas must agree with the positions: 300 + 40 is 340 and 400 - 20 is 380.
  drag.DX = 40;
  drag.DY = -20;
  TurnCameraByMouse(&drag);
  // GetMouseRay reads the global mouse event, not the one passed to TurnCameraByMouse, so the new
  // position has to be set there too.
  TheMouseEvent.X = 340;
  TheMouseEvent.Y = 380;
  FixedVec now;
  ASSERT_EQ(GetMouseRay(&now), 1);
  // 64 units are about a millimetre on the ground.
  EXPECT_NEAR(now.x, grabbed.x, 64);
  EXPECT_NEAR(now.y, grabbed.y, 64);
}

}  // namespace

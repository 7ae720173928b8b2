// The session's cameras: the chase leash and its freeze, the high camera,
// the look spring, the in-car eye with its look-back shift, the mirror and
// the head look set from outside.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include "frame/config_keys.h"
#include "frame/constants.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/view.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/session_camera.h"
#include "screens/custom_views.h"
#include "race/session_commands.h"
#include "test_support/session_screen.h"
#include "world/scenery_objects.h"
#include "world/world.h"

namespace {

float Metres(int32_t v) { return (float)v / 65536.0f; }

class SessionCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig_ = std::make_unique<SessionScreen>(1);
    session_ = TheSession;
    car_ = rig_->CarAt(0);
    ASSERT_NE(car_, nullptr);
    session_->ViewedCar = car_;
    car_->Position = FixedVec{100 << 16, 200 << 16, 5 << 16};
    car_->Orientation = Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};  // facing +y
    saved_[0] = Config::ViewDistance, saved_[1] = Config::ViewAngle, saved_[2] = Config::ViewHeight;
    savedLook_[0] = Config::InstantLook, savedLook_[1] = Config::SteerLook;
    Config::ViewDistance = 5.0f, Config::ViewAngle = 0.26f, Config::ViewHeight = 0.3f;
  }
  void TearDown() override {
    Config::ViewDistance = saved_[0], Config::ViewAngle = saved_[1], Config::ViewHeight = saved_[2];
    Config::InstantLook = savedLook_[0], Config::SteerLook = savedLook_[1];
    CurrentView->HasAxes = 0;
    rig_.reset();
  }
  std::unique_ptr<SessionScreen> rig_;
  GameSession* session_{};
  Car* car_{};
  float saved_[3]{};
  int savedLook_[2]{};
};

// A world of a model (object 0) and a camera object (object 1) whose zone
// triangle lies under the car at (100, 200); slot 2 is empty.
struct CameraWorld {
  CameraWorld() {
    world->Objects[0] = new ModelObject();
    world->Objects[1] = camera = new CameraObject();
    world->ObjectCount = 3;
    camera->X = 130 << 16, camera->Y = 240 << 16, camera->Height = 11.0f;
    const int32_t corners[3][2] = {{90, 190}, {100, 215}, {110, 190}};  // clockwise from above
    for (const auto& c : corners)
      world->CameraPoints[world->CameraPointCount++] = CameraZonePoint{c[0] << 16, c[1] << 16};
    world->CameraTriangles[world->CameraTriangleCount++] = CameraZoneTriangle{0, 1, 2, 1, 0.0f};
    kept = CurrentWorld;
    CurrentWorld = world.get();
  }
  ~CameraWorld() { CurrentWorld = kept; }
  std::unique_ptr<World> world = std::make_unique<World>();
  CameraObject* camera{};
  World* kept{};
};

}  // namespace

// A camera index from the path or the zones counts only when it names one of
// the world's camera objects; anything else is no camera.
TEST(TrackCameraIndex, CountsOnlyWhenItNamesACameraObjectOfTheWorld) {
  CameraWorld w;
  const struct {
    int Index, Expected;
  } cases[] = {{1, 1}, {0, -1}, {2, -1}, {3, -1}, {-1, -1}, {-7, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
  for (const auto& c : cases) EXPECT_EQ(CheckedCameraIndex(w.world.get(), c.Index), c.Expected) << c.Index;
  EXPECT_EQ(CheckedCameraIndex(nullptr, 1), -1);
}

// View 2 watches the car from the camera object of the zone under it, with
// the projection scaled by its zoom over the distance (a metre at least);
// a zone naming anything but a camera object leaves the chase camera.
TEST_F(SessionCameraTest, TheTracksideViewUsesTheZonesCameraObjectElseTheChaseCamera) {
  CameraWorld w;
  SetViewMode(2);
  View& v = *CurrentView;
  UpdateCamera(session_);
  ASSERT_EQ(session_->CameraIndex, 1);
  EXPECT_EQ(session_->CameraObject, nullptr);
  EXPECT_EQ(v.Position.x, w.camera->X);
  EXPECT_EQ(v.Position.y, w.camera->Y);
  EXPECT_NEAR(Metres(v.Position.z), 11.0f, 1e-4f);
  const float d = std::sqrt(30.0f * 30.0f + 40.0f * 40.0f + 6.0f * 6.0f);
  EXPECT_NEAR(w.camera->TargetDistance, d, 1e-3f);
  EXPECT_NEAR(Metres(v.Direction.x), 30.0f / d, 1e-4f) << "from the car towards the camera";
  EXPECT_NEAR(Metres(v.Direction.y), 40.0f / d, 1e-4f);
  EXPECT_NEAR(Metres(v.Direction.z), 6.0f / d, 1e-4f);
  EXPECT_EQ(session_->TrackCameraState, 0) << "a plain camera";
  EXPECT_NEAR(ViewProjectionFactor(session_, 0.9f), std::fmin(10.0f / d, 4.0f) * 1.5f, 1e-5f);

  // A fixed camera standing on the car divides its zoom by a metre.
  w.camera->Flags = 1, w.camera->Zoom = 0.5f;
  w.camera->X = car_->Position.x, w.camera->Y = car_->Position.y, w.camera->Height = 5.0f;
  UpdateCamera(session_);
  EXPECT_EQ(session_->TrackCameraState, 1);
  EXPECT_FLOAT_EQ(session_->CameraFov, 0.5f);
  EXPECT_FLOAT_EQ(ViewProjectionFactor(session_, 0.9f), 0.5f);

  // The zone names the model: no camera, the chase camera on its leash.
  w.world->CameraTriangles[0].Camera = 0;
  v.Position = FixedVec{100 << 16, 150 << 16, 0};
  UpdateCamera(session_);
  EXPECT_EQ(session_->CameraIndex, -1);
  EXPECT_FLOAT_EQ(session_->CameraFov, 1.0f);
  EXPECT_NEAR(Metres(v.Position.y), 195.0f, 2e-3f) << "View Distance behind";
  EXPECT_FLOAT_EQ(ViewProjectionFactor(session_, 0.9f), 0.9f);
  SetViewMode(0);
}

TEST_F(SessionCameraTest, TheChaseCameraHangsOnItsLeashAndFreezesRightAbove) {
  SetViewMode(0);
  EXPECT_EQ(ViewMode, 0);
  View& v = *CurrentView;
  EXPECT_NEAR(Metres(v.Position.y), 199.0f, 1e-3f) << "a new view starts 1 m behind";
  const struct {
    float X, Y;  // where the camera stood, metres
  } starts[] = {{100, 150}, {130, 200}, {60, 240}};
  for (const auto& s : starts) {
    v.Position = FixedVec{FloatToFixed(s.X), FloatToFixed(s.Y), 0};
    UpdateCamera(session_);
    const float dx = Metres(v.Position.x) - 100.0f, dy = Metres(v.Position.y) - 200.0f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 5.0f, 2e-3f) << s.X << "," << s.Y;
    EXPECT_NEAR(Metres(v.Position.z), 5.3f + std::sin(0.26f) * 5.0f, 2e-3f);
    EXPECT_GT(dx * (s.X - 100.0f) + dy * (s.Y - 200.0f), 0.0f) << "on the line through its old place";
    EXPECT_EQ(v.HasAxes, 0);
  }
  // Right above the target (horizontal distance within a sixteenth of the
  // height difference) the camera stays where it is.
  v.Position = FixedVec{FloatToFixed(100.1f), 200 << 16, 40 << 16};
  const FixedVec above = v.Position;
  UpdateCamera(session_);
  EXPECT_EQ(v.Position.x, above.x);
  EXPECT_EQ(v.Position.y, above.y);
  EXPECT_EQ(v.Position.z, above.z);
}

TEST_F(SessionCameraTest, TheHighCameraIsTenMetresBackAndSixtyUpWhateverTheSettings) {
  Config::ViewDistance = 2.0f, Config::ViewAngle = 0.7f, Config::ViewHeight = 2.0f;
  SetViewMode(1);
  View& v = *CurrentView;
  v.Position = FixedVec{100 << 16, 150 << 16, 0};
  UpdateCamera(session_);
  EXPECT_NEAR(Metres(v.Position.y), 190.0f, 2e-3f);
  EXPECT_NEAR(Metres(v.Position.z), 5.0f + 2.0f + 60.0f, 2e-3f) << "60 m above the raised target";
  EXPECT_EQ(ViewProjectionFactor(session_, 1.7f), 1.0f);
}

TEST_F(SessionCameraTest, TheLookYawFollowsItsSpringOrJumpsWithInstantLook) {
  Config::SteerLook = 0;
  Config::InstantLook = 0;
  session_->LookDirection = 2;  // left
  StepSessionCamera(session_);
  EXPECT_GT(session_->LookYaw, 0.0f);
  EXPECT_LT(session_->LookYaw, Pi / 2 / 10) << "a spring, not a jump";
  for (int i = 0; i < 300; ++i) StepSessionCamera(session_);
  EXPECT_NEAR(session_->LookYaw, Pi / 2, 1e-3f);
  // Back keeps the sign of the last target: a negative one gives -pi.
  session_->LookDirection = 3;
  StepSessionCamera(session_);
  session_->LookDirection = 1;
  Config::InstantLook = 1;
  StepSessionCamera(session_);
  EXPECT_FLOAT_EQ(session_->LookYaw, -Pi);
  session_->LookDirection = 0;
  StepSessionCamera(session_);
  EXPECT_FLOAT_EQ(session_->LookYaw, 0.0f) << "released, ahead in one step";
  EXPECT_FLOAT_EQ(session_->LookYawRate, 0.0f);
  // Ahead is turned by the custom views' rotate values: view 4's own, else the in-car one.
  CustomView.Rotate = 0.5f;
  CustomView.InCarRotate = -0.25f;
  const int view = ViewMode;
  for (int mode : {4, 3}) {
    ViewMode = mode;
    StepSessionCamera(session_);
    EXPECT_FLOAT_EQ(session_->LookYaw, mode == 4 ? -0.5f : 0.25f) << mode;
  }
  ViewMode = view;
  CustomView.Rotate = CustomView.InCarRotate = 0.0f;
}

TEST_F(SessionCameraTest, LookingBackInTheCarMovesTheEyeForwardAndTheMirrorIgnoresTheHead) {
  Config::SteerLook = 1;
  const float fov = FovFactor;
  FovFactor = 2.0f;  // 90 degrees
  SetViewMode(3);
  View& v = *CurrentView;
  session_->LookYaw = 0.0f;
  PlaceInCarCamera(session_, 0);
  EXPECT_EQ(v.HasAxes, 1);
  EXPECT_EQ(v.Axes.m[7], 65536) << "looking ahead along +y";
  const FixedVec ahead = v.Position;
  session_->LookYaw = Pi;
  PlaceInCarCamera(session_, 0);
  EXPECT_NEAR(Metres(v.Position.y - ahead.y), 0.025f, 1e-4f) << "0.25 / factor - 0.1 at 90 degrees";
  EXPECT_NEAR(Metres(v.Position.x - ahead.x), -Pi * 0.04f, 1e-4f) << "the head leans towards the look";
  EXPECT_EQ(v.Axes.m[7], -65536);

  // The mirror: 1 m ahead of the eye on the centre line, looking back,
  // whatever the head does.
  PlaceInCarCamera(session_, 1);
  const FixedVec mirror = v.Position;
  EXPECT_EQ(v.Axes.m[7], -65536);
  EXPECT_NEAR(Metres(mirror.x), 100.0f, 1e-4f);
  SetHeadLookAngles(1.0f, 0.5f, 0.2f, 0.0f);
  PlaceInCarCamera(session_, 1);
  EXPECT_EQ(v.Position.x, mirror.x);
  EXPECT_EQ(v.Position.y, mirror.y);
  EXPECT_EQ(v.Axes.m[7], -65536);
  FovFactor = fov;
}

TEST_F(SessionCameraTest, HeadLookFromOutsideIsTimedOrInstantAndIgnoresWhatIsNotFinite) {
  float y = 0, p = 0, r = 0;
  SetHeadLookAngles(1.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(IsHeadLookActive(), 0) << "only in the in-car views";
  SetViewMode(3);
  SetHeadLookAngles(9.0f, -9.0f, 0.25f, 0.0f);
  EXPECT_EQ(IsHeadLookActive(), 1);
  PlaceInCarCamera(session_, 0);
  GetHeadLookAngles(&y, &p, &r);
  EXPECT_FLOAT_EQ(y, Pi) << "clamped";
  EXPECT_FLOAT_EQ(p, -Pi / 2);
  EXPECT_FLOAT_EQ(r, 0.25f);
  const float nan = std::nanf("");
  for (const float bad : {nan, INFINITY}) {
    SetHeadLookAngles(bad, 0.0f, 0.0f, 0.0f);
    SetHeadLookAngles(0.0f, 0.0f, 0.0f, bad);
    PlaceInCarCamera(session_, 0);
    GetHeadLookAngles(&y, &p, &r);
    EXPECT_FLOAT_EQ(y, Pi) << "nothing changed";
  }
  // Timed: half way there after half the time.
  SetHeadLookAngles(0.0f, 0.0f, 0.0f, 0.0f);
  SetHeadLookAngles(1.0f, 0.0f, 0.0f, 1.0f);
  FrameStep = 500;
  PlaceInCarCamera(session_, 0);
  GetHeadLookAngles(&y, &p, &r);
  EXPECT_GT(y, 0.1f);
  EXPECT_LT(y, 0.9f);
  PlaceInCarCamera(session_, 0);
  GetHeadLookAngles(&y, &p, &r);
  EXPECT_NEAR(y, 1.0f, 1e-3f);
  FrameStep = 0;
  ResetHeadLook();
  EXPECT_EQ(IsHeadLookActive(), 0);
  SetViewMode(0);
  GetHeadLookAngles(&y, &p, &r);
  EXPECT_EQ(y, 0.0f) << "outside views report zeros";
}

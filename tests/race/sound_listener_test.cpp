// The frame's listener for the car sound scene, view by view: inside the
// cabin in the in-car views, else at the camera when the frame placed it,
// at the viewed car when it did not.
#include <gtest/gtest.h>

#include "graphics/view.h"
#include "race/game_session.h"
#include "race/sound_listener.h"
#include "race/track_path.h"
#include "sound/car_sound_scene.h"
#include "test_support/session_screen.h"

namespace {

TEST(SoundListener, EachViewPlacesTheListenerAndMakesTheSceneLive) {
  SessionScreen rig(1);
  ASSERT_NE(rig.Session, nullptr);
  Car* car = rig.CarAt(0);
  ASSERT_NE(car, nullptr);
  rig.Session->ViewedCar = car;
  car->Velocity = Vec3{3.0f, 4.0f, 0.0f};
  View* saved = CurrentView;
  CurrentView = &MainView;
  MainView.Position = FixedVec{FloatToFixed(10.0f), FloatToFixed(-20.0f), FloatToFixed(2.0f)};
  MainView.Direction = FixedVec{0, 65536, 0};  // the eye looks towards -y
  const struct {
    int view, cameraPlaced, inCar, kind, atCamera, moving;
  } cases[] = {
      {0, 1, 0, 2, 1, 1}, {1, 1, 0, 2, 1, 1}, {2, 1, 0, 2, 1, 0}, {3, 1, 1, 0, 0, 1},
      {4, 1, 1, 0, 0, 1}, {1, 0, 0, 2, 0, 1}, {2, 0, 0, 2, 0, 0},
  };
  const int keptView = ViewMode;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view * 10 + c.cameraPlaced);
    ViewMode = c.view;
    SoundScene.Live = 0;
    PlaceSoundListener(rig.Session, c.cameraPlaced);
    EXPECT_EQ(SoundScene.Live, 1);
    EXPECT_EQ(Listener.ListenerCar, car);
    EXPECT_EQ(Listener.InCar, c.inCar);
    EXPECT_EQ(Listener.Kind, c.kind);
    EXPECT_EQ(Listener.Velocity.x, c.moving ? 3.0f : 0.0f);
    const FixedVec at = c.atCamera ? MainView.Position : car->Position;
    EXPECT_EQ(Listener.Position.x, at.x);
    EXPECT_EQ(Listener.Position.y, at.y);
    if (c.atCamera) {
      // Columns right, forward, up: looking along -y, right is -x.
      EXPECT_NEAR(Listener.Orientation.m[0], -1.0f, 1e-5f);
      EXPECT_NEAR(Listener.Orientation.m[4], -1.0f, 1e-5f);
      EXPECT_NEAR(Listener.Orientation.m[8], 1.0f, 1e-5f);
    } else {
      for (int i = 0; i < 9; ++i) EXPECT_EQ(Listener.Orientation.m[i], car->Orientation.m[i]);
    }
  }
  // The free view hears from outside, at its own camera.
  rig.Session->FreeViewActive = 1;
  ViewMode = 3;
  PlaceSoundListener(rig.Session, 1);
  EXPECT_EQ(Listener.InCar, 0);
  EXPECT_EQ(Listener.Kind, 2);
  EXPECT_EQ(Listener.Position.x, MainView.Position.x);
  rig.Session->FreeViewActive = 0;
  ViewMode = keptView;
  CurrentView = saved;
  MainView = View{};
}

// The scene's echo reads the reflections the race's path keeps with its
// nodes, and none from a path without them.
TEST(SoundListener, TheEchoTablesComeFromThePathNodes) {
  SessionScreen rig(1);
  PlaceSoundListener(rig.Session, 0);
  ASSERT_NE(PathNodeEchoTable, nullptr);
  PathNode nodes[2];
  nodes[1].Echo[17] = 200;
  TrackPath path;
  path.Nodes = nodes;
  path.NodeCount = 2;
  path.Flags = TrackPath::Closed | TrackPath::HasEcho;
  const uint8_t* table = PathNodeEchoTable(&path, 1);
  ASSERT_EQ(table, nodes[1].Echo);
  EXPECT_EQ(table[17], 200);
  for (int node : {-1, 2}) EXPECT_EQ(PathNodeEchoTable(&path, node), nullptr) << node;
  path.Flags = TrackPath::Closed;
  EXPECT_EQ(PathNodeEchoTable(&path, 1), nullptr);
  EXPECT_EQ(PathNodeEchoTable(nullptr, 0), nullptr);
}

}  // namespace

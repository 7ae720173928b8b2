// The frame's listener for the car sound scene, view by view: inside the
// cabin in the in-car views, else at the camera when the frame placed it,
// at the viewed car when it did not.
#include <gtest/gtest.h>

#include "graphics/view.h"
#include "race/game_session.h"
#include "race/sound_listener.h"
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

}  // namespace

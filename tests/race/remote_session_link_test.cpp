// Remote cars ask the running session for the viewed car and the near cars.
#include <gtest/gtest.h>

#include "physics/car_remote.h"
#include "race/game_session.h"
#include "test_support/session_screen.h"

namespace {

TEST(RemoteSessionLink, RemoteCarsSeeTheSessionsViewedAndNearCars) {
  SessionScreen rig(3);
  rig.RunToStep(20, {10});
  ASSERT_NE(GetViewedCar(), nullptr);
  EXPECT_EQ(RemoteSession.ViewedCar(), GetViewedCar());
  EXPECT_EQ(RemoteSession.ReplayPlaying(), 0);
  ASSERT_GT(NearCarCount, 0);
  EXPECT_EQ(RemoteSession.NearCar(*NearCars[0].Vehicle), 1);
  EXPECT_EQ(RemoteSession.NearCar(*GetViewedCar()), 0) << "the viewed car is not among its own near cars";
}

}  // namespace

// The viewed car stepped through the race order, then the other cars.
#include <gtest/gtest.h>

#include "net/online_session.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/viewed_car.h"
#include "test_support/session_screen.h"

TEST(ViewedCar, StepsThroughTheOrderThenTheSlotsBothWays) {
  SessionScreen rig(3);
  GameSession* s = TheSession;
  Race& race = *rig.Record;
  Car* c[3] = {rig.CarAt(0), rig.CarAt(1), rig.CarAt(2)};
  s->ViewedCar = nullptr;
  ChooseViewedCar(s, 0);
  EXPECT_EQ(s->ViewedCar, c[1]) << "no car viewed: the forward step takes position 1";
  race.OrderCount = 2;
  race.Order[0] = 2, race.Order[1] = 0;  // then slot 1, not in the order
  const struct {
    int From, Backwards, To;
  } steps[] = {{2, 0, 0}, {0, 0, 1}, {1, 0, 2}, {2, 1, 1}, {0, 1, 2}, {1, 1, 0}};
  for (const auto& t : steps) {
    s->ViewedCar = c[t.From];
    ChooseViewedCar(s, t.Backwards);
    EXPECT_EQ(s->ViewedCar, c[t.To]) << t.From << (t.Backwards ? " back" : " on");
  }
  EXPECT_EQ(FindSlotOfViewedCar(s), 0);
  // Online qualifying lists the cars in slot order.
  OnlineMode = ONLINE_HOST;
  race.SessionState = 2;
  s->ViewedCar = c[2];
  ChooseViewedCar(s, 0);
  EXPECT_EQ(s->ViewedCar, c[0]);
  OnlineMode = ONLINE_NONE;
  race.SessionState = 0;
  // Without players nothing is viewed.
  const int count = race.SlotCount;
  race.SlotCount = 0;
  ChooseViewedCar(s, 0);
  EXPECT_EQ(s->ViewedCar, nullptr);
  EXPECT_EQ(FindSlotOfViewedCar(s), -1);
  race.SlotCount = count;
  ViewPlayer(1);
  EXPECT_EQ(s->ViewedCar, c[1]);
  ViewPlayer(7);
  EXPECT_EQ(s->ViewedCar, c[1]) << "a slot out of range changes nothing";
}

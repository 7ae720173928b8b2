/*
 * Fills the shared RemoteSession record with the functions through which remote cars query the
 * running session.
 */
#include "race/remote_session_link.h"

#include "physics/car_remote.h"
#include "race/game_session.h"

namespace {

const Car* ViewedCar() { return GetViewedCar(); }

int IsNearCar(const Car& car) {
  for (int i = 0; i < NearCarCount && i < 4; ++i)
    if (NearCars[i].Vehicle == &car) return 1;
  return 0;
}

}  // namespace

void LinkRemoteCarsToSession() {
  // The entries are positional, so their order must match the record's members.
  RemoteSession = RemoteSessionLink{IsReplayPlayback, IsFreeViewActive, IsOutsideView, ViewedCar, IsNearCar};
}

// What a remote car asks of the race session while it applies received
// states. The session code fills these in; without it there is no replay, no
// free view, no outside view, no viewed car and no near-car list.
#pragma once

class Car;

struct RemoteSessionLink {
  int (*ReplayPlaying)();
  int (*FreeViewActive)();
  int (*OutsideView)();
  const Car* (*ViewedCar)();
  int (*NearCar)(const Car& car);  // the car is in the session's list of near cars
};
extern RemoteSessionLink RemoteSession;

// Previews are not in the physics list: they step themselves to the frame
// clock, keeping no more than 100 ms behind it.
#include <algorithm>

#include "frame/globals.h"
#include "physics/car.h"
#include "world/world.h"

void Car::CatchUp() {
  if (TimeStopped) return;
  CarClock += FrameStep;
  CarStepClock = std::max(CarStepClock, CarClock - 100);
  const float g = CurrentWorld ? CurrentWorld->Gravity : -9.81f;
  while (CarStepClock < CarClock) {
    PrepareStep(0.01f);
    CollideWorld(0.01f, 0);
    Step(0.01f, g);
    ++StepCount;
    CarStepClock += 10;
  }
}

// The speedometer's speed, from the wheels rather than the body.
#include <algorithm>
#include <cmath>

#include "physics/car.h"

// Two ways to find the speed: bit 14 of the flags takes one wheel, otherwise the driven wheels are
// averaged.
void Car::SmoothSpeedometer() {
  Car& car = *this;
  float a = 0.0f;
  if (car.DefFlags & (1u << 14)) {
    for (int i = car.WheelCount - 1; i >= 0; --i) {
      if (!car.Wheels[i].AxleIndex) continue;
      // Backward rotation counts as zero here, while the average below drops the sign.
      a = std::max(0.0f, car.Wheels[i].AngularVelocity * car.Axles[1].Radius);
      break;
    }
  } else {
    float sum = 0.0f;
    int driven = 0;
    for (int i = 0; i < car.WheelCount; ++i) {
      const Wheel& w = car.Wheels[i];
      if (!w.Driven) continue;
      sum += w.AngularVelocity * car.Axles[w.AxleIndex ? 1 : 0].Radius;
      ++driven;
    }
    a = driven ? std::fabs(sum / (float)driven) : 0.0f;
  }
  // From 0 towards 20 this gives 1, then 1.95.
  car.SpeedoSpeed = car.SpeedoSpeed * 0.95f + a * 0.05f;
}

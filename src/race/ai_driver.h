// A computer driver, as far as the car's race rules reach it.
#pragma once
#include <cstdint>

struct AIDriver {
  uint8_t Replan[2]{};  // the two re-plan flags

  // The driver's lap is complete: it plans its line again.
  void RequestReoptimise() { Replan[0] = Replan[1] = 1; }
};

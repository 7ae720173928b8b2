// A computer driver, as far as the race reaches it.
#pragma once
#include <cstdint>

class Car;

struct AIDriver {
  uint8_t Replan[2]{};  // the two re-plan flags
  // Writes the car's inputs for the step (the race steps every local driver).
  void (*Drive)(AIDriver* driver, Car* car, uint32_t step){};
  void* Context{};  // the driver's own data

  // The driver's lap is complete: it plans its line again.
  void RequestReoptimise() { Replan[0] = Replan[1] = 1; }
};

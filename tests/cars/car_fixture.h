// Loading built-in cars for the tests.
#pragma once
#include <memory>

#include "physics/car.h"
#include "physics/car_tables.h"

// A car of the table loaded with a driver and built-in setup `setup`.
inline std::unique_ptr<Car> LoadCar(int index, int setup = 0) {
  auto car = std::make_unique<Car>();
  if (!car->LoadDefinition(CarTable[index].Name, 0, 0, setup, nullptr, 0, nullptr, 0, "KIVORA", 0, "DEFAULT", 0))
    return nullptr;
  return car;
}

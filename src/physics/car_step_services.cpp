#include "physics/car_step_services.h"

#include <cmath>

#include "physics/car.h"

// Bodies of kind 1 are cars (the caller has asked GetKind).
static Car* AsCar(RigidBody* body) { return static_cast<Car*>(body); }

void HandleCarResetRequest(RigidBody* body) {
  Car* car = AsCar(body);
  if (!car->Inputs.Values[CarInputs::Reset]) return;
  car->Inputs.Values[CarInputs::Reset] = 0;
  if (!car->CanReset()) return;
  const float heading = std::atan2(-car->Orientation.m[1], car->Orientation.m[4]);
  car->PlaceAt(heading, 1, 0);
}

// Slipstream needs the race's other cars' regions; the car's own region is
// kept by Car::PrepareStep.
void TakeCarSlipstream(RigidBody* car) { (void)car; }
void CountCarStep(RigidBody* car) { ++AsCar(car)->StepCount; }
void CarClearTouchedObjects(RigidBody* car) { AsCar(car)->ClearTouchedObjects(); }
void CarAddTouchedObject(RigidBody* car, WorldObject* object) { AsCar(car)->AddTouchedObject(object); }

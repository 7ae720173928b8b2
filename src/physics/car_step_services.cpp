#include "physics/car_step_services.h"

void HandleCarResetRequest(RigidBody* car) {}
void TakeCarSlipstream(RigidBody* car) {}
void CountCarStep(RigidBody* car) {}
void CarClearTouchedObjects(RigidBody* car) {}
void CarAddTouchedObject(RigidBody* car, WorldObject* object) {}

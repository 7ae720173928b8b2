// The parts of the physics step that belong to the car (reset requests,
// slipstream, step counting and the touched-object list). Bodies of kind 1
// are cars.
#pragma once

class RigidBody;
class WorldObject;
struct PhysicsList;

// Handles and clears the car's reset request.
void HandleCarResetRequest(RigidBody* car);
// The car takes slipstream from the other cars of the race.
void TakeCarSlipstream(RigidBody* car);
// After the car's step: the step count and the timed-route start.
void CountCarStep(RigidBody* car);
void CarClearTouchedObjects(RigidBody* car);
void CarAddTouchedObject(RigidBody* car, WorldObject* object);

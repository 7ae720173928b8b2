#include "physics/car_step_services.h"

#include <cmath>

#include "physics/car.h"
#include "physics/vec3_ops.h"
#include "net/online_session.h"
#include "race/car_path_reset.h"
#include "race/path_follower.h"
#include "race/race.h"

// Bodies of kind 1 are cars (the caller has asked GetKind).
static Car* AsCar(RigidBody* body) { return static_cast<Car*>(body); }

// A reset repairs the car offline and puts it back on the road: half-way to
// the next path node when the car knows its place on the path, else where it
// stands, facing the start heading.
void HandleCarResetRequest(RigidBody* body) {
  Car* car = AsCar(body);
  if (!car->Inputs.Values[CarInputs::Reset]) return;
  car->Inputs.Values[CarInputs::Reset] = 0;
  if (!car->CanReset()) return;
  if (!OnlineMode) car->Repair(0);
  PathFollower* follower = car->Follower;
  if (!follower || !follower->Path || follower->EnsurePosition(car->Position) || follower->Node < 0) {
    car->PlaceAt(0.0f, 1, 0);
  } else {
    const TrackPath& path = *follower->Path;
    PathNode halfway;
    halfway.InitInterpolated(path.Nodes[follower->Node], path.Nodes[follower->NextNode()], 0.5f);
    ResetCarToPath(*car, halfway);
    halfway.DestroyDeltaLists();
  }
  car->CarEngine.Start();
}

// A car in the wake of another car of the race: inside the leader's
// slipstream region (an ellipse behind it, flat on the ground) the air at the
// follower's aero elements moves with the leader, so they feel less wind.
void TakeCarSlipstream(RigidBody* body) {
  Car* car = AsCar(body);
  if (!CurrentRace) return;
  for (int i = 0; i < CurrentRace->SlotCount && i < Race::MaxSlots; ++i) {
    const Car* lead = CarInSlot(*CurrentRace, i);
    if (!lead || lead == car || !lead->InWorld) continue;
    const Vec3& dir = lead->SlipDirection;
    if (!(std::fabs(dir.z) < 0.5f)) continue;
    const Vec3 d = MetresBetween(car->NextPosition, lead->NextPosition);
    const float along = Dot(d, dir);
    if (!(along > lead->SlipFront && along < lead->SlipLength)) continue;
    const float across = std::fabs(d.x * dir.y - d.y * dir.x);
    if (!(across < lead->SlipHalfWidth)) continue;
    const float a = along > 0.0f ? along / lead->SlipLength : along / lead->SlipFront;
    const float b = across / lead->SlipHalfWidth;
    const float s = a * a + b * b;
    if (!(s < 1.0f)) continue;
    const float strength = (1.0f - s) * lead->AeroSum[0];
    for (int e = 0; e < 4; ++e) {
      AeroElement& element = car->Aero[e];
      if (!(element.Flags & 1)) continue;
      const float w = strength * element.Factor;
      element.ForceSums[0] += w * lead->SlipVelocity.x;
      element.ForceSums[1] += w * lead->SlipVelocity.y;
      element.ForceSums[2] += w * lead->SlipVelocity.z;
      if (e == 3) car->SlipstreamTotal += w;
    }
  }
}
void CountCarStep(RigidBody* car) { ++AsCar(car)->StepCount; }
void CarClearTouchedObjects(RigidBody* car) { AsCar(car)->ClearTouchedObjects(); }
void CarAddTouchedObject(RigidBody* car, WorldObject* object) { AsCar(car)->AddTouchedObject(object); }

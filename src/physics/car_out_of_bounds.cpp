/*
 * Puts a car back at its follower's next path node, keeping its sideways distance, or marks it
 * removed when it has no follower or EnsurePosition returns nonzero.
 */
#include "physics/car.h"
#include "physics/car_step_tail.h"
#include "race/car_path_reset.h"
#include "race/car_progress.h"

void ReturnOutOfBoundsCar(Car& car) {
  PathFollower* f = FollowerOnPath(car);
  if (!f || f->EnsurePosition(car.Position)) {
    car.RemovedFromRace = 1;
    return;
  }
  const int next = f->NextNode();
  float fraction = 0.0f;
  f->Path->Locate(next, car.Position, &fraction, &car.PathLateral);
  const PathNode& node = f->Path->Nodes[next];
  // (Direction.y, -Direction.x) points to the right of the path: with direction (0, 1) and
  // PathLateral 2 the car lands at x + 2.
  car.SetPosition(FixedVec{node.Position.x + FloatToFixed(node.Direction.y * car.PathLateral),
                           node.Position.y - FloatToFixed(node.Direction.x * car.PathLateral), node.Position.z});
  ResetCarToPath(car, node);
  f->Node = next;
}

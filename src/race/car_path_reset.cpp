#include "race/car_path_reset.h"

#include <algorithm>
#include <cmath>

#include "physics/car.h"
#include "race/path_follower.h"

void ResetCarToPath(Car& car, const PathNode& node) {
  const float dx = node.Direction.x, dy = node.Direction.y;
  const float flat = std::sqrt(dx * dx + dy * dy);
  const float rx = flat > 0.0f ? dy / flat : 1.0f, ry = flat > 0.0f ? -dx / flat : 0.0f;
  // Within the limits with room for the car's half width where the road allows.
  float lo = node.LeftLimit + car.HalfWidth, hi = node.RightLimit - car.HalfWidth;
  if (lo > hi) lo = hi = 0.5f * (node.LeftLimit + node.RightLimit);
  const float lateral = std::isfinite(car.PathLateral) ? std::clamp(car.PathLateral, lo, hi) : 0.5f * (lo + hi);
  car.Position = FixedVec{node.Position.x + FloatToFixed(rx * lateral), node.Position.y + FloatToFixed(ry * lateral),
                          node.Position.z + FloatToFixed(1.0f)};  // the ground is searched from above the node
  const float heading = flat > 0.0f ? std::atan2(-dx, dy) : 0.0f;
  // Placing clears the removed mark; a reset keeps the car's race status.
  const int32_t removed = car.RemovedFromRace;
  car.PlaceAt(heading, 1, 0);
  car.RemovedFromRace = removed;
}

#include "race/car_path_reset.h"

#include <algorithm>
#include <cmath>

#include "frame/constants.h"
#include "physics/car.h"
#include "race/path_follower.h"

float ResetHeading(const PathNode& node, float s) {
  const float l = node.LeftLimit, r = node.RightLimit, L = node.LeftOuter, R = node.RightOuter;
  const float h = std::atan2(-node.Direction.x, node.Direction.y);
  // Beyond an outer limit the turn grows from 45 degrees to at most 90 over
  // the margin's own width; a margin of no width turns the full 90.
  auto beyond = [](float past, float span) { return span > 0.0f ? std::min(1.0f, past / span) + 1.0f : 2.0f; };
  if (s < L) return h - beyond(L - s, l - L) * Pi * 0.25f;
  if (s < 0.0f) return h - (s / L) * Pi * 0.25f;
  if (s < R) return h + (s / R) * Pi * 0.25f;
  return h + beyond(s - R, R - r) * Pi * 0.25f;
}

void ResetCarToPath(Car& car, const PathNode& node) {
  const float a = car.HalfWidth;
  float s = std::isfinite(car.PathLateral) ? car.PathLateral : 0.0f;
  int moved = 0;
  if (s - a < node.LeftLimit || s + a > node.RightLimit) {
    float lo = node.LeftOuter + a, hi = node.RightOuter - a;
    if (lo > hi) lo = hi = 0.5f * (node.LeftOuter + node.RightOuter);
    s = std::clamp(s, lo, hi);
    car.PathLateral = s;
    car.SetPosition(FixedVec{node.Position.x + FloatToFixed(node.Direction.y * s),
                             node.Position.y + FloatToFixed(-node.Direction.x * s), node.Position.z});
    moved = 1;
  }
  // Placing clears the removed mark; a reset keeps the car's race status.
  const int32_t removed = car.RemovedFromRace;
  car.PlaceAt(ResetHeading(node, s), 1, moved);
  car.RemovedFromRace = removed;
  car.CarEngine.Start();
}

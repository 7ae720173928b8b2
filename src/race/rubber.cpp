/*
 * Turns the slip and load of a car's wheels into a working share for each side, then eases the
 * node's three cross points toward that band. The two shares set how dark the points become and
 * how far the band spreads to the harder-worked side. A flag records that a node was changed,
 * until it is cleared.
 */
#include "race/rubber.h"

#include <algorithm>
#include <cmath>

#include "frame/config_keys.h"
#include "physics/car.h"
#include "race/track_path.h"

static int RubberLaid = 0;

int RubberWasLaid() { return RubberLaid; }
void ClearRubberLaid() { RubberLaid = 0; }

void UpdateRubber(Car* car, PathNode* node) {
  if (!car || !node) return;
  const TrackPath* path = car->Follower ? car->Follower->Path : nullptr;
  if (path && !(path->Flags & TrackPath::Closed)) car->LaysRubber = 0;  // this once more
  // Each side's share of the static load that its tyres work with.
  const float staticLoad = car->Mass * 9.81f / 4.0f;
  if (!(staticLoad > 0.0f)) return;
  float left = 0.0f, right = 0.0f;
  for (int i = 0; i < car->WheelCount; ++i) {
    const Wheel& w = car->Wheels[i];
    if (!(w.PeakSlip > 0.0f) || !std::isfinite(w.SlipMagnitude) || !std::isfinite(w.Load)) continue;
    const float u = std::min(w.SlipMagnitude, w.PeakSlip) / w.PeakSlip;
    // Four wheels at full slip, each on a quarter of the weight, give 0.25 apiece.
    const float share = u * w.Load * 0.25f / staticLoad;
    (w.Side == 1.0f ? right : left) += share;
  }
  const float a = std::clamp(left, 0.0f, 1.0f), b = std::clamp(right, 0.0f, 1.0f);
  const float s = car->PathLateral, e = 1.5f * car->HalfWidth, d = b - a;
  float x0, x2;
  // With a = 0 and b = 0.5 the centre moves to s + 0.5e and the right edge to s + 1.5e, while the
  // left stays at s - e.
  const float x1 = s + e * d;
  if (d < 0.0f) {
    x0 = s - e * (1.0f - d);
    x2 = s + e;
  } else {
    x0 = s - e;
    x2 = s + e * (1.0f + d);
  }
  const float lo = node->LeftLimit, hi = std::max(node->LeftLimit, node->RightLimit);
  x0 = std::clamp(x0, lo, hi);
  const float centre = std::clamp(x1, lo, hi);
  x2 = std::clamp(x2, lo, hi);
  // Clamping lets NaN through, and once blended in it would stay in the node.
  if (!std::isfinite(x0) || !std::isfinite(centre) || !std::isfinite(x2)) return;
  const float k = Config::RubberLay;
  PathCrossPoint* p = node->CrossPoints;
  p[0].Darkness += 0.05f * k * (a * a - p[0].Darkness);
  // The edge widens four times as fast as it narrows.
  p[0].Lateral += (x0 < p[0].Lateral ? 0.1f : 0.025f) * k * (x0 - p[0].Lateral);
  p[1].Darkness += 0.05f * k * (a * a + b * b - p[1].Darkness);
  p[1].Lateral += 0.05f * k * (centre - p[1].Lateral);
  p[2].Darkness += 0.05f * k * (b * b - p[2].Darkness);
  p[2].Lateral += (x2 > p[2].Lateral ? 0.1f : 0.025f) * k * (x2 - p[2].Lateral);
  RubberLaid = 1;
  node->UpdateCrossPoints(nullptr, nullptr);
}

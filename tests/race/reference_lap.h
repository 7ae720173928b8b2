// A point-mass reference lap of a car class on a track path.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "race/racing_line.h"
#include "race/track_path.h"
#include "test_support/car_classes.h"

// A point-mass lap along the path centre from the class figures: the middle
// of each range, corners at the lateral grip, braking at the deceleration
// that stops from 100 km/h in the stopping distance, accelerating at the mean
// of 0-100 km/h, no faster than the top speed. Seconds.
inline double ReferenceLap(TrackPath& path, const ClassRange& c) {
  const double lateral = 0.5 * (c.Lateral[0] + c.Lateral[1]) * 9.81;
  const double v100 = 100.0 / 3.6;
  const double braking = v100 * v100 / (c.Braking[0] + c.Braking[1]);
  const double accel = v100 / (0.5 * (c.Accel[0] + c.Accel[1]));
  const double top = 0.5 * (c.Top[0] + c.Top[1]) / 3.6;
  ComputePathCurvature(path);
  const int n = path.NodeCount;
  std::vector<double> v((size_t)n), d((size_t)n);
  for (int i = 0; i < n; ++i) {
    const PathNode& a = path.Nodes[i];
    const PathNode& b = path.Nodes[(i + 1) % n];
    d[(size_t)i] = std::hypot(((int64_t)b.Position.x - a.Position.x) / 65536.0, ((int64_t)b.Position.y - a.Position.y) / 65536.0);
    const double k = std::fabs(a.Curvature);
    v[(size_t)i] = k > 1e-6 ? std::min(top, std::sqrt(lateral / k)) : top;
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < 2 * n; ++k) {
      const int i = (2 * n - k) % n, j = (i + n - 1) % n;  // backwards: braking
      v[(size_t)j] = std::min(v[(size_t)j], std::sqrt(v[(size_t)i] * v[(size_t)i] + 2.0 * braking * d[(size_t)j]));
    }
  for (int k = 0; k < 2 * n; ++k) {
    const int i = k % n, j = (i + 1) % n;  // forwards: accelerating
    v[(size_t)j] = std::min(v[(size_t)j], std::sqrt(v[(size_t)i] * v[(size_t)i] + 2.0 * accel * d[(size_t)i]));
  }
  double time = 0.0;
  for (int i = 0; i < n; ++i) time += 2.0 * d[(size_t)i] / (v[(size_t)i] + v[(size_t)((i + 1) % n)]);
  return time;
}

// Target speeds along a racing line: corner speeds from the curvature and
// grip, then a braking pass backwards and an acceleration pass forwards.
#include <cmath>
#include <vector>

#include "race/racing_line.h"

namespace {

constexpr float G = 9.81f;
constexpr float TopSpeed = 200.0f;
constexpr float MinSpeed = 1.0f;  // carried and corner speeds never fall below
constexpr float MinStep = 0.01f;  // metres: shorter steps change nothing

// Horizontal metres. The subtraction is done in 64 bits because two 16.16 coordinates, say 30000
// and -30000, can differ by more than 32 bits hold.
float Distance(const PathInfoNode& a, const PathInfoNode& b) {
  const float dx = (float)((int64_t)b.Point.x - a.Point.x) / 65536.0f;
  const float dy = (float)((int64_t)b.Point.y - a.Point.y) / 65536.0f;
  return std::sqrt(dx * dx + dy * dy);
}

float Height(const PathInfoNode& node) { return (float)node.Point.z / 65536.0f; }

// B's target becomes the speed reached from A when that is lower (1); the
// speed carried on is B's target, at least MinSpeed.
int Lower(PathInfoNode& b, float next, float* v) {
  int lowered = 0;
  if (!(next >= MinSpeed)) next = MinSpeed;  // also a NaN
  // Targets are only ever lowered, so after both passes a node keeps the lowest of its corner,
  // braking and accelerating speeds.
  if (next < b.TargetSpeed) {
    b.TargetSpeed = next;
    lowered = 1;
  }
  *v = b.TargetSpeed;
  // The carried speed stays at 1 or more even where the target is 0, because the steps divide by
  // it.
  if (!(*v >= MinSpeed)) *v = MinSpeed;
  return lowered;
}

// Runs step(a, b, v) along the line: backwards for braking, forwards for
// accelerating. An open line runs end to end; a closed one once round and on
// until a step changes nothing (at most twice more round).
template <typename Step>
void RunPass(PathInfo& line, int closed, int backwards, Step step) {
  const int n = line.NodeCount;
  if (n < 2) return;
  if (!closed) {
    int i = backwards ? n - 1 : 0;
    float v = std::fmax(MinSpeed, line.Nodes[i].TargetSpeed);
    for (int k = 0; k + 1 < n; ++k) {
      const int j = backwards ? i - 1 : i + 1;
      step(line.Nodes[i], line.Nodes[j], &v);
      i = j;
    }
    return;
  }
  // Starts so that the first step lands on the node at the other side of the seam: n - 1 going
  // backwards, 0 going forwards.
  int i = backwards ? 0 : n - 1;
  float v = std::fmax(MinSpeed, line.Nodes[i].TargetSpeed);
  for (int k = 0; k < 3 * n; ++k) {
    const int j = backwards ? (i + n - 1) % n : (i + 1) % n;
    const int lowered = step(line.Nodes[i], line.Nodes[j], &v);
    i = j;
    // The first n steps always run. After that, a step that lowers nothing carries on the same
    // speed as the round before, so the remaining steps would repeat.
    if (k >= n - 1 && !lowered) break;
  }
}

int SpeedStep(const PathInfoNode& a, PathInfoNode& b, float* v, float h, float f, float c) {
  const float d = Distance(a, b);
  const float lateral = b.Grip * (c > 0.0001f ? h + c * *v * *v : h) * G;  // as the corners
  // The sideways acceleration that b's bend asks for at the speed carried from a.
  const float need = *v * *v * std::fabs(b.Curvature);
  b.Lateral = lateral;
  // Friction circle: what cornering uses is not left for braking or power. With lateral 10 and
  // need 6 the share is 0.8, giving 8 times f; with need at or above lateral it is 0.
  b.Longitudinal = f * (lateral > need ? std::sqrt(1.0f - (need / lateral) * (need / lateral)) : 0.0f) * lateral;
  float next = *v;
  // Distance over the mean speed gives the time of the step. From 20 m/s with 5 m/s^2 over 10 m
  // the mean is 21.25, so next is about 22.35.
  if (d >= MinStep) next = *v + b.Longitudinal * d / (*v + b.Longitudinal * (d / *v) * 0.5f);
  return Lower(b, next, v);
}

// The braking (limit the brake ratio) or accelerating (limit the power
// ratio) step with drag and slope.
int SlopeStep(const PathInfoNode& a, PathInfoNode& b, float* v, float limit, float dragRatio, int braking) {
  // Unlike SpeedStep, this reads the node's stored longitudinal value and leaves it unchanged.
  const float d = Distance(a, b);
  float next = *v;
  if (d >= MinStep) {
    const float slope = (Height(b) - Height(a)) / d;
    const float vm = *v + b.Longitudinal * (d / *v) * 0.5f;
    if (vm > 0.0f) {
      // The braking limit is an acceleration as it stands, while the power limit is divided by the
      // speed: 200 at 50 m/s allows 4 m/s^2. Drag helps braking and hinders accelerating.
      if (braking)
        next = *v + (d / vm) * (vm * vm * dragRatio + slope * G + std::fmin(b.Longitudinal, limit));
      else
        next = *v + (d / vm) * (std::fmin(b.Longitudinal, limit / vm) - slope * G - vm * vm * dragRatio);
    }
  }
  return Lower(b, next, v);
}

int IsClosed(const TrackPath& path) { return path.Flags & TrackPath::Closed; }

// An open line starts and ends at rest. This must come before the passes, which spread the zeros
// inwards as braking and accelerating ramps.
void OpenEnds(PathInfo& line, int closed) {
  if (closed || line.NodeCount < 1) return;
  line.Nodes[0].TargetSpeed = 0.0f;
  line.Nodes[line.NodeCount - 1].TargetSpeed = 0.0f;
}

}  // namespace

void PathInfo::ComputeSpeeds(const TrackPath& path, float c, int skill, float brakeRatio, float powerRatio) {
  if (!Nodes || NodeCount <= 0 || NodeCount != path.NodeCount) return;
  const float sf = SkillFactor(skill);
  const float h = sf * 0.8f * 1.0f, g = sf * 0.8f * 1.0f;
  const float threshold = h / (TopSpeed * TopSpeed);
  for (int i = 0; i < NodeCount; ++i) {
    PathInfoNode& node = Nodes[i];
    const float k = std::fabs(node.Curvature);
    // Also keeps a zero curvature away from the division below.
    if (!(k > threshold)) {
      node.TargetSpeed = TopSpeed;
      continue;
    }
    float lateral = h * node.Grip * G, v = std::sqrt(lateral / k);
    // Downforce raises the grip with speed, and the speed follows from the grip, so the two are
    // iterated. With h 0.8, grip 1, c 0.0001 and curvature 0.02 the speed goes from 19.8 to about
    // 20.3 m/s.
    if (c > 0.0001f) {
      for (int n = 0; n < 5; ++n) {
        v = std::sqrt(lateral / k);
        lateral = (h + c * v * v) * node.Grip * G;
      }
      v = std::sqrt(lateral / k);
    }
    node.TargetSpeed = std::fmax(MinSpeed, v);
  }
  const int closed = IsClosed(path);
  OpenEnds(*this, closed);
  // The factor is 1 / 9.81, which turns the brake ratio into a multiple of G before the lower of
  // it and g is taken.
  const float fb = std::fmin(g, brakeRatio * 0.101936795f);
  RunPass(*this, closed, 1, [&](PathInfoNode& a, PathInfoNode& b, float* v) { return SpeedStep(a, b, v, h, fb, c); });
  RunPass(*this, closed, 0, [&](PathInfoNode& a, PathInfoNode& b, float* v) {
    return SpeedStep(a, b, v, h, std::fmin(g, powerRatio / *v), c);
  });
}

void PathInfo::RefineSpeeds(const TrackPath& path, int skill, float powerRatio, float brakeRatio, float dragRatio) {
  if (!Nodes || NodeCount <= 0 || NodeCount != path.NodeCount) return;
  const int n = NodeCount;
  const float threshold = SkillFactor(skill) * 1.0f / (TopSpeed * TopSpeed);
  static const float weights[7] = {1, 2, 3, 4, 3, 2, 1};
  std::vector<float> smoothed((size_t)n);
  for (int j = 0; j < n; ++j) {
    float sum = 0.0f;
    // The weights add up to 16. The double remainder wraps negative indices: with 100 nodes, node
    // 0 reads 97, 98 and 99 too.
    for (int k = -3; k <= 3; ++k) sum += weights[k + 3] * Nodes[((j + k) % n + n) % n].Lateral;
    smoothed[(size_t)j] = sum / 16.0f;
  }
  for (int j = 0; j < n; ++j) {
    PathInfoNode& node = Nodes[j];
    const float k = std::fabs(node.Curvature);
    if (!(k > threshold)) {
      node.TargetSpeed = TopSpeed;
      continue;
    }
    const float bank = std::fabs(node.Bank * G);
    // A bank of the same sign as the curvature helps the car round. With lateral 10, bank 0.1 and
    // curvature 0.02 the speed is about 23.4 m/s, against 21.2 with the opposite sign.
    const float radicand = node.Curvature * node.Bank > 0.0f ? smoothed[(size_t)j] + bank : smoothed[(size_t)j] - bank;
    const float v = radicand > 0.0f ? std::sqrt(radicand / k) : 0.0f;
    node.TargetSpeed = v >= MinSpeed ? v : MinSpeed;
  }
  const int closed = IsClosed(path);
  OpenEnds(*this, closed);
  RunPass(*this, closed, 1, [&](PathInfoNode& a, PathInfoNode& b, float* v) {
    return SlopeStep(a, b, v, brakeRatio, dragRatio, 1);
  });
  RunPass(*this, closed, 0, [&](PathInfoNode& a, PathInfoNode& b, float* v) {
    return SlopeStep(a, b, v, powerRatio, dragRatio, 0);
  });
}

float EstimateLapTime(const TrackPath& path, const PathInfo& line) {
  const int n = line.NodeCount;
  if (n < 2 || !line.Nodes) return 0.0f;
  const int pairs = IsClosed(path) ? n : n - 1;
  double time = 0.0;
  for (int i = 0; i < pairs; ++i) {
    const PathInfoNode& a = line.Nodes[i];
    const PathInfoNode& b = line.Nodes[(i + 1) % n];
    const float sum = a.TargetSpeed + b.TargetSpeed;
    // Time at constant acceleration is distance over mean speed: 10 m between 20 and 30 m/s takes
    // 0.4 s. A pair with both speeds 0 adds nothing instead of dividing by zero.
    if (sum > 0.0f) time += 2.0 * Distance(a, b) / sum;
  }
  return (float)time;
}

// Small driving paths built in memory for the racing-line tests: every node
// on a polyline with its direction, road edges and outer limits.
#pragma once
#include <cmath>
#include <memory>
#include <vector>

#include "race/track_path.h"

struct PathPoint {
  double X, Y, Z;
};

class TestPath {
 public:
  // Road edges at +-half road, outer limits 2 m further out.
  TestPath(const std::vector<PathPoint>& points, int closed, float halfRoad = 6.0f) {
    const int n = (int)points.size();
    nodes_.reset(new PathNode[n]);
    for (int i = 0; i < n; ++i) {
      PathNode& node = nodes_[i];
      node.Position = FixedVec{(int32_t)std::lround(points[i].X * 65536.0), (int32_t)std::lround(points[i].Y * 65536.0),
                               (int32_t)std::lround(points[i].Z * 65536.0)};
      const PathPoint& a = points[i > 0 ? i - 1 : closed ? n - 1 : 0];
      const PathPoint& b = points[i + 1 < n ? i + 1 : closed ? 0 : n - 1];
      double dx = b.X - a.X, dy = b.Y - a.Y, l = std::hypot(dx, dy);
      if (l <= 0.0) dx = 0.0, dy = 1.0, l = 1.0;
      node.Direction = Vec3{(float)(dx / l), (float)(dy / l), 0.0f};
      node.LeftLimit = -halfRoad;
      node.RightLimit = halfRoad;
      node.LeftOuter = -halfRoad - 2.0f;
      node.RightOuter = halfRoad + 2.0f;
    }
    Path.Nodes = nodes_.get();
    Path.NodeCount = n;
    Path.Flags = (closed ? TrackPath::Closed : 0) | TrackPath::Driving;
  }
  ~TestPath() { Path.Nodes = nullptr; }
  TrackPath Path;

 private:
  std::unique_ptr<PathNode[]> nodes_;
};

// Anticlockwise when seen from above (x right, y up), spaced about step m.
inline std::vector<PathPoint> CirclePoints(double r, double step) {
  const int n = (int)std::lround(2.0 * M_PI * r / step);
  std::vector<PathPoint> p;
  for (int i = 0; i < n; ++i) p.push_back({r * std::cos(2.0 * M_PI * i / n), r * std::sin(2.0 * M_PI * i / n), 0.0});
  return p;
}

// A closed loop r(theta) = r0 (1 + a cos(k theta)), anticlockwise.
inline std::vector<PathPoint> PolarLoop(double r0, double a, int k, int n) {
  std::vector<PathPoint> p;
  for (int i = 0; i < n; ++i) {
    const double t = 2.0 * M_PI * i / n, r = r0 * (1.0 + a * std::cos(k * t));
    p.push_back({r * std::cos(t), r * std::sin(t), 0.0});
  }
  return p;
}

// Two straights of length l joined by half circles of radius r, driven
// clockwise (or anticlockwise), nodes about step m apart.
inline std::vector<PathPoint> Oval(double l, double r, double step, int clockwise = 1) {
  std::vector<PathPoint> p;
  const int straight = (int)std::lround(l / step), bend = (int)std::lround(M_PI * r / step);
  for (int i = 0; i < straight; ++i) p.push_back({r, l * i / straight, 0.0});
  for (int i = 0; i < bend; ++i) {
    const double t = M_PI * i / bend;
    p.push_back({r * std::cos(t), l + r * std::sin(t), 0.0});
  }
  for (int i = 0; i < straight; ++i) p.push_back({-r, l - l * i / straight, 0.0});
  for (int i = 0; i < bend; ++i) {
    const double t = M_PI + M_PI * i / bend;
    p.push_back({r * std::cos(t), r * std::sin(t), 0.0});
  }
  // That ran anticlockwise: turn it round.
  if (!clockwise) return p;
  return std::vector<PathPoint>(p.rbegin(), p.rend());
}

// An open road winding left and right up and down a hill.
inline std::vector<PathPoint> HillRoad(int n, double step) {
  std::vector<PathPoint> p;
  double x = 0.0, y = 0.0, heading = 0.0;
  for (int i = 0; i < n; ++i) {
    p.push_back({x, y, 25.0 * std::sin(i * step / 300.0)});
    heading += 0.05 * std::sin(i * step / 80.0);
    x += step * std::sin(heading);
    y += step * std::cos(heading);
  }
  return p;
}

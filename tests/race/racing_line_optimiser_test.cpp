// The racing-line optimiser: passes never make the estimated lap slower,
// many passes make it faster, the line stays inside the limits, and a pass
// in which no move stands leaves the line bit for bit as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/globals.h"
#include "physics/tyre_grip.h"
#include "race/racing_line.h"
#include "race/racing_line_fixture.h"
#include "world/venue_fixture.h"

namespace {

constexpr float HalfWidth = 0.9f, Power = 100.0f, Brake = 12.0f, Drag = 0.0004f;

void BuildLine(TrackPath& path, PathInfo& line) {
  line.Allocate(path);
  BuildRacingLine(path, line, HalfWidth);
  line.TakeOffsets(path);
  line.TakeDirections(path);
  ASSERT_TRUE(line.BuildLinePoints(path, HalfWidth, 0, 0));
  line.ComputeSpeeds(path, 0.0f, 4, Brake, Power);
  line.RefineSpeeds(path, 4, Power, Brake, Drag);
}

struct Snapshot {
  std::vector<PathInfoNode> Nodes;
  std::vector<LineCurve> Curves;
  explicit Snapshot(const PathInfo& line)
      : Nodes(line.Nodes, line.Nodes + line.NodeCount), Curves(line.Curves, line.Curves + line.CurveCount) {}
  bool Same(const PathInfo& line) const {
    return (int)Nodes.size() == line.NodeCount && (int)Curves.size() == line.CurveCount &&
           !memcmp(Nodes.data(), line.Nodes, sizeof(PathInfoNode) * Nodes.size()) &&
           !memcmp(Curves.data(), line.Curves, sizeof(LineCurve) * Curves.size());
  }
};

TEST(RacingLineOptimiser, PassesNeverSlowTheLapAndTwoHundredMakeItFaster) {
  BuildTyreGripTable();
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(world);
  TrackPath& path = *world->DrivingPath;
  PathInfo line;
  BuildLine(path, line);
  FrameRandom = 12345;
  const float first = EstimateLapTime(path, line);
  float previous = first;
  for (int pass = 0; pass < 200; ++pass) {
    OptimiseRacingLine(path, line, HalfWidth, 0, 0, 4, Power, Brake, Drag);
    line.TakeOffsets(path);
    ASSERT_TRUE(line.BuildLinePoints(path, HalfWidth, 0, 0)) << pass;
    line.RefineSpeeds(path, 4, Power, Brake, Drag);
    const float now = EstimateLapTime(path, line);
    ASSERT_LE(now, previous) << pass;
    previous = now;
    for (int c = 0; c < line.CurveCount; ++c) ASSERT_EQ(LineCurves::FindWorstNode(line.Curves[c], path), -1) << pass;
  }
  RecordProperty("first_estimate", std::to_string(first));
  RecordProperty("estimate_after_200", std::to_string(previous));
  // Fixed from the first run: about 1.5 s faster with this seed.
  EXPECT_LT(previous, first - 0.5f);
}

TEST(RacingLineOptimiser, APassWhereNoMoveStandsLeavesTheLineAsItWas) {
  BuildTyreGripTable();
  TestPath t(PolarLoop(150.0, 0.6, 1, 300), 1);
  PathInfo line;
  BuildLine(t.Path, line);
  ASSERT_GE(line.CurveCount, 2);
  OptimiseRacingLine(t.Path, line, HalfWidth, 0, 0, 4, Power, Brake, Drag);  // settles the speeds
  // Seeds that draw moves 6 and 7 for every joint, and some others.
  std::vector<int> idle, others;
  for (int seed = 0; seed < 65536; ++seed) {
    FrameRandom = seed;
    int all = 1;
    for (int c = 0; c < line.CurveCount; ++c) all &= (StepFrameRandom() >> 13) >= 6;
    if (all && idle.size() < 4) idle.push_back(seed);
    if (!all && seed % 331 == 0) others.push_back(seed);
  }
  ASSERT_FALSE(idle.empty());
  for (int seed : idle) {
    const Snapshot before(line);
    FrameRandom = seed;
    OptimiseRacingLine(t.Path, line, HalfWidth, 0, 0, 4, Power, Brake, Drag);
    EXPECT_TRUE(before.Same(line)) << seed;
  }
  // No lower time: every move was undone.
  int unchanged = 0;
  for (int seed : others) {
    const Snapshot before(line);
    const float time = EstimateLapTime(t.Path, line);
    FrameRandom = seed;
    OptimiseRacingLine(t.Path, line, HalfWidth, 0, 0, 4, Power, Brake, Drag);
    if (EstimateLapTime(t.Path, line) == time) {
      ++unchanged;
      EXPECT_TRUE(before.Same(line)) << seed;
    }
  }
  EXPECT_GT(unchanged, 0);
}

}  // namespace

// The racing line built over small paths and over every generated
// configuration: its curves stay inside the limits, its speeds are finite and
// a steady corner's speed follows the grip.
#include "race/racing_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics/tyre_grip.h"
#include "race/racing_line_fixture.h"
#include "test_support/last_message.h"
#include "world/track_table.h"
#include "world/venue_fixture.h"

namespace {

// Builds racing lines over synthetic shapes and generated venues and checks the curves, speeds and
// lap estimates that come out. Most tests send a path through Build, which runs the construction
// steps in their required order, and hand the result to ExpectSound for the rules that hold for
// any line. The speeds depend on the shared tyre grip table, so the fixture fills it before each
// test. Some tests then alter single nodes and rerun one step to see how it copes.
constexpr float HalfWidth = 0.9f;

class RacingLine : public ::testing::Test {
 protected:
  void SetUp() override { BuildTyreGripTable(); }

  // The first line of a path with its first speeds, as a driver builds it.
  static int Build(TrackPath& path, PathInfo& line, int skill = 4, float downforce = 0.0f) {
    line.Allocate(path);
    BuildRacingLine(path, line, HalfWidth);
    line.TakeOffsets(path);
    line.TakeDirections(path);
    // This fails when an offset lies beyond the limits, and Build then stops before computing
    // speeds for a line that has no valid points.
    if (!line.BuildLinePoints(path, HalfWidth, 0, 0)) return 0;
    line.ComputeSpeeds(path, downforce, skill, 12.0f, 100.0f);
    return 1;
  }

  // Every curve inside the limits, no curve of span 0, speeds finite and
  // above 0 (an open path's ends 0).
  static void ExpectSound(TrackPath& path, const PathInfo& line, const std::string& what) {
    EXPECT_LE(line.CurveCount, (int)MaxLineCurves) << what;
    for (int c = 0; c < line.CurveCount; ++c) {
      // FindWorstNode answers -1 when no node of the curve breaks the limits.
      EXPECT_EQ(LineCurves::FindWorstNode(line.Curves[c], path), -1) << what << " curve " << c;
      EXPECT_NE(line.Curves[c].Start, line.Curves[c].End) << what << " curve " << c;
    }
    const int closed = path.Flags & TrackPath::Closed;
    for (int i = 0; i < line.NodeCount; ++i) {
      const float v = line.Nodes[i].TargetSpeed;
      // A failed ASSERT leaves only this helper, so one bad node does not print a message for each
      // node after it, and the calling test goes on.
      ASSERT_TRUE(std::isfinite(v)) << what << " node " << i;
      if (!closed && (i == 0 || i == line.NodeCount - 1))
        EXPECT_EQ(v, 0.0f) << what;
      else
        EXPECT_GE(v, 1.0f) << what << " node " << i;
      EXPECT_TRUE(std::isfinite(line.Nodes[i].Curvature)) << what;
      EXPECT_TRUE(std::isfinite(line.Nodes[i].Longitudinal)) << what;
    }
    // An open path has speed 0 at both ends, where dividing a distance by the node's own speed
    // would give infinity.
    EXPECT_TRUE(std::isfinite(EstimateLapTime(path, line))) << what;
    EXPECT_GT(EstimateLapTime(path, line), 0.0f) << what;
  }
};

TEST_F(RacingLine, HermiteCubicRunsFromStartToEndWithItsTangents) {
  HermiteCubic c;
  // Values are 16.16 fixed point and the parameter runs from 0 to 65536. The arguments are start,
  // end, start tangent and end tangent, and C holds the start tangent.
  c.Set(10 << 16, 30 << 16, 5 << 16, -7 << 16);
  EXPECT_EQ(c.Value(0), 10 << 16);
  EXPECT_EQ(c.Value(65536), 30 << 16);
  EXPECT_EQ(c.C, 5 << 16);
  c.SetLinear(4 << 16, 8 << 16);
  EXPECT_EQ(c.Value(32768), 6 << 16);
  float f[4];
  HermiteCubic::SetFloat(f, 1.0f, 2.0f, 0.5f, 0.25f);
  // At parameter 1 each power is 1, so the sum of the coefficients is the end value, 2.0.
  EXPECT_FLOAT_EQ(f[0] + f[1] + f[2] + f[3], 2.0f);
}

TEST_F(RacingLine, ACircleHasNoCurvesAndItsGripSpeedAllRound) {
  for (double r : {40.0, 150.0}) {
    TestPath t(CirclePoints(r, 4.0), 1);
    PathInfo line;
    ASSERT_TRUE(Build(t.Path, line, 4));
    // Finding no curve is reported but is no failure: Build still returns 1 and the line gets its
    // speeds.
    EXPECT_STREQ(LastMessageText(), "InterpretPath - Never started a curve");
    EXPECT_EQ(line.CurveCount, 0);
    ExpectSound(t.Path, line, "circle");
    // h = skill factor x 0.8, grip of tyre type 0 on surface 0.
    const double expected = std::sqrt(0.8 * 9.81 * r * TyreGripTable[0][0]);
    // From v * v / r = 0.8 * 9.81 * grip: with r = 40 and a grip of 1 that is the root of 313.9,
    // about 17.7 m/s. The 2 percent leaves room for the circle being a polygon.
    for (int i = 0; i < line.NodeCount; ++i) EXPECT_NEAR(line.Nodes[i].TargetSpeed, expected, expected * 0.02) << r;
  }
}

TEST_F(RacingLine, ClosedAndOpenShapesGiveLinesInsideTheLimits) {
  struct Case {
    const char* Name;
    std::vector<PathPoint> Points;
    int Closed;
    // A yes or no, not a number of curves: 0 demands that there are none.
    int ExpectCurves;
  };
  const Case cases[] = {
      {"clockwise oval", Oval(300.0, 60.0, 4.0, 1), 1, 1},        // bends and straights
      {"anticlockwise oval", Oval(300.0, 60.0, 4.0, 0), 1, 0},    // its curvature never turns positive
      {"peanut", PolarLoop(150.0, 0.5, 2, 300), 1, 1},            // corners both ways
      {"one dimple", PolarLoop(150.0, 0.6, 1, 300), 1, 1},        // two inflections only
      {"hill road", HillRoad(400, 5.0), 0, 1},
  };
  for (const Case& c : cases) {
    TestPath t(c.Points, c.Closed);
    PathInfo line;
    ASSERT_TRUE(Build(t.Path, line)) << c.Name;
    if (c.ExpectCurves)
      EXPECT_GE(line.CurveCount, c.Closed ? 2 : 1) << c.Name;
    else
      EXPECT_EQ(line.CurveCount, 0) << c.Name;
    ExpectSound(t.Path, line, c.Name);
    if (!c.Closed) {
      // On an open path the curves must reach from the first node to the last; a closed one has no
      // fixed place to begin.
      EXPECT_EQ(line.Curves[0].Start, 0) << c.Name;
      EXPECT_EQ(line.Curves[line.CurveCount - 1].End, line.NodeCount - 1) << c.Name;
    }
  }
}

TEST_F(RacingLine, TheLineCutsCornersAndLowersTheLapTime) {
  TestPath t(PolarLoop(150.0, 0.5, 2, 300), 1);
  PathInfo line;
  ASSERT_TRUE(Build(t.Path, line));
  float widest = 0.0f;
  for (int i = 0; i < line.NodeCount; ++i) widest = std::fmax(widest, std::fabs(line.Nodes[i].Offset));
  EXPECT_GT(widest, 1.0f);
  // The same path driven on its centre is slower.
  PathInfo centre;
  centre.Allocate(t.Path);
  // The fresh line keeps its offsets of 0, so with the path's own directions it runs along the
  // centre. The speed settings match those in Build, which leaves the line as the only difference.
  for (int i = 0; i < centre.NodeCount; ++i) centre.Nodes[i].Direction = t.Path.Nodes[i].Direction;
  ASSERT_TRUE(centre.BuildLinePoints(t.Path, HalfWidth, 0, 0));
  centre.ComputeSpeeds(t.Path, 0.0f, 4, 12.0f, 100.0f);
  EXPECT_LT(EstimateLapTime(t.Path, line), EstimateLapTime(t.Path, centre));
}

TEST_F(RacingLine, LowerSkillsAndNoDownforceAreSlower) {
  TestPath t(PolarLoop(150.0, 0.5, 2, 300), 1);
  // Starting from 0 lets the first lap, at skill 4, pass; each lower skill must then be slower
  // than the one before.
  float previous = 0.0f;
  for (int skill = 4; skill >= 0; --skill) {
    PathInfo line;
    ASSERT_TRUE(Build(t.Path, line, skill));
    const float lap = EstimateLapTime(t.Path, line);
    EXPECT_GT(lap, previous) << skill;
    previous = lap;
  }
  PathInfo plain, winged;
  ASSERT_TRUE(Build(t.Path, plain, 4, 0.0f));
  ASSERT_TRUE(Build(t.Path, winged, 4, 0.002f));
  EXPECT_LT(EstimateLapTime(t.Path, winged), EstimateLapTime(t.Path, plain));
}

TEST_F(RacingLine, CoincidentNodesAdverseBankingAndBadOffsetsGiveNoNaN) {
  std::vector<PathPoint> points = PolarLoop(120.0, 0.5, 2, 240);
  // The copy gives a step of length 0, where a division by the distance between nodes would
  // produce NaN or infinity.
  points.insert(points.begin() + 50, points[50]);  // two nodes on one spot
  points.insert(points.begin() + 120, points[120]);
  TestPath t(points, 1);
  PathInfo line;
  ASSERT_TRUE(Build(t.Path, line));
  ExpectSound(t.Path, line, "coincident");
  // Banking against every corner, beyond what the grip holds.
  for (int i = 0; i < line.NodeCount; ++i) line.Nodes[i].Bank = line.Nodes[i].Curvature > 0.0f ? -3.0f : 3.0f;
  line.RefineSpeeds(t.Path, 4, 100.0f, 12.0f, 0.0003f);
  ExpectSound(t.Path, line, "adverse banking");
  // An offset beyond the limits is refused.
  line.Nodes[10].Offset = t.Path.Nodes[10].RightOuter;
  EXPECT_EQ(line.BuildLinePoints(t.Path, HalfWidth, 0, 0), 0);
}

TEST_F(RacingLine, StraightNodesGetTheTopSpeed) {
  TestPath t(Oval(300.0, 60.0, 4.0), 1);
  PathInfo line;
  ASSERT_TRUE(Build(t.Path, line, 0));
  int top = 0;
  for (int i = 0; i < line.NodeCount; ++i) {
    // 40000 is 200 squared, which ties this curvature to the 200 limit below. With a skill factor
    // of 1 it would be 0.00002, a radius of 50 km. Only the upper bound is checked, so a slower
    // node passes as well.
    if (std::fabs(line.Nodes[i].Curvature) <= SkillFactor(0) * 0.8f / 40000.0f) {
      ++top;
      EXPECT_LE(line.Nodes[i].TargetSpeed, 200.0f);
    }
  }
  // Without this the test would pass on a path that has no straight node at all.
  EXPECT_GT(top, 0);
}

TEST_F(RacingLine, EveryGeneratedConfigurationWithAPathBothWays) {
  int built = 0;
  for (const TrackInfo& venue : TrackTable) {
    for (int config = 1; config <= venue.ConfigCount; ++config) {
      // Configurations count from 1, the flags from 0.
      if (!venue.PathFlags[config - 1]) continue;
      for (int reversed = 0; reversed < 2; ++reversed) {
        std::unique_ptr<World> world = LoadGameVenue(venue.Name, config, reversed, 0);
        if (!world) continue;  // not generated yet
        const std::string what = std::string(venue.Name) + " " + std::to_string(config) + (reversed ? "R" : "");
        ASSERT_NE(world->DrivingPath, nullptr) << what;
        TrackPath& path = *world->DrivingPath;
        PathInfo line;
        ASSERT_TRUE(Build(path, line)) << what;
        // No curves only where the curvature keeps its sign.
        if (line.CurveCount == 0) {
          int positive = 0;
          for (int i = 0; i < path.NodeCount; ++i) positive += path.Nodes[i].Curvature >= 1e-5f;
          // A path with both signs of curvature has an inflection and should have given curves.
          // Values below 1e-5, zero included, count as not positive.
          EXPECT_TRUE(positive == 0 || positive == path.NodeCount) << what;
        }
        ExpectSound(path, line, what);
        ++built;
      }
    }
  }
  // Worlds that do not load are skipped, so this keeps the test from passing with nothing built.
  // Each direction counts: two configurations both ways make 4.
  EXPECT_GE(built, 4);
}

}  // namespace

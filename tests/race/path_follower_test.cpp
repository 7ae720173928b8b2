#include <gtest/gtest.h>

#include <cmath>

#include "race/path_follower.h"

namespace {

int32_t M(float metres) { return FloatToFixed(metres); }
FixedVec P(float x, float y) { return FixedVec{M(x), M(y), 0}; }

// A closed square of four nodes 100 m apart, driven anticlockwise from the
// origin: up x = 0, along y = 100, down x = 100, back along y = 0. The road
// runs 4 m to the left and 6 m to the right of each node.
struct SquarePath {
  PathNode nodes[4];
  TrackPath path;
  SquarePath() {
    const float at[4][2] = {{0, 0}, {0, 100}, {-100, 100}, {-100, 0}};
    const Vec3 along[4] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
      nodes[i].Position = P(at[i][0], at[i][1]);
      nodes[i].Direction = along[i];
      nodes[i].LeftLimit = -4.0f;
      nodes[i].RightLimit = 6.0f;
    }
    path.Nodes = nodes;
    path.NodeCount = 4;
    path.NodeSpacing = 100.0f;
  }
};

TEST(PathFollower, FindsTheSegmentHoldingThePoint) {
  SquarePath s;
  PathFollower f;
  f.Path = &s.path;
  struct Case {
    float x, y;
    int node;
  } cases[] = {
      {2, 50, 0},  {0, 0, 0},      {-50, 103, 1}, {-98, 40, 2},  {-30, -2, 3},
      {0, 100, 1},  // a segment holds its start, not its end
      {25, 50, 0},  // 25 m right: within the widened road of node 0 only
      {60, 50, -1}, {-50, 50, -1}, {300, 300, -1},
  };
  for (const Case& c : cases) {
    f.Reset();
    f.FindPosition(P(c.x, c.y), 1);
    EXPECT_EQ(f.Node, c.node) << c.x << ", " << c.y;
    EXPECT_EQ(f.Lost, c.node < 0 ? 1 : 0);
  }
}

TEST(PathFollower, LocateGivesTheFractionAndTheOffsetToTheRight) {
  SquarePath s;
  float fraction, lateral;
  s.path.Locate(0, P(2, 25), &fraction, &lateral);
  EXPECT_FLOAT_EQ(fraction, 0.25f);
  EXPECT_FLOAT_EQ(lateral, 2.0f);
  s.path.Locate(3, P(-75, 3), &fraction, &lateral);  // heading +x: right is -y
  EXPECT_FLOAT_EQ(fraction, 0.25f);
  EXPECT_FLOAT_EQ(lateral, -3.0f);
}

TEST(PathFollower, EnsurePositionSearchesOnlyWhenTheNodeIsUnknown) {
  SquarePath s;
  PathFollower f;
  f.Path = &s.path;
  f.Node = 2;
  EXPECT_EQ(f.EnsurePosition(P(0, 50)), 0);
  EXPECT_EQ(f.Node, 2);
  f.Reset();
  EXPECT_EQ(f.Node, -1);
  EXPECT_EQ(f.EnsurePosition(P(0, 50)), 0);
  EXPECT_EQ(f.Node, 0);
  f.Reset();
  EXPECT_EQ(f.EnsurePosition(P(500, 500)), 1);
  EXPECT_EQ(f.Lost, 1);
  f.Path = nullptr;
  f.Reset();
  EXPECT_EQ(f.EnsurePosition(P(0, 50)), 1);
}

TEST(PathFollower, NextNodeWrapsAfterTheLast) {
  SquarePath s;
  PathFollower f;
  f.Path = &s.path;
  const int next[4] = {1, 2, 3, 0};
  for (int i = 0; i < 4; ++i) {
    f.Node = i;
    EXPECT_EQ(f.NextNode(), next[i]);
  }
}

TEST(PathNode, InterpolatedNodeLiesBetweenItsNodesAndFreesItsLists) {
  SquarePath s;
  s.nodes[0].RightLimit = 8.0f;
  IndexEntry entries[2] = {{7, 0, 0}, {9, 1, 0}};
  IndexList source;
  source.Entries = new IndexEntry[2]{entries[0], entries[1]};
  source.Count = 2;
  s.nodes[0].DeltaLists[2].Assign(source);

  PathNode t;
  t.InitInterpolated(s.nodes[0], s.nodes[1], 0.25f);
  EXPECT_EQ(t.Position.x, 0);
  EXPECT_EQ(t.Position.y, M(25));
  EXPECT_FLOAT_EQ(t.LeftLimit, -4.0f);
  EXPECT_FLOAT_EQ(t.RightLimit, 7.5f);
  EXPECT_NEAR(std::hypot(t.Direction.x, t.Direction.y), 1.0f, 1e-6f);
  EXPECT_LT(t.Direction.x, 0.0f);  // turning toward the next node's heading
  ASSERT_EQ(t.DeltaLists[2].Count, 2);
  EXPECT_EQ(t.DeltaLists[2].Entries[1].Index, 9);
  t.DestroyDeltaLists();
  for (const IndexList& list : t.DeltaLists) {
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.Entries, nullptr);
  }
}

}  // namespace

// A car taken over from received states keeps its place on the track path
// only while it is still near it, and looks for one otherwise.
#include <gtest/gtest.h>

#include "physics/car.h"
#include "race/path_follower.h"

namespace {

FixedVec At(float x, float y) { return FixedVec{FloatToFixed(x), FloatToFixed(y), 0}; }

}  // namespace

TEST(CarEnterTrack, KeepsThePathNodeOnlyNearIt) {
  // Three nodes 100 m apart up the y axis; the road runs 4 m left and 6 m
  // right of each.
  PathNode nodes[3];
  for (int i = 0; i < 3; ++i) {
    nodes[i].Position = At(0.0f, 100.0f * i);
    nodes[i].LeftLimit = -4.0f;
    nodes[i].RightLimit = 6.0f;
  }
  TrackPath path;
  path.Nodes = nodes;
  path.NodeCount = 3;
  struct Case {
    float x, y;
    int startNode, node;
  } cases[] = {
      {2, 50, 0, 0},     {2, 115, 0, 0},  // 15 m past the next node
      {2, 125, 0, 1},                     // 25 m past it: found again further on
      {2, -15, 0, 0},    {2, -25, 0, -1},  // behind its own node
      {25, 50, 0, 0},    {28, 50, 0, -1},  // beyond the right limit and the margin
      {-23, 50, 0, 0},   {-25, 50, 0, -1},
      {2, 150, -1, 1},                    // a follower without a node searches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Car car;
    car.RemoteCar = 1;
    car.Follower->Path = &path;
    car.Follower->Node = c.startNode;
    car.Position = At(c.x, c.y);
    car.EnterTrack();
    EXPECT_EQ(car.Follower->Node, c.node);
    EXPECT_EQ(car.Follower->Lost, c.node < 0 ? 1 : 0);
    EXPECT_EQ(car.RemoteCar, 0);
  }
  for (PathNode& n : nodes) n.DestroyDeltaLists();
}

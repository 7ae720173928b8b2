#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/constants.h"
#include "race/path_follower.h"
#include "platform/message_box.h"
#include "ui/message_lines.h"
#include "world/world.h"

namespace {

int32_t M(float metres) { return FloatToFixed(metres); }
FixedVec P(float x, float y) { return FixedVec{M(x), M(y), 0}; }

// A path of nodes laid by the test: edges 4 m left and 6 m right, outer
// limits 8 m and 10 m.
struct FixturePath {
  PathNode nodes[40];
  TrackPath path;
  void Finish(int count, int closed) {
    for (int i = 0; i < count; ++i) {
      nodes[i].LeftLimit = -4.0f;
      nodes[i].RightLimit = 6.0f;
      nodes[i].LeftOuter = -8.0f;
      nodes[i].RightOuter = 10.0f;
    }
    path.Nodes = nodes;
    path.NodeCount = count;
    path.Flags = closed ? TrackPath::Closed : 0;
    path.NodeSpacing = 10.0f;
  }
};

// 40 nodes round a circle, driven anticlockwise; the sides of the ring's
// segments meet at the nodes.
struct Ring : FixturePath {
  static constexpr float Radius = 100.0f;
  Ring() {
    for (int i = 0; i < 40; ++i) {
      const float a = 2.0f * Pi * (float)i / 40.0f;
      nodes[i].Position = P(Radius * std::cos(a), Radius * std::sin(a));
      nodes[i].Direction = Vec3{-std::sin(a), std::cos(a), 0.0f};
    }
    Finish(40, 1);
  }
  // The point at angle a (radians) and r metres from the centre.
  static FixedVec At(float a, float r = Radius) { return P(r * std::cos(a), r * std::sin(a)); }
  static float NodeAngle(float node) { return 2.0f * Pi * node / 40.0f; }
};

// Ten nodes 10 m apart up the y axis, not closed.
struct Open : FixturePath {
  Open() {
    for (int i = 0; i < 10; ++i) {
      nodes[i].Position = P(0.0f, 10.0f * (float)i);
      nodes[i].Direction = Vec3{0.0f, 1.0f, 0.0f};
    }
    Finish(10, 0);
  }
};

std::string NewestMessage() {
  for (int i = MessageLineTotal - 1; i >= 0; --i)
    if (ShownMessages[i].Text[0]) return ShownMessages[i].Text;
  return "";
}

TEST(PathFollower, FindsTheNodeWhosePlaneThePointHasPassed) {
  Ring ring;
  Open open;
  struct Case {
    const char* what;
    const TrackPath* path;
    FixedVec point;
    int node;
  } cases[] = {
      {"exactly on a node", &ring.path, Ring::At(Ring::NodeAngle(7)), 7},
      {"exactly on node 0", &ring.path, Ring::At(0.0f), 0},
      {"between 39 and 0", &ring.path, Ring::At(Ring::NodeAngle(39.5f)), 39},
      {"half-way along", &ring.path, Ring::At(Ring::NodeAngle(12.5f)), 12},
      // The side offset is measured from the node across its own direction.
      // Right is outward on the anticlockwise ring.
      {"1.9 m past the right edge", &ring.path, Ring::At(Ring::NodeAngle(20.02f), Ring::Radius + 7.9f), 20},
      {"2.1 m past the right edge", &ring.path, Ring::At(Ring::NodeAngle(20.02f), Ring::Radius + 8.1f), -1},
      {"1.9 m past the left edge", &ring.path, Ring::At(Ring::NodeAngle(20.02f), Ring::Radius - 5.9f), 20},
      {"2.1 m past the left edge", &ring.path, Ring::At(Ring::NodeAngle(20.02f), Ring::Radius - 6.1f), -1},
      {"the ring's centre", &ring.path, P(0, 0), -1},
      {"open: on the first node", &open.path, P(0, 0), 0},
      {"open: on the last but one", &open.path, P(1, 85), 8},
      {"open: on the last node", &open.path, P(0, 90), -1},
      {"open: before the first", &open.path, P(0, -1), -1},
  };
  for (const Case& c : cases) {
    PathFollower f;
    f.Path = c.path;
    EXPECT_EQ(f.FindPosition(c.point, 1), c.node) << c.what;
    EXPECT_EQ(f.Node, c.node) << c.what;
    EXPECT_EQ(f.Lost, c.node < 0 ? 1 : 0) << c.what;
  }
}

TEST(PathFollower, LostStaysLostUntilReset) {
  Ring ring;
  PathFollower f;
  f.Path = &ring.path;
  ClearMessages();
  EXPECT_EQ(f.EnsurePosition(P(0, 0)), 1);
  EXPECT_EQ(NewestMessage(), "Follower could not find position");
  // On the road now, but lost: no search until a reset.
  EXPECT_EQ(f.EnsurePosition(Ring::At(Ring::NodeAngle(3.5f))), 1);
  EXPECT_EQ(f.Node, -1);
  f.Reset();
  EXPECT_EQ(f.EnsurePosition(Ring::At(Ring::NodeAngle(3.5f))), 0);
  EXPECT_EQ(f.Node, 3);
  // A known node is kept: EnsurePosition does not search again.
  EXPECT_EQ(f.EnsurePosition(Ring::At(Ring::NodeAngle(30.5f))), 0);
  EXPECT_EQ(f.Node, 3);
  // Without apply the miss is silent.
  ClearMessages();
  f.Reset();
  EXPECT_EQ(f.FindPosition(P(0, 0), 0), -1);
  EXPECT_EQ(NewestMessage(), "");
}

TEST(PathFollower, TheWorldsPathAndItsLightSchemes) {
  Ring ring;
  World world;
  World* saved = CurrentWorld;
  CurrentWorld = &world;
  PathFollower f;  // given no path: the world's
  EXPECT_EQ(f.FindPosition(Ring::At(0.1f), 1), -1);
  EXPECT_EQ(f.Path, nullptr);
  EXPECT_EQ(f.Lost, 1);
  TrackPath config;
  world.ConfigPath = &config;
  EXPECT_EQ(f.FindPosition(Ring::At(0.1f), 1), -1);
  EXPECT_STREQ(LastMessageBoxText(), "BUG : No path to follow");
  world.Path = &ring.path;
  world.LightSchemeCount = 2;
  ring.path.LightImageCount = 1;
  f.Path = nullptr;
  EXPECT_EQ(f.FindPosition(Ring::At(0.1f), 1), -1);
  EXPECT_STREQ(LastMessageBoxText(), "BUG : Path has wrong number of light schemes");
  ring.path.LightImageCount = 2;
  f.Path = nullptr;
  EXPECT_EQ(f.FindPosition(Ring::At(0.1f), 1), 0);
  EXPECT_EQ(f.Path, &ring.path);
  // A path given to the follower is searched as it is.
  Ring other;
  f.Path = &other.path;
  EXPECT_EQ(f.FindPosition(Ring::At(0.1f), 1), 0);
  EXPECT_EQ(f.Path, &other.path);
  world.ConfigPath = nullptr;
  world.Path = nullptr;
  CurrentWorld = saved;
}

void SetList(IndexList& list, std::initializer_list<IndexEntry> entries) {
  IndexList source;
  source.Count = (int)entries.size();
  source.Entries = new IndexEntry[entries.size()];
  int i = 0;
  for (const IndexEntry& e : entries) source.Entries[i++] = e;
  list.Assign(source);
}

TEST(PathFollower, DeltaListsSwitchObjectsAsTheNodesPass) {
  Ring ring;
  // Object 7 of list 0 starts on; node 5 turns it off, node 9 on again.
  // Object 300 of list 2 is on between nodes 38 and 2 (across the wrap).
  SetList(ring.path.StartLists[0], {{7, 1, 0}});
  SetList(ring.nodes[5].DeltaLists[0], {{7, 1, 0}});
  SetList(ring.nodes[9].DeltaLists[0], {{7, 1, 0}});
  SetList(ring.nodes[38].DeltaLists[2], {{300, 4, 0}});
  SetList(ring.nodes[2].DeltaLists[2], {{300, 4, 0}, {(int16_t)-1, 1, 0}});  // 65535: beyond the flag sets
  const struct {
    float at;
    int object7, object300;
  } cases[] = {{4.5f, 1, 4}, {5.0f, 0, 4}, {8.9f, 0, 4}, {9.0f, 1, 4}, {37.5f, 1, 4}, {38.5f, 1, 0}};
  PathFollower f;
  for (const auto& c : cases) {
    f.Path = &ring.path;
    ASSERT_EQ(f.FindPosition(Ring::At(Ring::NodeAngle(c.at)), 1), (int)c.at);
    EXPECT_EQ(f.ObjectFlags[0][7], c.object7) << c.at;
    EXPECT_EQ(f.ObjectFlags[2][300], c.object300) << c.at;
  }
  // Moving on and back again toggles the same bytes.
  f.FindPosition(Ring::At(Ring::NodeAngle(8.5f)), 1);
  f.ApplyNodeDeltas(9);
  EXPECT_EQ(f.ObjectFlags[0][7], 1);
  f.ApplyNodeDeltas(9);
  EXPECT_EQ(f.ObjectFlags[0][7], 0);
  PathFollower plain;
  plain.Path = &ring.path;
  plain.FindPosition(Ring::At(Ring::NodeAngle(4.5f)), 0);
  EXPECT_EQ(plain.ObjectFlags[0][7], 0) << "no lists without apply";
}

TEST(PathFollower, NextNodeWrapsAfterTheLast) {
  Ring ring;
  PathFollower f;
  f.Path = &ring.path;
  const int cases[][2] = {{0, 1}, {38, 39}, {39, 0}};
  for (const auto& c : cases) {
    f.Node = c[0];
    EXPECT_EQ(f.NextNode(), c[1]);
  }
}

TEST(PathNode, InterpolatedNodeMixesItsNodesWithEmptyLists) {
  Open open;
  open.nodes[0].RightLimit = 8.0f;
  open.nodes[1].Direction = Vec3{0.6f, 0.8f, 0.0f};
  open.nodes[0].Echo[5] = 10;
  open.nodes[1].Echo[5] = 20;
  open.nodes[0].SurfaceKind = 3;
  SetList(open.nodes[0].DeltaLists[2], {{7, 1, 0}});
  PathNode t;
  t.InitInterpolated(open.nodes[0], open.nodes[1], 0.25f);
  EXPECT_EQ(t.Position.y, M(2.5f));
  EXPECT_FLOAT_EQ(t.RightLimit, 7.5f);
  EXPECT_FLOAT_EQ(t.RightOuter, 10.0f);
  EXPECT_FLOAT_EQ(t.Direction.x, 0.15f);  // linear, not normalised
  EXPECT_FLOAT_EQ(t.Direction.y, 0.95f);
  EXPECT_EQ(t.Spacing, 48);  // 5 x (10 m x 0.95)
  EXPECT_EQ(t.Echo[5], 13);  // 12.5 rounded away from zero
  EXPECT_EQ(t.SurfaceKind, 3);
  EXPECT_EQ(t.NodeId, -1);
  EXPECT_FLOAT_EQ(t.CrossPoints[0].Lateral, -1.0f);
  EXPECT_FLOAT_EQ(t.CrossPoints[2].Lateral, 1.0f);
  for (const IndexList& list : t.DeltaLists) EXPECT_EQ(list.Count, 0);
}

}  // namespace

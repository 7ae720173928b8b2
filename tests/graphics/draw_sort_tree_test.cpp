#include <gtest/gtest.h>

#include <vector>

#include "graphics/clip_test.h"
#include "graphics/view.h"
#include "graphics/draw_sort_tree.h"
#include "test_support/last_message.h"
#include "ui/message_lines.h"

namespace {

std::vector<int> Order() {
  std::vector<int> keys;
  VisitDrawSortTree([](DrawSortNode* n, void* c) { ((std::vector<int>*)c)->push_back((int)(intptr_t)n->item); }, &keys);
  return keys;
}

void Add(int32_t key, int id, bool keyed = true) {
  DrawSortNode* n = keyed ? AddDrawSortNodeByKey(key) : AddDrawSortNode();
  ASSERT_NE(n, nullptr);
  n->item = (void*)(intptr_t)id;
}

TEST(DrawSortTree, UnkeyedFirstThenFarthestBucketsAndKeys) {
  EXPECT_EQ(ResetDrawSortTree(), -1);
  Add(5, 5);
  Add(9, 9);
  Add(7, 7);
  Add(7, 70);  // equal keys keep their order
  Add(0, 100, false);
  Add(0, 101, false);
  Add(0x1000000 * 3 + 1, 300);
  Add(-4, -4);  // negative keys go to bucket 0
  Add(0x7FFFFFFF, 1500);  // beyond bucket 15
  Add(0x10000000, 1600);
  EXPECT_EQ(Order(), (std::vector<int>{100, 101, 1500, 1600, 300, 9, 7, 70, 5, -4}));
}

TEST(DrawSortTree, FullPoolReportsOnce) {
  ClearMessages();
  ResetDrawSortTree();
  for (int i = 0; i < DrawSortNodeCount; i++) ASSERT_NE(AddDrawSortNodeByKey(i * 1000), nullptr);
  EXPECT_EQ(AddDrawSortNodeByKey(1), nullptr);
  EXPECT_EQ(AddDrawSortNode(), nullptr);
  std::vector<int> order = Order();
  EXPECT_EQ(order.size(), (size_t)DrawSortNodeCount);
  int reports = 0;
  for (const MessageLine& line : ShownMessages) reports += strcmp(line.Text, "MAX ALPHA OBS") == 0;
  EXPECT_EQ(reports, 1);
  ResetDrawSortTree();
  Add(1, 1);
  Order();
  reports = 0;
  for (const MessageLine& line : ShownMessages) reports += strcmp(line.Text, "MAX ALPHA OBS") == 0;
  EXPECT_EQ(reports, 1);
  ClearMessages();
}

TEST(ClipTest, SphereAgainstTheFrustum) {
  const int32_t one = 65536;
  // Side planes at 45 degrees, normals pointing inside.
  const int32_t k = 46341;
  int32_t planes[4][3] = {{k, 0, k}, {-k, 0, k}, {0, k, k}, {0, -k, k}};
  memcpy(ClipPlanes, planes, sizeof planes);
  ClipNear = one / 4;
  struct Case {
    int32_t x, y, z, r;
    int flags;
  } cases[] = {
      {0, 0, 10 * one, one, 0},            // wholly inside
      {0, 0, -2 * one, one, 256},          // wholly before the near plane
      {0, 0, 8193 * one, 1000 * one, 256},  // beyond the far distance whatever its size
      {-10 * one, 0, 10 * one, one, 1 << 2},  // on the first plane
      {-16 * one, 0, 10 * one, one, 256},  // outside it
      {0, 10 * one, 10 * one, one, 1 << 4},   // the fourth plane is bit 4
      {0, -10 * one, 10 * one, one, 1 << 5},  // and the third bit 5
  };
  for (const Case& c : cases) {
    int32_t centre[3] = {c.x, c.y, c.z};
    EXPECT_EQ(ClipTestSphere(centre, c.r), c.flags) << c.x << " " << c.y << " " << c.z;
  }
  // Radius 1 at depth 0.5 crosses the near plane.
  int32_t near[3] = {0, 0, one / 2};
  EXPECT_EQ(ClipTestSphere(near, one) & 0x101, 1);
  // A sphere reaching just to the near plane still counts as crossing it.
  int32_t edge[3] = {0, 0, one / 4 - one};
  EXPECT_EQ(ClipTestSphere(edge, one) & 0x101, 1);
  int32_t past[3] = {0, 0, one / 4 - one - 1};
  EXPECT_EQ(ClipTestSphere(past, one), 256);
}

}  // namespace

// Tyre marks: segments join into marks, stretch between new segments, the ring
// overwrites its oldest slot and the draw window picks stamps over the wrap.
#include <gtest/gtest.h>

#include "graphics/skid_marks.h"

namespace {

FixedVec At(int y) { return FixedVec{0, y * 65536, 0}; }

}  // namespace

TEST(SkidMarks, AMarkGainsASegmentEveryEightCallsAfterTheFirstTwo) {
  ClearSkidMarks();
  int previous = AddSkidMark(At(0), At(0), 1.0f, -1, 0);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(SkidRing[0].Opacity, 0);  // a new mark starts transparent
  std::vector<int> gained;
  for (int call = 1; call <= 20; ++call) {
    const int next = AddSkidMark(At(call), At(call), 0.5f, previous, 0);
    if (next != previous) gained.push_back(call);
    previous = next;
  }
  EXPECT_EQ(gained, (std::vector<int>{1, 2, 10, 18}));
  EXPECT_EQ(SkidCursor, 5);
  // Linked oldest to newest, and the newest was stretched to the last edge.
  EXPECT_EQ(SkidRing[3].Previous, &SkidRing[2]);
  EXPECT_EQ(SkidRing[2].Next, &SkidRing[3]);
  EXPECT_EQ(SkidRing[4].A.y, 20 * 65536);
  EXPECT_EQ(SkidRing[4].Opacity, 128);
}

TEST(SkidMarks, TheRingOverwritesItsOldestSlotAndCutsTheLink) {
  ClearSkidMarks();
  const int first = AddSkidMark(At(0), At(0), 1.0f, -1, 0);
  const int second = AddSkidMark(At(1), At(1), 1.0f, first, 0);
  for (int i = 2; i < SkidRingSize; ++i) AddSkidMark(At(i), At(i), 1.0f, -1, 0);
  EXPECT_EQ(SkidCursor, 0);
  EXPECT_EQ(SkidRingWrapped, 1);
  ASSERT_EQ(SkidRing[second].Previous, &SkidRing[first]);
  EXPECT_EQ(AddSkidMark(At(9000), At(9000), 1.0f, -1, 0), 0);  // the 8193rd takes slot 0
  EXPECT_EQ(SkidRing[second].Previous, nullptr);
  EXPECT_EQ(SkidRing[second].Opacity, 0);
  EXPECT_EQ(SkidCursor, 1);
  // A mark whose last segment is the next to go starts again instead of looping.
  EXPECT_EQ(AddSkidMark(At(1), At(1), 1.0f, 1, 0), 1);
  EXPECT_EQ(SkidRing[1].Previous, nullptr);
}

// (0, 0) draws every stamp below 8192.
TEST(SkidMarks, TheDrawWindowTakesStampsOverTheWrap) {
  struct Case {
    int From, To;
    std::vector<int> Drawn;
  };
  const uint16_t stamps[] = {0, 99, 100, 5000, 59999, 60000, 65535};
  for (const Case& c : {Case{60000, 100, {1, 1, 0, 0, 0, 1, 1}}, Case{100, 5001, {0, 0, 1, 1, 0, 0, 0}},
                        Case{0, 0, {1, 1, 1, 1, 0, 0, 0}}}) {
    ClearSkidMarks();
    for (int i = 0; i < 7; ++i) AddSkidMark(At(i), At(i), 1.0f, -1, stamps[i]);
    DrawSkidMarks(c.From, c.To);
    std::vector<int> drawn;
    for (int i = 0; i < 7; ++i) drawn.push_back(SkidRing[i].Batch != SkidNotDrawn);
    EXPECT_EQ(drawn, c.Drawn) << c.From << ".." << c.To;
  }
}

TEST(SkidMarks, ClearingEmptiesTheRing) {
  ClearSkidMarks();
  AddSkidMark(At(0), At(0), 1.0f, -1, 0);
  ClearSkidMarks();
  EXPECT_EQ(SkidCursor, 0);
  EXPECT_EQ(SkidRingWrapped, 0);
  EXPECT_EQ(SkidRing[0].Next, nullptr);
}

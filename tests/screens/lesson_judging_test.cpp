// Judging a lesson attempt, the training list's locked rows and its go
// button, as tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screens/lesson_files.h"
#include "screens/lesson_judging.h"

namespace {

// Judges made-up attempts against made-up lessons, then checks which rows of the training list are
// open and what its go button offers. Make gives a lesson with limits of 3000, 3500 and 4000,
// Clean gives an attempt without faults, and cases change just the fields they are about. The
// judge returns its message lines, sets the attempt's standard and raises the stored result where
// the new one is better. Both list functions work from the same array of stored results.
Lesson Make(int type, int stopSeconds = 0, float checkpointSpeed = 0.0f) {
  Lesson l{};
  l.LessonType = (uint8_t)type;
  l.StopSeconds = (uint8_t)stopSeconds;
  l.TargetTimes[0] = 3000, l.TargetTimes[1] = 3500, l.TargetTimes[2] = 4000;
  l.CheckpointSpeed = checkpointSpeed;
  return l;
}

// A standard of -1 means none was given, so the judge works it out from the time. A finish time of
// 0 means the course was not completed.
LessonAttempt Clean(int finish) {
  LessonAttempt a{};
  a.FinishTime = finish;
  a.Standard = -1;
  return a;
}

// Standards run from 0, the best, to 3, a fail, while stored results run the other way: 3 minus
// the standard. A time of 3600 lies between 3500 and 4000, so it gives standard 2 and result 1; a
// stored 3 is kept, but a stored 9 is out of range and gets replaced. Limits are inclusive: 3000
// still earns PRO.
TEST(LessonJudging, Attempts) {
  struct Case {
    const char* what;
    Lesson lesson;
    LessonAttempt attempt;
    uint8_t storedBefore;
    std::vector<std::string> lines;
    int standard;
    uint8_t storedAfter;
  };
  LessonAttempt twoCones = Clean(2900);
  twoCones.HitCount = 2;
  LessonAttempt shortStop = Clean(3100);
  // Stop lengths are in hundredths of a second and the lesson's figure in whole seconds, so 5 asks
  // for 500 and 499 just misses it.
  shortStop.StopLength = 499;
  shortStop.CheckpointSpeed = 60.0f;
  LessonAttempt fullStop = shortStop;
  fullStop.StopLength = 500;
  // The stop length stays 0, which has its own message, apart from a stop that was too short.
  LessonAttempt noStop = Clean(3100);
  noStop.CheckpointSpeed = 60.0f;
  // Copies the attempt that passes, so the speed of 49.9 against 50 is its one fault.
  LessonAttempt slowGate = fullStop;
  slowGate.CheckpointSpeed = 49.9f;
  LessonAttempt fourth = Clean(9000);
  // In a race the standard is set beforehand from the finishing place, counted from 0. Third and
  // fourth have the same time of 9000, far over the limit of 4000, yet third passes: the place
  // decides, not the time.
  fourth.Standard = 3;
  LessonAttempt third = Clean(9000);
  third.Standard = 2;
  LessonAttempt everything = Clean(4500);
  // With 4500 for the time this makes four faults at once, which fixes the order of their lines.
  everything.HitCount = 1, everything.PitLimitBroken = 1, everything.CarCollision = 1;
  LessonAttempt timedOut = Clean(0);
  timedOut.TimedOut = 1;
  const std::string passed = "Congratulations!  You passed the test!";
  const std::string but = "You completed the course, but...";
  Case cases[] = {
      {"between the middle and lowest times", Make(LESSON_TIMED), Clean(3600), 0,
       {passed, "", "For this lesson, your standard is : OK"}, 2, 1},
      {"a better result stays", Make(LESSON_TIMED), Clean(3600), 3,
       {passed, "", "For this lesson, your standard is : OK"}, 2, 3},
      {"the best time", Make(LESSON_TIMED), Clean(3000), 1,
       {passed, "", "For this lesson, your standard is : PRO"}, 0, 3},
      {"a stored result above 3 counts as none", Make(LESSON_TIMED), Clean(3400), 9,
       {passed, "", "For this lesson, your standard is : QUICK"}, 1, 2},
      {"two cones", Make(LESSON_TIMED), twoCones, 0, {but, "", "- You hit 2 objects"}, 3, 0},
      {"too slow", Make(LESSON_TIMED), Clean(4001), 0, {but, "", "- You took too long to finish"}, 3, 0},
      {"4.99 s against 5 s", Make(LESSON_STOP, 5, 50.0f), shortStop, 0,
       {but, "", "- You didn't stop for long enough"}, 3, 0},
      {"5 s against 5 s", Make(LESSON_STOP, 5, 50.0f), fullStop, 0,
       {passed, "", "For this lesson, your standard is : QUICK"}, 1, 2},
      {"no stop", Make(LESSON_STOP, 5, 50.0f), noStop, 0, {but, "", "- You didn't make a pit stop"}, 3, 0},
      {"slow at the checkpoint", Make(LESSON_STOP, 5, 50.0f), slowGate, 0,
       {but, "", "- You weren't driving fast enough at the checkpoint"}, 3, 0},
      {"a slow stop test", Make(LESSON_STOP), Clean(4100), 0, {but, "", "- You took too long to stop"}, 3, 0},
      {"fourth in a race", Make(LESSON_RACE), fourth, 0, {but, "", "- You took too long to finish"}, 3, 0},
      {"third in a race", Make(LESSON_RACE), third, 0, {passed, "", "For this lesson, your standard is : OK"}, 2, 1},
      {"a test drive is never too slow", Make(LESSON_TEST_DRIVE), Clean(999999), 0,
       {passed, "", "For this lesson, your standard is : OK"}, 2, 1},
      {"every fault in its order", Make(LESSON_TIMED), everything, 0,
       {but, "", "- You took too long to finish", "- You hit an object", "- You had a collision with another car",
        "- You exceeded the pit lane speed limit"},
       3, 0},
      {"out of time", Make(LESSON_TIMED), timedOut, 0, {"You didn't finish in time!"}, 3, 0},
      {"not finished", Make(LESSON_TIMED), Clean(0), 0, {"You didn't finish the course!"}, 3, 0},
  };
  // Not const, because the judge writes the standard into the attempt.
  for (Case& c : cases) {
    char lines[LessonResultLines][LessonLineSize];
    uint8_t stored = c.storedBefore;
    const int n = JudgeLessonAttempt(c.lesson, &c.attempt, lines, &stored);
    // Takes just the n rows the judge reported; the rest of the buffer is uninitialized.
    std::vector<std::string> got(lines, lines + n);
    EXPECT_EQ(got, c.lines) << c.what;
    EXPECT_EQ(c.attempt.Standard, c.standard) << c.what;
    EXPECT_EQ(stored, c.storedAfter) << c.what;
  }
}

TEST(TrainingList, LockedRowsAndTheGoButton) {
  // With four unpassed lessons the later rows are locked.
  const uint8_t fresh[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<int> selectable;
  for (int row = 0; row < 8; ++row) selectable.push_back(LessonRowSelectable(fresh, 8, row));
  EXPECT_EQ(selectable, (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0}));
  const uint8_t some[8] = {1, 3, 0, 2, 0, 0, 9, 0};  // 9 is no result
  selectable.clear();
  for (int row = 0; row < 8; ++row) selectable.push_back(LessonRowSelectable(some, 8, row));
  // A row is open while fewer than three unpassed lessons lie above it. Row 5 has two, at rows 2
  // and 4, and is open; row 6 has three, as row 5 itself is unpassed, and is locked.
  EXPECT_EQ(selectable, (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0}));
  struct Case {
    const char* what;
    int count, chosen, go;
  } cases[] = {
      {"none chosen: the first lesson", 8, -1, GO_FIRST_LESSON},
      {"a passed lesson: the next", 8, 1, GO_NEXT_LESSON},
      {"two unpassed so far: the next", 8, 4, GO_NEXT_LESSON},
      {"three unpassed so far: again", 8, 5, GO_AGAIN},
      {"the last lesson: never next", 2, 1, GO_AGAIN},
      {"an empty list: no button", 0, -1, GO_NONE},
  };
  // Next is offered only where the following row is open: choosing row 4 leads to row 5, but after
  // row 5 the next is locked, so it says again. The count of 2 cuts the same array short to make
  // row 1 the last lesson.
  for (const Case& c : cases) EXPECT_EQ(TrainingGoButton(some, c.count, c.chosen), c.go) << c.what;
  // Results outside 1 to 3 show as a dash, on both sides of the range.
  EXPECT_STREQ(LessonResultText(0), "-");
  EXPECT_STREQ(LessonResultText(4), "-");
  EXPECT_STREQ(LessonDifficultyText(2), "Hard");
  EXPECT_STREQ(LessonDifficultyText(3), "");
}

}  // namespace

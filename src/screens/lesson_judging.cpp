/*
 * Judges an attempt in one pass over the facts gathered in LessonAttempt and turns it into lines
 * of text, a standard and, on a pass, a stored result. The stored results in turn drive the list:
 * both row selection and the go button count the unpassed lessons up to a row. Results outside 1
 * to 3 count as unpassed everywhere.
 */
#include "screens/lesson_judging.h"

#include <cstdio>
#include <cstring>

#include "screens/lesson_files.h"
#include "ui/text_table.h"

namespace {

int Passed(uint8_t result) { return result >= 1 && result <= 3; }

// A row past the end counts the whole list, and a negative row counts nothing.
int UnpassedUpTo(const uint8_t* results, int count, int row) {
  int unpassed = 0;
  for (int i = 0; i <= row && i < count; ++i) unpassed += !Passed(results[i]);
  return unpassed;
}

}  // namespace

const char* LessonResultText(int result) {
  switch (result) {
    case 1: return Text(T_3a_rsk_okok);
    case 2: return Text(T_3a_rsk_quik);
    case 3: return Text(T_3a_rsk_prof);
    default: return "-";
  }
}

const char* LessonDifficultyText(int difficulty) {
  switch (difficulty) {
    case 0: return Text(T_3g_dif_easy);
    case 1: return Text(T_3g_dif_medi);
    case 2: return Text(T_3g_dif_hard);
    default: return "";
  }
}

int LessonRowSelectable(const uint8_t* results, int count, int row) {
  if (row < 0 || row >= count) return 0;
  // With results 1, 0, 0, 0, 0 row 3 has three unpassed lessons and can be chosen, while row 4 has
  // four and cannot.
  return UnpassedUpTo(results, count, row) < 4;
}

int TrainingGoButton(const uint8_t* results, int count, int chosen) {
  if (count <= 0) return GO_NONE;
  if (chosen < 0 || chosen >= count) return count > 1 ? GO_FIRST_LESSON : GO_NONE;
  // The limit is one lower than for selecting a row, because the next lesson may itself be
  // unpassed: two unpassed up to here make at most three there, which is still selectable.
  if (chosen + 1 < count && UnpassedUpTo(results, count, chosen) < 3) return GO_NEXT_LESSON;
  return GO_AGAIN;
}

int JudgeLessonAttempt(const Lesson& lesson, LessonAttempt* a, char lines[LessonResultLines][LessonLineSize],
                       uint8_t* storedResult) {
  for (int i = 0; i < LessonResultLines; ++i) lines[i][0] = 0;
  const int t = a->FinishTime;
  // An unfinished attempt ends here, so the stored result stays as it was.
  if (t == 0) {
    std::snprintf(lines[0], LessonLineSize, "%s", Text(a->TimedOut ? T_3g_not_time : T_3g_not_fini));
    a->Standard = 3;
    return 1;
  }
  const int type = lesson.LessonType;
  int slow = 0;
  // Other types, such as the test drive, have no time to miss, so slow stays 0.
  if (type == LESSON_TIMED || type == LESSON_STOP) slow = lesson.TargetTimes[2] < t;
  else if (type == LESSON_RACE) slow = a->Standard == 3;
  const int checkpoint = type == LESSON_STOP && a->CheckpointSpeed < lesson.CheckpointSpeed;
  const int noStop = lesson.StopSeconds && a->StopLength <= 0;
  // The lesson gives seconds and the attempt hundredths: with 3 seconds required, a stop of 250 is
  // below 300 and too short. StopSeconds of 0 switches both stop checks off.
  const int shortStop = lesson.StopSeconds && !noStop && a->StopLength < lesson.StopSeconds * 100;
  if (slow || checkpoint || noStop || shortStop || a->HitCount || a->PitLimitBroken || a->CarCollision) {
    int n = 0;
    std::snprintf(lines[n++], LessonLineSize, "%s", Text(T_3g_comp_but));
    ++n;  // an empty line
    auto say = [&](const char* text) {
      if (n < LessonResultLines) std::snprintf(lines[n++], LessonLineSize, "%s", text);
    };
    if (checkpoint) say(Text(T_3g_not_fast));
    if (slow) say(Text(type == LESSON_STOP ? T_3g_slo_stop : T_3g_too_long));
    if (noStop) say(Text(T_3g_nopitstp));
    if (shortStop) say(Text(T_3g_not_long));
    if (a->HitCount == 1) say(Text(T_3g_hit_1_ob));
    if (a->HitCount > 1 && n < LessonResultLines) std::snprintf(lines[n++], LessonLineSize, Text(T_3g_hit_x_ob), a->HitCount);
    if (a->CarCollision) say(Text(T_3g_coll_car));
    if (a->PitLimitBroken) say(Text(T_3g_exce_spd));
    a->Standard = 3;
    return n;
  }
  std::snprintf(lines[0], LessonLineSize, "%s", Text(T_3g_congrats));
  // With targets 6000, 6500 and 7000, a time of 6500 gives standard 1 and so result 2. A race
  // keeps the place judged at the finish.
  if (type != LESSON_RACE) a->Standard = t <= lesson.TargetTimes[0] ? 0 : t <= lesson.TargetTimes[1] ? 1 : 2;
  if (a->Standard < 0 || a->Standard > 2) a->Standard = 2;
  const int result = 3 - a->Standard;
  // A worse pass never lowers an earlier better one, and a null pointer skips the storing.
  if (storedResult && (!Passed(*storedResult) || *storedResult < result)) *storedResult = (uint8_t)result;
  std::snprintf(lines[2], LessonLineSize, Text(T_3g_stndrd_x), LessonResultText(result));
  return 3;
}

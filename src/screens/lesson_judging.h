// The training's rules: how a lesson attempt is judged, which rows of the
// lesson list can be chosen and what the go button opens.
#pragma once
#include <cstdint>

struct Lesson;

// What the lesson screen watched of one attempt.
struct LessonAttempt {
  int HitCount;        // objects hit
  int FinishTime;      // hundredths; 0 not finished
  int TimedOut;        // the time limit ran out
  int PitLimitBroken;  // over the pit-lane speed limit
  int StopLength;      // the longest pit stop, hundredths
  int Standard;        // race lessons: the place (0 first) as judged at the finish, 3 failed; -1 not judged
  int CarCollision;    // touched another car
  float CheckpointSpeed;  // at the checkpoint, in the player's speed unit
};

enum { LessonResultLines = 10, LessonLineSize = 96 };

// Judges the attempt: the result lines (empty lines included), the standard
// (0 best, 1 middle, 2 lowest, 3 failed) into the attempt, and the stored
// result (0 not passed, 1..3) raised to 3 - standard on a pass. Returns the
// number of lines.
int JudgeLessonAttempt(const Lesson& lesson, LessonAttempt* attempt, char lines[LessonResultLines][LessonLineSize],
                       uint8_t* storedResult);
// The rating text of a stored result 1..3; "-" for anything else.
const char* LessonResultText(int result);
// The text of a difficulty 0..2; empty for anything else.
const char* LessonDifficultyText(int difficulty);
// 1 when the row can be chosen: fewer than 4 of the lessons up to and
// including it are unpassed.
int LessonRowSelectable(const uint8_t* results, int count, int row);

enum TrainingGo { GO_FIRST_LESSON, GO_NEXT_LESSON, GO_AGAIN, GO_NONE };
// The training screen's go button for the chosen row (-1 none); an empty
// list offers none.
int TrainingGoButton(const uint8_t* results, int count, int chosen);

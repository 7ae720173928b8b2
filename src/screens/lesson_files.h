// The training lessons' files in "data\lesson": the list "lessons.lll"
// (magic "KVOLLL") that orders the lessons with their difficulty, and one
// definition "<name>.lsn" (magic "KVOLSN", versions 0 to 3) a lesson.
#pragma once
#include <cstdint>

struct BinaryFile;
struct TextBlock;

enum { LessonListVersion = 3, LessonVersion = 3, MaxLessons = 256 };

struct LessonEntry {
  char Name[32];       // file name without extension, terminated
  uint8_t Difficulty;  // 0 easy, 1 medium, 2 hard (others show no text)
  uint8_t Unused[3];
};
static_assert(sizeof(LessonEntry) == 36, "record layout");

struct LessonList {
  int Count = 0;
  LessonEntry* Entries = nullptr;  // at most MaxLessons

  LessonList() = default;
  ~LessonList() { Free(); }
  LessonList(const LessonList&) = delete;
  LessonList& operator=(const LessonList&) = delete;
  // "data\lesson\lessons.lll"; a missing or refused file gives the empty
  // list. 1 when read.
  int Load();
  void Free();
};

// The list's body from an opened file: a count the bytes cannot hold (or a
// negative one) gives the empty list; entries whose name is not a plain
// file name are left out; only the first MaxLessons are kept. 1 when read.
int ReadLessonList(BinaryFile& file, LessonList* list);

enum LessonKind { LESSON_TIMED = 0, LESSON_STOP = 1, LESSON_RACE = 2, LESSON_TEST_DRIVE = 3 };

struct Lesson {
  uint8_t LessonType;
  uint8_t LessonConfig;
  uint8_t StopSeconds;
  uint8_t Spare;           // 0 is read as 1
  int32_t TargetTimes[3];  // hundredths: best, middle, lowest standard
  int32_t StopTimeLimit;
  float CheckpointSpeed;
  char LessonCar[32];
  char LessonTrack[32];
  char LessonLayout[32];   // empty: none
  char LessonPicture[16];
  int32_t Version;

  // "data\lesson\<name>.lsn" read whole: 1 when read, 0 when missing or
  // refused (the record is then left as it was).
  static int Read(Lesson* lesson, const char* name, const char* path);
};

// The body of a lesson file of the version (the name decides the test
// drive rule); 0 when refused, the lesson then untouched.
int ReadLessonBody(BinaryFile& file, int version, const char* name, Lesson* lesson);
// The body written (the content builder); version 3.
void WriteLessonBody(BinaryFile& file, const Lesson& lesson);

// The lesson's texts "data\lesson\<name>_<language>.txt", else with the
// fallback language, else "<name>.txt": three blocks each ended by a line with
// a backslash or the end of the file, the objective (wrapped at 120, three
// lines), the purpose (60, six lines) and the tips (60, nine lines), each
// under its title; a block the file does not reach stays empty. Without a
// file the objective holds the last path tried and 0 is returned.
int LoadLessonTexts(const char* name, TextBlock blocks[3]);

// The lesson list and lesson readers on any bytes (the first byte picks the
// reader): a list holds at most 256 entries, each name terminated and a plain
// file name; an accepted lesson has a known kind and terminated plain names.
#include <cstdint>
#include <cstring>

#include "frame/binary_file.h"
#include "fuzz_support.h"
#include "screens/lesson_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  BinaryFile file;
  int reserved = 0, version = 0;
  file.OpenMemory(data + 1, (int)size - 1, &reserved, &version);
  if (data[0] & 1) {
    LessonList list;
    ReadLessonList(file, &list);
    FUZZ_CHECK(list.Count >= 0 && list.Count <= MaxLessons);
    for (int i = 0; i < list.Count; ++i) {
      FUZZ_CHECK(memchr(list.Entries[i].Name, 0, sizeof list.Entries[i].Name));
      FUZZ_CHECK(IsPlainFileName(list.Entries[i].Name));
    }
    return 0;
  }
  Lesson lesson{};
  if (!ReadLessonBody(file, version, (data[0] & 2) ? "Testdrive" : "lesson", &lesson)) return 0;
  FUZZ_CHECK(lesson.LessonType <= LESSON_TEST_DRIVE && lesson.Spare != 0);
  for (const char* name : {lesson.LessonCar, lesson.LessonTrack}) FUZZ_CHECK(IsPlainFileName(name));
  FUZZ_CHECK(memchr(lesson.LessonLayout, 0, sizeof lesson.LessonLayout));
  FUZZ_CHECK(memchr(lesson.LessonPicture, 0, sizeof lesson.LessonPicture));
  if (data[0] & 2) FUZZ_CHECK(lesson.LessonType == LESSON_TEST_DRIVE && lesson.TargetTimes[2] == 360000);
  return 0;
}

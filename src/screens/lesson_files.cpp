/*
 * Reads the lesson list and the lesson files, writes lesson bodies and loads a lesson's three text
 * blocks. Load and Read open a file and check its header, then pass it to ReadLessonList or
 * ReadLessonBody, which work on any open BinaryFile. Names from these files pass through TakeName
 * before they are kept, because they become parts of paths. A lesson is built in a local and
 * copied out only when everything has been accepted.
 */
#include "screens/lesson_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "frame/binary_file.h"
#include "frame/config_keys.h"
#include "frame/text_block.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/language.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"

namespace {

// A fixed field made a name: terminated within the field and, unless it
// may be empty, a plain file name.
int TakeName(char* out, const char* field, int size, int mayBeEmpty) {
  // A field without a terminating zero is refused, since string functions would run past its end.
  if (!memchr(field, 0, (size_t)size)) return 0;
  std::memcpy(out, field, (size_t)size);
  if (!out[0]) return mayBeEmpty;
  return IsPlainFileName(out);
}

void SayRefused(const char* name) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %.40s", Text(T_3a_cnocolon), name);
  AddErrorMessage(text);
}

}  // namespace

void LessonList::Free() {
  std::free(Entries);
  Entries = nullptr;
  Count = 0;
}

int ReadLessonList(BinaryFile& file, LessonList* list) {
  list->Free();
  const int count = file.ReadInt();
  const int64_t left = file.ReadEnd && file.ReadPtr ? file.ReadEnd - file.ReadPtr : 0;
  // The count comes from the file, so it is held against the bytes left before anything is
  // allocated. The 64-bit product cannot overflow.
  if (file.PastEnd || count < 0 || (int64_t)count * (int64_t)sizeof(LessonEntry) > left) return 0;
  const int kept = count < MaxLessons ? count : MaxLessons;
  // An empty list is a success, with Entries left null.
  if (kept == 0) return 1;
  list->Entries = (LessonEntry*)std::calloc((size_t)kept, sizeof(LessonEntry));
  if (!list->Entries) return 0;
  // Entries beyond MaxLessons are still read, so the file ends up behind the whole list.
  for (int i = 0; i < count; ++i) {
    LessonEntry e{};
    file.ReadBlock(&e, (int)sizeof e);
    if (i >= kept) continue;
    // The target is chosen by Count, not by i, so a refused entry leaves no gap: if the second of
    // three is refused, the third takes its place.
    LessonEntry& to = list->Entries[list->Count];
    // One byte longer than the field, so that even an unterminated name can be shown in the
    // message.
    char raw[sizeof e.Name + 1] = {};
    std::memcpy(raw, e.Name, sizeof e.Name);
    if (!TakeName(to.Name, e.Name, (int)sizeof e.Name, 0)) {
      SayRefused(raw);
      continue;
    }
    to.Difficulty = e.Difficulty;
    ++list->Count;
  }
  return !file.PastEnd;
}

int LessonList::Load() {
  Free();
  BinaryFile file;
  int reserved = 0, version = 0;
  if (!file.Open(nullptr, "data\\lesson\\lessons.lll", "KVOLLL", &reserved, &version, LessonListVersion, 0))
    return 0;
  const int read = ReadLessonList(file, this);
  file.Close();
  // A list that ran past the end of the file may hold some entries already; they are dropped.
  if (!read) Free();
  return read;
}

int ReadLessonBody(BinaryFile& file, int version, const char* name, Lesson* lesson) {
  if (version < 0 || version > LessonVersion) return 0;
  // Everything starts at zero, so the fields that version 0 lacks keep defined values.
  Lesson l{};
  l.Version = version;
  l.LessonType = (uint8_t)file.ReadByte();
  l.LessonConfig = (uint8_t)file.ReadByte();
  l.StopSeconds = (uint8_t)file.ReadByte();
  l.Spare = (uint8_t)file.ReadByte();
  if (l.Spare == 0) l.Spare = 1;
  for (int32_t& t : l.TargetTimes) t = file.ReadInt();
  if (version >= 1) {
    l.StopTimeLimit = file.ReadInt();
    l.CheckpointSpeed = file.ReadFloat();
  }
  char car[32], track[32], layout[32], picture[16];
  file.ReadBlock(car, sizeof car);
  file.ReadBlock(track, sizeof track);
  file.ReadBlock(layout, sizeof layout);
  if (version >= 3) file.ReadBlock(picture, sizeof picture);
  else std::snprintf(picture, sizeof picture, "zzz_default");
  // One test after all the reads is enough, as nothing read so far has left this function.
  if (file.PastEnd || l.LessonType > LESSON_TEST_DRIVE) return 0;
  // The names become paths.
  if (!TakeName(l.LessonCar, car, sizeof car, 0) || !TakeName(l.LessonTrack, track, sizeof track, 0) ||
      !TakeName(l.LessonLayout, layout, sizeof layout, 1) || !TakeName(l.LessonPicture, picture, sizeof picture, 1))
    return 0;
  // Old files named some cars with a suffix: "..DV" and one more character.
  if (version <= 1) {
    // "XYZ_DV1" has 7 characters with D and V at 4 and 5, so it is cut at 3 and becomes "XYZ". The
    // length test keeps the indexes from going below zero.
    const size_t n = std::strlen(l.LessonCar);
    if (n >= 4 && l.LessonCar[n - 3] == 'D' && l.LessonCar[n - 2] == 'V') l.LessonCar[n - 4] = 0;
  }
  // The lesson of this name, in upper or lower case, gets its type and first three targets here,
  // whatever the file says. A null name skips this.
  if (name && !strcasecmp(name, "Testdrive")) {
    l.LessonType = LESSON_TEST_DRIVE;
    l.TargetTimes[0] = l.TargetTimes[1] = 0;
    l.TargetTimes[2] = 360000;
  }
  *lesson = l;
  return 1;
}

int Lesson::Read(Lesson* lesson, const char* name, const char* path) {
  BinaryFile file;
  int reserved = 0, version = 0;
  if (!file.Open(nullptr, path, "KVOLSN", &reserved, &version, LessonVersion, 0)) return 0;
  const int read = ReadLessonBody(file, version, name, lesson);
  file.Close();
  return read;
}

// The order must match ReadLessonBody. All fields are written whatever l.Version says, so the
// header in front needs a version of at least 3, or the reader would skip the later ones.
void WriteLessonBody(BinaryFile& file, const Lesson& l) {
  file.WriteByte(l.LessonType);
  file.WriteByte(l.LessonConfig);
  file.WriteByte(l.StopSeconds);
  file.WriteByte(l.Spare);
  for (int32_t t : l.TargetTimes) file.WriteInt(t);
  file.WriteInt(l.StopTimeLimit);
  int32_t bits;
  // The float's bits are copied unchanged, not converted to a whole number: 1.5 is written as
  // 0x3FC00000.
  std::memcpy(&bits, &l.CheckpointSpeed, 4);
  file.WriteInt(bits);
  file.WriteString(l.LessonCar, 32);
  file.WriteString(l.LessonTrack, 32);
  file.WriteString(l.LessonLayout, 32);
  file.WriteString(l.LessonPicture, 16);
}

namespace {

// 1 when text is left before the end of the file (blank lines skipped).
int MoreText(FILE* f) {
  int ch;
  while ((ch = getc(f)) == '\r' || ch == '\n' || ch == ' ' || ch == '\t') {
  }
  if (ch == EOF) return 0;
  // The first character of the text goes back, so the block reader still gets it.
  ungetc(ch, f);
  return 1;
}

// One block under its title, lines from `keep` on dropped; a block longer
// than the lines it may fill is read to its end.
void ReadBlock(FILE* f, TextBlock& block, const char* title, int width, int keep) {
  block.Clear();
  if (!MoreText(f)) return;
  if (!block.Read(f, title, width)) {
    int ch;
    // The backslash that ends the block is consumed, so the next block starts right behind it.
    while ((ch = getc(f)) != EOF && ch != '\\') {
    }
  }
  block.ClearFrom(keep);
}

}  // namespace

int LoadLessonTexts(const char* name, TextBlock blocks[3]) {
  for (int i = 0; i < 3; ++i) blocks[i].Clear();
  char path[160] = {};
  FILE* f = nullptr;
  const char* languages[2] = {LanguageName, FallbackLanguage};
  for (const char* language : languages) {
    // The first file that opens wins: once f is set, the remaining language is skipped.
    if (f || !language[0] || !IsPlainFileName(language)) continue;
    std::snprintf(path, sizeof path, "data\\lesson\\%s_%s.txt", name, language);
    f = OpenFile(path, "rb");
  }
  if (!f) {
    std::snprintf(path, sizeof path, "data\\lesson\\%s.txt", name);
    f = OpenFile(path, "rb");
  }
  if (!f) {
    // The first block then shows the path tried last, the one without a language.
    std::snprintf(blocks[0].Lines[0], TextBlock::LineSize, "%s", path);
    return 0;
  }
  // The file is read straight through, so its blocks must stand in this order.
  ReadBlock(f, blocks[0], "^7OBJECTIVE", 120, 4);
  ReadBlock(f, blocks[1], "^7PURPOSE", 60, 7);
  ReadBlock(f, blocks[2], "^7TIPS", 60, 10);
  std::fclose(f);
  return 1;
}

// Lesson list and lesson files: versions, the test-drive and old car-name
// rules, and refusals of every truncation, later version and hostile count
// or name.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/binary_file.h"
#include "frame/config_keys.h"
#include "frame/text_block.h"
#include "screens/lesson_files.h"
#include "test_support/temp_folder.h"

namespace {

// Builds lesson files and lesson lists as byte strings and checks what the readers take from them
// or refuse. Field, Int and Float lay down the fixed-size parts, and LessonImage and ListImage
// join them behind an 8-byte header. Most images are read straight from memory; the rest go
// through a temporary folder, which also covers opening, missing files and the version check.
// Field cuts or zero-pads to exactly n bytes, so a text of n characters or more gets no
// terminator, which the refusal cases rely on.
std::string Field(const std::string& text, size_t n) {
  std::string s = text.substr(0, n);
  s.resize(n, '\0');
  return s;
}

// The four bytes go out in the machine's own order.
std::string Int(int32_t v) { return std::string((const char*)&v, 4); }

std::string Float(float f) { return std::string((const char*)&f, 4); }

// The size depends on the version: 120 bytes for version 0, 128 for versions 1 and 2, which add
// the stop limit and checkpoint speed, and 144 for version 3, which adds the picture name. The
// defaults make a good lesson, so a case can spoil one field at a time.
std::string LessonImage(int version, const std::string& car, const std::string& track = "Gravenmoor",
                        const std::string& layout = "cones", const std::string& picture = "cones_pic",
                        int type = 0) {
  std::string s = "KVOLSN";
  // Appended by itself, since a literal assigned to a string would end at its first zero.
  s += '\0';
  s += (char)version;
  s += (char)type;
  s += (char)2;  // configuration
  s += (char)5;  // stop seconds
  s += (char)0;  // read as 1
  s += Int(3000) + Int(3500) + Int(4000);
  if (version >= 1) s += Int(6000) + Float(50.0f);
  s += Field(car, 32) + Field(track, 32) + Field(layout, 32);
  if (version >= 3) s += Field(picture, 16);
  return s;
}

// Opening takes in the header and hands back the version, which the body reader needs to know
// which fields follow. The name comes from the caller because the file does not hold it, and the
// Testdrive rule depends on it.
int ReadImage(const std::string& image, const char* name, Lesson* lesson) {
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(image.data(), (int)image.size(), &reserved, &version);
  return ReadLessonBody(f, version, name, lesson);
}

// The suffix rule applies to versions 0 and 1 and looks for DV just before the last character. It
// drops that ending and the character in front of it, four in all: XRGDV1 keeps XR and ABDVX keeps
// A. DVX has only three characters and stays whole, and from version 2 on nothing is cut.
TEST(LessonFile, VersionsAndTheirRules) {
  struct Case {
    const char* what;
    int version;
    const char* name;
    std::string car;
    const char* car_read;
    const char* picture;
    int32_t stopLimit;
  } cases[] = {
      {"version 3 names its picture", 3, "Cones", "KM7", "KM7", "cones_pic", 6000},
      {"version 2 shows the default picture", 2, "Cones", "KM7", "KM7", "zzz_default", 6000},
      {"version 1 cuts an old DV suffix", 1, "Cones", "XRGDV1", "XR", "zzz_default", 6000},
      {"version 0 has no stop limit", 0, "Cones", "ABDVX", "A", "zzz_default", 0},
      {"a name under four characters is never cut", 0, "Cones", "DVX", "DVX", "zzz_default", 0},
      {"version 2 keeps a DV name", 2, "Cones", "XRGDV1", "XRGDV1", "zzz_default", 6000},
  };
  for (const Case& c : cases) {
    Lesson l{};
    ASSERT_EQ(ReadImage(LessonImage(c.version, c.car), c.name, &l), 1) << c.what;
    EXPECT_EQ(l.Version, c.version) << c.what;
    EXPECT_EQ(l.LessonType, LESSON_TIMED) << c.what;
    EXPECT_EQ(l.LessonConfig, 2) << c.what;
    EXPECT_EQ(l.StopSeconds, 5) << c.what;
    EXPECT_EQ(l.Spare, 1) << c.what << ": 0 is read as 1";
    EXPECT_EQ(l.TargetTimes[2], 4000) << c.what;
    EXPECT_EQ(l.StopTimeLimit, c.stopLimit) << c.what;
    EXPECT_STREQ(l.LessonCar, c.car_read) << c.what;
    EXPECT_STREQ(l.LessonTrack, "Gravenmoor") << c.what;
    EXPECT_STREQ(l.LessonLayout, "cones") << c.what;
    EXPECT_STREQ(l.LessonPicture, c.picture) << c.what;
  }
  // "Testdrive", whatever the file says and without regard to case.
  Lesson t{};
  // The stored type is 1 and the stored times are 3000, 3500 and 4000; the name overrides them
  // all. A lesson may lack a layout, while an empty car name is refused in the next test.
  ASSERT_EQ(ReadImage(LessonImage(3, "KM7", "Gravenmoor", "", "", 1), "TESTdrive", &t), 1);
  EXPECT_EQ(t.LessonType, LESSON_TEST_DRIVE);
  EXPECT_EQ(t.TargetTimes[0], 0);
  EXPECT_EQ(t.TargetTimes[1], 0);
  EXPECT_EQ(t.TargetTimes[2], 360000);
  EXPECT_STREQ(t.LessonLayout, "") << "no layout";
}

// A reader that filled the lesson field by field would leave half of a bad file in it. The
// configuration is read early and the bad names come after it, so a changed 77 would show a write
// made before the checks were done.
TEST(LessonFile, RefusalsLeaveTheLessonAsItWas) {
  const std::string good = LessonImage(3, "KM7");
  struct Case {
    const char* what;
    std::string image;
  } cases[] = {
      {"a car name that is a path", LessonImage(3, "../KM7")},
      {"a track name with a separator", LessonImage(3, "KM7", "a\\b")},
      {"an empty car name", LessonImage(3, "")},
      {"an unterminated layout name", LessonImage(3, "KM7", "Gravenmoor", std::string(32, 'x'))},
      {"an unterminated picture name", LessonImage(3, "KM7", "Gravenmoor", "cones", std::string(16, 'p'))},
      {"an unknown kind", LessonImage(3, "KM7", "Gravenmoor", "cones", "pic", 4)},
  };
  for (const Case& c : cases) {
    Lesson l{};
    l.LessonConfig = 77;
    EXPECT_EQ(ReadImage(c.image, "Cones", &l), 0) << c.what;
    EXPECT_EQ(l.LessonConfig, 77) << c.what;
  }
  // Starts at 8 because the header must be whole to give a version, and stops at 143, one byte
  // short of the good image. A cut inside any field must be refused.
  for (size_t n = 8; n < good.size(); ++n) {
    Lesson l{};
    EXPECT_EQ(ReadImage(good.substr(0, n), "Cones", &l), 0) << "cut at " << n;
  }
  // Files: a later version is refused by the reader, the good one read.
  TempProgramFolder folder;
  folder.Write("data/lesson/good.lsn", good);
  folder.Write("data/lesson/later.lsn", LessonImage(4, "KM7"));
  Lesson l{};
  // The paths given to the reader use backslashes, yet they name the files written above with
  // forward slashes.
  EXPECT_EQ(Lesson::Read(&l, "later", "data\\lesson\\later.lsn"), 0);
  EXPECT_EQ(Lesson::Read(&l, "missing", "data\\lesson\\missing.lsn"), 0);
  ASSERT_EQ(Lesson::Read(&l, "good", "data\\lesson\\good.lsn"), 1);
  EXPECT_STREQ(l.LessonCar, "KM7");
}

// The stated count and the entries really written are separate, so the count can lie. An entry is
// a 32-byte name, a difficulty byte and three zeros, 36 bytes; three of them behind the 12 leading
// bytes make 120. A bad name goes into entry 1, with good ones on both sides.
std::string ListImage(int32_t count, int entries, const char* bad = nullptr) {
  std::string s = "KVOLLL";
  s += '\0';
  s += (char)3;
  s += Int(count);
  for (int i = 0; i < entries; ++i) {
    const std::string name = bad && i == 1 ? bad : "lesson" + std::to_string(i);
    s += Field(name, 32);
    s += (char)(i % 4);
    s += std::string(3, '\0');
  }
  return s;
}

// A count the file cannot hold empties the list instead of giving the part that is there: 4 stated
// with 3 present reads as 0. The huge count times 36 does not fit in 32 bits, so a size check must
// not wrap. A bad name costs just its own entry, and the entries after it move up.
TEST(LessonList, CountsAndNames) {
  struct Case {
    const char* what;
    std::string image;
    int count;
  } cases[] = {
      {"three lessons", ListImage(3, 3), 3},
      {"none", ListImage(0, 0), 0},
      {"a negative count", ListImage(-1, 3), 0},
      {"a count beyond the file", ListImage(4, 3), 0},
      {"a huge count", ListImage(0x7FFFFFFF, 3), 0},
      {"only the first 256 are listed", ListImage(300, 300), 256},
      {"a name that is a path is left out", ListImage(3, 3, "../x"), 2},
      {"an unterminated name is left out", ListImage(3, 3, std::string(32, 'n').c_str()), 2},
  };
  for (const Case& c : cases) {
    BinaryFile f;
    int reserved = 0, version = 0;
    f.OpenMemory(c.image.data(), (int)c.image.size(), &reserved, &version);
    LessonList list;
    ReadLessonList(f, &list);
    ASSERT_EQ(list.Count, c.count) << c.what;
    for (int i = 0; i < list.Count; ++i) EXPECT_NE(list.Entries[i].Name[0], 0) << c.what;
  }
  TempProgramFolder folder;
  LessonList list;
  EXPECT_EQ(list.Load(), 0) << "no list file";
  EXPECT_EQ(list.Count, 0);
  folder.Write("data/lesson/lessons.lll", ListImage(3, 3));
  ASSERT_EQ(list.Load(), 1);
  ASSERT_EQ(list.Count, 3);
  EXPECT_STREQ(list.Entries[2].Name, "lesson2");
  EXPECT_EQ(list.Entries[2].Difficulty, 2);
  std::string later = ListImage(3, 3);
  // Byte 7 of the header is the version; the rest of the image stays valid, so nothing else can
  // cause the refusal.
  later[7] = 4;
  folder.Write("data/lesson/lessons.lll", later);
  EXPECT_EQ(list.Load(), 0) << "a later version";
  // The same list held three lessons from the load before, so a failed load has to clear it.
  EXPECT_EQ(list.Count, 0);
}

// What the content builder writes reads back the same, byte for byte again.
TEST(LessonFile, AWrittenLessonReadsBack) {
  TempProgramFolder folder;
  // Makes the lesson folder exist before the writer creates a file in it.
  folder.Write("data/lesson/.keep", "");
  // Zeroes the whole text fields, so the bytes behind the short names match those read back.
  Lesson l{};
  l.LessonType = LESSON_STOP;
  l.LessonConfig = 3;
  l.StopSeconds = 5;
  // A 0 would come back as 1 and break the byte comparison.
  l.Spare = 1;
  l.TargetTimes[0] = 2000, l.TargetTimes[1] = 2500, l.TargetTimes[2] = 3000;
  l.StopTimeLimit = 4500;
  l.CheckpointSpeed = 60.0f;
  std::strcpy(l.LessonCar, "KM7");
  std::strcpy(l.LessonTrack, "Varkfield");
  std::strcpy(l.LessonLayout, "stop");
  std::strcpy(l.LessonPicture, "stop");
  BinaryFile out;
  ASSERT_EQ(out.Create(nullptr, "data\\lesson\\stop.lsn", "KVOLSN", 0, LessonVersion), 1);
  WriteLessonBody(out, l);
  // The file has to be closed before it is read, so that its contents are complete on disk.
  ASSERT_EQ(out.Close(), 1);
  Lesson back{};
  ASSERT_EQ(Lesson::Read(&back, "stop", "data\\lesson\\stop.lsn"), 1);
  // The version is written by Create and not taken from the lesson, but reading fills it in, so it
  // is set here before comparing.
  l.Version = LessonVersion;
  EXPECT_EQ(std::memcmp(&back, &l, sizeof l), 0);
}

TEST(LessonTexts, ThreeBlocksUnderTheirTitles) {
  TempProgramFolder folder;
  std::string longBlock;
  for (int i = 0; i < 30; ++i) longBlock += "line " + std::to_string(i) + "\n";
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> objective, purpose, tips;
  } cases[] = {
      {"three blocks, CR LF ends", "Go round.\r\n\\\r\nLearn.\r\nMore.\r\n\\\r\nBrake early.\r\n",
       {"^7OBJECTIVE", "Go round."}, {"^7PURPOSE", "Learn.", "More."}, {"^7TIPS", "Brake early."}},
      {"two blocks leave the tips empty", "Go round.\n\\\nLearn.\n", {"^7OBJECTIVE", "Go round."},
       {"^7PURPOSE", "Learn."}, {}},
      {"lines past the block's share are dropped", longBlock + "\\\nLearn.\n",
       {"^7OBJECTIVE", "line 0", "line 1", "line 2"}, {"^7PURPOSE", "Learn."}, {}},
  };
  auto lines = [](const TextBlock& b) {
    std::vector<std::string> v;
    for (int i = 0; i < b.LineCount(); ++i) v.emplace_back(b.Lines[i]);
    return v;
  };
  for (const Case& c : cases) {
    folder.Write("data/lesson/cones.txt", c.file);
    TextBlock blocks[3];
    ASSERT_EQ(LoadLessonTexts("cones", blocks), 1) << c.what;
    EXPECT_EQ(lines(blocks[0]), c.objective) << c.what;
    EXPECT_EQ(lines(blocks[1]), c.purpose) << c.what;
    EXPECT_EQ(lines(blocks[2]), c.tips) << c.what;
  }
  // The player's language first; without any file the path tried shows.
  char saved[sizeof LanguageName];
  // There is no fixture here, so the test keeps the global language name itself and puts it back
  // at the end.
  std::memcpy(saved, LanguageName, sizeof saved);
  std::snprintf(LanguageName, sizeof LanguageName, "Deutsch");
  folder.Write("data/lesson/cones_Deutsch.txt", "Fahren.\n");
  TextBlock blocks[3];
  ASSERT_EQ(LoadLessonTexts("cones", blocks), 1);
  EXPECT_STREQ(blocks[0].Lines[1], "Fahren.");
  EXPECT_EQ(LoadLessonTexts("none", blocks), 0);
  // The path shown is the plain one, without the language, although a language is set.
  EXPECT_STREQ(blocks[0].Lines[0], "data\\lesson\\none.txt");
  std::memcpy(LanguageName, saved, sizeof saved);
}

}  // namespace

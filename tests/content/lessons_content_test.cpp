// The lessons the content builder made: the list opens with the test drive,
// and every lesson reads back with a car and a venue that exist and a text
// of three blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame/text_block.h"
#include "physics/car_tables.h"
#include "platform/paths.h"
#include "screens/lesson_files.h"
#include "world/track_table.h"

namespace {

TEST(LessonContent, EveryGeneratedLessonReadsBack) {
  const std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  LessonList list;
  ASSERT_EQ(list.Load(), 1);
  ASSERT_GE(list.Count, 2);
  EXPECT_STREQ(list.Entries[0].Name, "Testdrive");
  for (int i = 0; i < list.Count; ++i) {
    const std::string name = list.Entries[i].Name;
    EXPECT_LE(list.Entries[i].Difficulty, 2) << name;
    Lesson l{};
    ASSERT_EQ(Lesson::Read(&l, name.c_str(), ("data\\lesson\\" + name + ".lsn").c_str()), 1) << name;
    EXPECT_EQ(l.Version, LessonVersion) << name;
    EXPECT_GE(FindCarCode(l.LessonCar), 0) << name << ": " << l.LessonCar;
    EXPECT_GE(FindTrackInfo(l.LessonTrack, nullptr), 0) << name << ": " << l.LessonTrack;
    EXPECT_LE(l.TargetTimes[0], l.TargetTimes[1]) << name;
    EXPECT_LE(l.TargetTimes[1], l.TargetTimes[2]) << name;
    if (i == 0) EXPECT_EQ(l.LessonType, LESSON_TEST_DRIVE);
    TextBlock blocks[3];
    ASSERT_EQ(LoadLessonTexts(name.c_str(), blocks), 1) << name;
    EXPECT_STREQ(blocks[0].Lines[0], "^7OBJECTIVE") << name;
    EXPECT_STREQ(blocks[1].Lines[0], "^7PURPOSE") << name;
    EXPECT_STREQ(blocks[2].Lines[0], "^7TIPS") << name;
    for (const TextBlock& b : blocks) EXPECT_GE(b.LineCount(), 2) << name << ": a text under every title";
  }
  SetProgramFolder(old);
}

}  // namespace

/*
 * Checks the file helpers against real files that each test writes into a temporary folder owned
 * by the fixture. The helpers get relative paths, some with backslashes and different letter case,
 * and must find those files below the folder; Native builds the full forward-slash path for direct
 * system calls. Failure shows only in the return values, so most tests set up a working case
 * beside a missing file or folder and compare the codes.
 */
#include "frame/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <string>

#include "test_support/file_size_limit.h"
#include "test_support/replacement_leftovers.h"
#include "test_support/temp_folder.h"

namespace {

class FileHelpersTest : public ::testing::Test {
 protected:
  std::string Native(const std::string& relative) const { return folder_.Path() + "/" + relative; }
  // Sets access and write time alike, in whole seconds since 1970, so the expected minutes can be
  // worked out by hand.
  void SetWriteTime(const std::string& relative, time_t seconds) const {
    timeval times[2] = {{seconds, 0}, {seconds, 0}};
    utimes(Native(relative).c_str(), times);
  }
  TempProgramFolder folder_;
};

TEST_F(FileHelpersTest, WriteTimeInMinutesSince1601) {
  folder_.Write("data/skins/b.dat", "b");
  folder_.Write("data/skins/A.dat", "a");
  folder_.Write("data/skins/c.txt", "c");
  // The name sorts before A.dat, so *.DAT would pick this entry if folders counted.
  mkdir(Native("data/skins/0.dat").c_str(), 0755);  // a folder never matches
  SetWriteTime("data/skins/b.dat", 1577836830);     // 2020-01-01 00:00:30 UTC
  SetWriteTime("data/skins/A.dat", 1577836800 + 3600);
  SetWriteTime("data/skins/c.txt", 0);
  // 1970 lies 194074560 minutes after 1601. For b.dat, 1577836830 / 60 is 26297280.5, cut to
  // 26297280, and the sum is 220371840; A.dat is an hour later, so 60 more. No match gives 0.
  struct Case {
    const char* path;
    uint32_t minutes;
  } cases[] = {
      {"data\\skins\\b.dat", 220371840u},  // the Windows file time / 600,000,000
      {"data\\SKINS\\B.DAT", 220371840u},
      {"data\\skins\\*.DAT", 220371900u},   // the first match by name, ignoring case
      {"data\\skins\\?.txt", 194074560u},   // 1 January 1970
      {"data\\skins\\b*", 220371840u},
      {"data\\skins\\*.none", 0u},
      {"data\\skins\\missing.dat", 0u},
      {"data\\skins\\0.dat", 0u},
      {"nofolder\\*.dat", 0u},
      {"", 0u},
  };
  for (const auto& c : cases) EXPECT_EQ(FileTimeMinutes(c.path), c.minutes) << c.path;
}

TEST_F(FileHelpersTest, SizeAndTouch) {
  folder_.Write("five.bin", "12345");
  EXPECT_EQ(FileSize("five.bin"), 5u);
  EXPECT_EQ(FileSize("missing.bin"), 0u);
  // A folder gives 0, just as a missing or an empty file does, so a size of 0 does not tell them
  // apart.
  EXPECT_EQ(FileSize("."), 0u);

  // Touching must keep existing contents and create a missing file empty, but it does not create a
  // missing parent folder.
  EXPECT_EQ(TouchFile("five.bin"), 1);
  EXPECT_EQ(folder_.Read("five.bin"), "12345");
  EXPECT_EQ(TouchFile("new.bin"), 1);
  EXPECT_TRUE(std::filesystem::exists(Native("new.bin")));
  EXPECT_EQ(FileSize("new.bin"), 0u);
  EXPECT_EQ(TouchFile("nofolder\\new.bin"), 0);
}

TEST_F(FileHelpersTest, CompareFiles) {
  folder_.Write("a", "same bytes");
  folder_.Write("b", "same bytes");
  folder_.Write("longer", "same bytes and more");
  folder_.Write("other", "same bytez");
  folder_.Write("empty1", "");
  folder_.Write("empty2", "");
  std::string big(200000, 'x');
  folder_.Write("big1", big);
  // The sizes stay equal and the difference lies deep in the file, so only a comparison that reads
  // past the early bytes finds it.
  big[150000] = 'y';
  folder_.Write("big2", big);
  struct Case {
    const char *first, *second;
    // 1 means equal, 2 means different in size or content, and 0 means one of the files is
    // missing.
    int result;
  } cases[] = {
      {"a", "b", 1},       {"a", "a", 1},      {"empty1", "empty2", 1},
      {"a", "longer", 2},  {"longer", "a", 2}, {"a", "other", 2},
      {"big1", "big2", 2}, {"a", "missing", 0}, {"missing", "a", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareFiles(c.first, c.second), c.result) << c.first << " " << c.second;
}

TEST_F(FileHelpersTest, CopyReplacesOnlyWhenComplete) {
  const std::string data(100000, 'd');
  folder_.Write("source", data);
  folder_.Write("dest", "OLD");
  EXPECT_EQ(CopyFileData("missing", "dest"), 0);
  EXPECT_EQ(folder_.Read("dest"), "OLD");
  {
    // The limit is far below the 100000 bytes of the source, so the copy fails partway. The inner
    // scope ends it before the later copies, which need the full size.
    FileSizeLimit limit(1000);
    EXPECT_EQ(CopyFileData("source", "dest"), 0);
  }
  EXPECT_EQ(folder_.Read("dest"), "OLD");
  EXPECT_FALSE(ReplacementLeftBehind(Native("dest")));
  EXPECT_EQ(CopyFileData("source", "nofolder\\dest"), 0);

  EXPECT_EQ(CopyFileData("source", "dest"), 1);
  EXPECT_EQ(folder_.Read("dest"), data);
  EXPECT_EQ(CopyFileData("source", "fresh"), 1);
  EXPECT_EQ(CompareFiles("source", "fresh"), 1);
  folder_.Write("empty", "");
  // An empty source is a successful copy, not a failure, and it leaves the old destination with no
  // bytes.
  EXPECT_EQ(CopyFileData("empty", "dest"), 1);
  EXPECT_EQ(FileSize("dest"), 0u);
}

}  // namespace

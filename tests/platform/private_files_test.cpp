/*
 * Creates and reads files in a temporary folder through the private file calls, checking
 * permission bits, contents and refusals. The calls under test get full paths from the fixture,
 * while the folder's own Read and Write take relative names and so check the disk independently.
 */
#include "platform/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "test_support/file_modes.h"
#include "test_support/temp_folder.h"

namespace {

class PrivateFilesTest : public ::testing::Test {
 protected:
  std::string Native(const std::string& relative) const { return folder_.Path() + "/" + relative; }
  mode_t ModeOf(const std::string& relative) const { return PermissionBits(Native(relative)); }
  TempProgramFolder folder_;
};

TEST_F(PrivateFilesTest, AFileIsMadeOnceForTheUserOnly) {
  const unsigned char first[4] = {1, 2, 3, 4}, second[4] = {9, 9, 9, 9};
  const std::string path = Native("home/kivora/secret.key");
  ASSERT_EQ(CreatePrivateFile(path.c_str(), first, 4), 1);
  EXPECT_EQ(ModeOf("home/kivora"), 0700u);
  EXPECT_EQ(ModeOf("home/kivora/secret.key"), 0600u);
  // Another copy of the program comes second: the first file stays.
  EXPECT_EQ(CreatePrivateFile(path.c_str(), second, 4), 0);
  unsigned char read[4] = {};
  ASSERT_EQ(ReadPrivateFile(path.c_str(), read, 4), 1);
  EXPECT_EQ(memcmp(read, first, 4), 0);
  EXPECT_EQ(folder_.Read("home/kivora/secret.key"), std::string("\1\2\3\4"));
}

TEST_F(PrivateFilesTest, OnlyAFileOfExactlyTheSizeIsRead) {
  folder_.Write("exact", "abcd");
  folder_.Write("short", "abc");
  folder_.Write("long", "abcde");
  folder_.Write("empty", "");
  // The target has the right size, so only being a symbolic link can make this case fail.
  symlink(Native("exact").c_str(), Native("link").c_str());
  struct Case {
    const char* name;
    int result;
  } cases[] = {{"exact", 1}, {"short", 0}, {"long", 0}, {"empty", 0}, {"link", 0}, {"missing", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sevens show that a refused read clears the buffer: four zero bytes are expected even for
    // "short", whose three bytes must not be left behind.
    unsigned char data[4] = {7, 7, 7, 7};
    EXPECT_EQ(ReadPrivateFile(Native(c.name).c_str(), data, 4), c.result);
    EXPECT_EQ(std::string((const char*)data, 4), c.result ? std::string("abcd") : std::string(4, '\0'));
  }
}

}  // namespace

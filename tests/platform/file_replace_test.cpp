/*
 * Checks that a move without replacement keeps an existing target, under each of the three ways of
 * renaming. A global switch forces the way, and every round runs the same moves in a temporary
 * program folder: 0 means the name is taken, 1 moved, -1 no source.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "test_support/temp_folder.h"

namespace {

class NoReplaceRenameTest : public ::testing::Test {
 protected:
  // The switch is global, so it is reset here lest later tests inherit it.
  void TearDown() override { NoReplaceRenameRefused = 0; }
  bool Exists(const std::string& relative) const { return access((folder_.Path() + "/" + relative).c_str(), F_OK) == 0; }
  TempProgramFolder folder_;
};

TEST_F(NoReplaceRenameTest, ARenameNeverReplacesAFileOnAnyFileSystem) {
  // The file system's own no-replace rename, hard links in its place, and
  // neither.
  for (int refused = 0; refused <= 2; ++refused) {
    SCOPED_TRACE(refused);
    NoReplaceRenameRefused = refused;
    folder_.Write("new.spr", "NEW");
    folder_.Write("taken.spr", "TAKEN");
    EXPECT_EQ(MoveFileNoReplace("new.spr", "taken.spr"), 0);
    EXPECT_EQ(MoveFileNoReplace("new.spr", "TAKEN.SPR"), 0);  // names are matched without regard to case
    EXPECT_EQ(folder_.Read("new.spr"), "NEW");
    EXPECT_EQ(folder_.Read("taken.spr"), "TAKEN");
    EXPECT_EQ(MoveFileNoReplace("new.spr", "free.spr"), 1);
    EXPECT_FALSE(Exists("new.spr"));
    EXPECT_EQ(folder_.Read("free.spr"), "NEW");
    EXPECT_EQ(MoveFileNoReplace("missing.spr", "other.spr"), -1);
    EXPECT_FALSE(Exists("other.spr"));
    // Otherwise the next round would find its free name taken.
    unlink((folder_.Path() + "/free.spr").c_str());
  }
}

}  // namespace

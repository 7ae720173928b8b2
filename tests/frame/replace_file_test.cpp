/*
 * Checks that a file is replaced either completely or not at all. The new text is written to a
 * stream that stands apart from the old file, and only a successful finish puts it in the old
 * one's place. The tests make writing fail, abandon it, aim it at impossible targets and let two
 * processes compete, then compare the contents and look for leftovers. Paths given to the
 * replacing functions are relative to the temporary program folder, while direct system calls need
 * the full native path.
 */
#include "frame/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "test_support/file_modes.h"
#include "test_support/file_size_limit.h"
#include "test_support/replacement_leftovers.h"
#include "test_support/temp_folder.h"

namespace {

// Writes the text through a replacement in small pieces, so that a write
// can fail part-way; 1 when the new file took the old one's place.
int Replace(const char* logical, const std::string& text) {
  ReplacingFile out;
  BeginReplacingFile(&out, logical, "wb");
  if (!out.File) return 0;
  for (size_t at = 0; at < text.size(); at += 1000) {
    size_t n = std::min<size_t>(1000, text.size() - at);
    // A short write only ends the loop. The finish is still called, and it has to notice the
    // failure, return 0 and keep the old file.
    if (fwrite(text.data() + at, 1, n, out.File) != n) break;
  }
  return FinishReplacingFile(&out);
}

// 1 when the text is count copies of one of the letters.
bool WholeOf(const std::string& text, size_t count, const char* letters) {
  // The size is compared first, so a truncated file fails even if its letters agree. A mixture of
  // letters fails too, because each pass accepts only a text made of one letter.
  if (text.size() != count) return false;
  for (const char* l = letters; *l; ++l)
    if (text.find_first_not_of(*l) == std::string::npos) return true;
  return false;
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  std::string Native(const std::string& relative) const { return folder_.Path() + "/" + relative; }
  mode_t ModeOf(const std::string& relative) const { return PermissionBits(Native(relative)); }
  TempProgramFolder folder_;
};

TEST_F(ReplaceFileTest, AWriteThatFailsPartWayKeepsTheOldFileWhole) {
  const std::string old(10000, 'o'), replacement(100000, 'n');
  // The disk fills before the first byte, half-way, and only at the last
  // flush of the stream's buffer.
  for (rlim_t limit : {(rlim_t)0, (rlim_t)50000, (rlim_t)99999}) {
    SCOPED_TRACE(limit);
    folder_.Write("data/save.txt", old);
    {
      // The limit must end with this block: the next round writes the old file again, and under a
      // limit of 0 even that would fail.
      FileSizeLimit full(limit);
      EXPECT_EQ(Replace("data\\save.txt", replacement), 0);
    }
    EXPECT_EQ(folder_.Read("data/save.txt"), old);
    EXPECT_FALSE(ReplacementLeftBehind(Native("data/save.txt")));
  }
  // The same text succeeds without the limit, so the failures above came from the limit and not
  // from the path or the text.
  EXPECT_EQ(Replace("data\\save.txt", replacement), 1);
  EXPECT_EQ(folder_.Read("data/save.txt"), replacement);
  EXPECT_FALSE(ReplacementLeftBehind(Native("data/save.txt")));
}

TEST_F(ReplaceFileTest, AnAbandonedOrRefusedReplacementChangesNothing) {
  folder_.Write("keep.txt", "OLD");
  ReplacingFile out;
  BeginReplacingFile(&out, "keep.txt", "w");
  ASSERT_NE(out.File, nullptr);
  fputs("NEW", out.File);
  AbandonReplacingFile(&out);
  EXPECT_EQ(out.File, nullptr);
  EXPECT_EQ(folder_.Read("keep.txt"), "OLD");
  EXPECT_FALSE(ReplacementLeftBehind(Native("keep.txt")));
  // A folder is never replaced, and a missing folder is not made.
  mkdir(Native("folder").c_str(), 0755);
  for (const char* target : {"folder", "missing\\file.txt"}) {
    SCOPED_TRACE(target);
    // A failed begin leaves File null, and finishing it is still allowed and reports 0, so a
    // caller may finish without testing first.
    BeginReplacingFile(&out, target, "w");
    EXPECT_EQ(out.File, nullptr);
    EXPECT_EQ(FinishReplacingFile(&out), 0);
  }
  EXPECT_FALSE(ReplacementLeftBehind(Native("folder")));
}

TEST_F(ReplaceFileTest, TheNewFileKeepsTheOldPermissionBits) {
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 a new file is expected to get 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  struct Case {
    const char* name;
    int oldMode;  // -1: no old file
    mode_t expected;
  } cases[] = {
      {"shared.txt", 0640, 0640},
      {"public.txt", 0604, 0604},
      {"private.txt", 0600, 0600},
      {"new.txt", -1, (mode_t)(0666 & ~mask)},  // as any new file, not only the owner's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // chmod sets the bits exactly, whatever the umask is, so the expected mode does not depend on
    // how the old file was created.
    if (c.oldMode >= 0) {
      folder_.Write(c.name, "old");
      chmod(Native(c.name).c_str(), (mode_t)c.oldMode);
    }
    ASSERT_EQ(Replace(c.name, "new"), 1);
    EXPECT_EQ(folder_.Read(c.name), "new");
    EXPECT_EQ(ModeOf(c.name), c.expected);
  }
}

TEST_F(ReplaceFileTest, TwoProcessesReplacingTheSameFileAtOnceBothLeaveAWholeFile) {
  const size_t size = 300000;
  const int rounds = 30;
  folder_.Write("shared.txt", std::string(size, 'o'));
  // The pipe is a starting gate: both children block in read until the parent has forked the two
  // of them and writes one byte for each.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      // Without this close the child would hold the write end open itself, and its read would
      // never see the end of the pipe if the parent went away.
      close(go[1]);
      char start;
      if (read(go[0], &start, 1) != 1) _exit(2);
      const std::string text(size, w ? 'B' : 'A');
      int failed = 0;
      for (int i = 0; i < rounds; ++i) failed += !Replace("shared.txt", text);
      // _exit leaves without running the destructors and exit handlers copied from the parent, so
      // the child cannot clean up the fixture that the parent still uses.
      _exit(failed ? 1 : 0);
    }
  }
  close(go[0]);
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  close(go[1]);
  // Every read while both write finds one whole version of the file.
  int running = 2, reads = 0, torn = 0;
  int status[2] = {-1, -1};
  // Each round reads the file once and then polls without blocking for writers that have ended. A
  // status of -1 marks one not yet collected, so the reads go on until both are.
  while (running) {
    if (!WholeOf(folder_.Read("shared.txt"), size, "oAB")) ++torn;
    ++reads;
    running = 0;
    for (int w = 0; w < 2; ++w)
      if (status[w] == -1) {
        int s = 0;
        if (waitpid(writers[w], &s, WNOHANG) == writers[w])
          status[w] = s;
        else
          ++running;
      }
  }
  for (int w = 0; w < 2; ++w) {
    ASSERT_TRUE(WIFEXITED(status[w]));
    EXPECT_EQ(WEXITSTATUS(status[w]), 0) << "writer " << w << " saw a replacement fail";
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  // The letter o is no longer accepted here: the old text may be seen during the race, but not
  // after the replacements.
  EXPECT_TRUE(WholeOf(folder_.Read("shared.txt"), size, "AB"));
  EXPECT_FALSE(ReplacementLeftBehind(Native("shared.txt")));
}

}  // namespace

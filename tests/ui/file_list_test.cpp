/*
 * Checks the wildcard match and the folder scan of FileList against real files in a temporary
 * program folder. The fixture's File writes into data/spr and fixes the write time, so sorting by
 * date does not depend on how fast a test runs. Scan then takes a pattern with backslashes and
 * refills the list, and Names reads out its order. The same list is scanned repeatedly without
 * clearing, as each Scan replaces the former entries.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"
#include "ui/file_list.h"

namespace {

std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count; i++) names.push_back(list.Entries[i].Name);
  return names;
}

// Sets a file's last-write time to seconds since 1970.
void SetWriteTime(const std::string& path, long seconds) {
  // The first entry is the access time, the second the write time; both are set.
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The whole name must match, so race.spr2 fails "*.spr". A star may stand for nothing, a question
// mark needs exactly one character, and "?*.set" therefore refuses ".set". In "*a*b*" a b must
// come after an a. Brackets have no special meaning and match only themselves.
TEST(FilePattern, StarAndQuestionMarkWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    int match;
  } cases[] = {
      {"*.spr", "race.spr", 1},   {"*.spr", "RACE.SPR", 1},   {"*.SPR", "race.spr", 1},
      {"*.spr", "race.spr2", 0},  {"*.spr", "race.sp", 0},    {"*.spr", ".spr", 1},
      {"BL1_*.lyt", "bl1_x.lyt", 1}, {"BL1_*.lyt", "bl2_x.lyt", 0}, {"a?c", "abc", 1},
      {"a?c", "ac", 0},           {"a?c", "abbc", 0},         {"*", "anything.at.all", 1},
      {"*a*b*", "xxaxxbxx", 1},   {"*a*b*", "xxbxxaxx", 0},   {"a*", "", 0},
      {"*", "", 1},               {"?*.set", "x.set", 1},     {"?*.set", ".set", 0},
      {"[ab].txt", "a.txt", 0},   {"[ab].txt", "[AB].TXT", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchFilePattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Each test gets its own folder, which is the program folder until the test ends, so the relative
// patterns given to Scan are looked up there.
struct FileListFixture : ::testing::Test {
  TempProgramFolder folder;
  void File(const std::string& name, long seconds = 1000000000) {
    folder.Write("data/spr/" + name, "x");
    SetWriteTime(folder.Path() + "/data/spr/" + name, seconds);
  }
};

TEST_F(FileListFixture, SortedByNameWithoutExtensionsAndFolders) {
  for (const char* name : {"beta.spr", "Alpha.SPR", "gamma.two.spr", "alpha2.spr", "other.mpr", "Z.spr"}) File(name);
  // A folder whose name fits the pattern must not be listed.
  std::filesystem::create_directories(folder.Path() + "/data/spr/folder.spr");
  FileList list;
  EXPECT_EQ(list.Scan("data\\SPR\\*.spr", 0, 64, nullptr, 0, nullptr), 5);
  // Order ignores case, and only the last extension goes: "gamma.two.spr" keeps "gamma.two".
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha", "alpha2", "beta", "gamma.two", "Z"}));
  EXPECT_EQ(list.Selected, -1);

  // A pattern ending in '*' keeps whole names; names keep 5 characters of a
  // limit of 6, and the later of two equal names comes first.
  EXPECT_EQ(list.Scan("data\\spr\\*", 0, 6, nullptr, 0, nullptr), 6);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "Alpha", "beta.", "gamma", "other", "Z.spr"}));

  EXPECT_EQ(list.Scan("data\\spr\\*.xyz", 0, 64, nullptr, 0, nullptr), 0);
  // An empty result holds no array at all, so Entries must not be read without a look at Count.
  EXPECT_EQ(list.Entries, nullptr);
  EXPECT_EQ(list.Scan("data\\missing\\*.spr", 0, 64, nullptr, 0, nullptr), 0);
}

TEST_F(FileListFixture, NewestFirstAndTimesInUtc) {
  File("old.spr", 1000000000);    // 2001-09-09 01:46:40 UTC
  File("new.spr", 1700000000);
  File("same_a.spr", 1300000000);
  File("same_b.spr", 1300000000);
  FileList list;
  ASSERT_EQ(list.Scan("data\\spr\\*.spr", 1, 64, nullptr, 0, nullptr), 4);
  // Of two files with the same time the one found later comes first.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"new", "same_b", "same_a", "old"}));
  const FileListEntry& old = list.Entries[3];
  EXPECT_STREQ(old.Time, "01:46.40");
  EXPECT_STREQ(old.Date, "9/9/01");
  // Counts 100 ns units from 1601, as Windows file times do; 11644473600 is the number of seconds
  // from 1601 to 1970.
  EXPECT_EQ(old.FileTime, (1000000000ULL + 11644473600ULL) * 10000000ULL);
  EXPECT_STREQ(old.DisplayName, "old");
}

TEST_F(FileListFixture, SecondPatternFilterAndMarks) {
  for (const char* name : {"a.spr", "b.mpr", "x_skip.spr", "c.spr"}) File(name);
  FileList list;
  // "X_" leaves out names that start with it in either case, here x_skip. The files of the second
  // pattern are sorted in with the others and told apart by Mark 1.
  ASSERT_EQ(list.Scan("data\\spr\\*.spr", 0, 64, "X_", 0, "data\\spr\\*.mpr"), 3);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.Entries[0].Mark, 0);
  EXPECT_EQ(list.Entries[1].Mark, 1);
  EXPECT_EQ(list.MarkAll(), 3);
  EXPECT_EQ(list.Entries[0].Mark, 1);
  // Only the second pattern finds anything.
  ASSERT_EQ(list.Scan("data\\spr\\*.none", 0, 64, nullptr, 0, "data\\spr\\*.mpr"), 1);
  EXPECT_EQ(Names(list), std::vector<std::string>{"b"});
}

TEST_F(FileListFixture, StrictScanOfLanguages) {
  // The literal is split after \xe7 because the a that follows would be read as another hex digit.
  for (const char* name : {"Deutsch.txt", "cestina.txt", "Fran\xe7" "ais.txt", "Cesky.txt"})
    folder.Write(std::string("data/language/") + name, "tx_codepage 1252\n");
  FileList list;
  // The strict scan drops cestina, which starts with a small letter, and the name with a byte
  // outside ASCII; the plain scan below lists all four.
  ASSERT_EQ(list.Scan("data\\language\\*.txt", 0, 32, nullptr, 1, nullptr), 2);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Cesky", "Deutsch"}));
  ASSERT_EQ(list.Scan("data\\language\\*.txt", 0, 32, nullptr, 0, nullptr), 4);
}

TEST_F(FileListFixture, SelectFindRemove) {
  for (const char* name : {"one.set", "two.set", "two.v2.set", "Three.set"}) File(name);
  FileList list;
  ASSERT_EQ(list.Scan("data\\spr\\*.set", 0, 64, nullptr, 0, nullptr), 4);
  ASSERT_EQ(Names(list), (std::vector<std::string>{"one", "Three", "two", "two.v2"}));
  struct Case {
    const char* file;
    int selected;
  } cases[] = {{"THREE.set", 1}, {"two.v2.set", 3}, {"two.v2", 2}, {"two", 2}, {"four.set", -1}, {"one", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.Select(c.file), 4);
    EXPECT_EQ(list.Selected, c.selected) << c.file;
  }
  // Two names start with "two"; the first of them in list order is returned.
  EXPECT_EQ(list.FindPrefix("TW"), 2);
  EXPECT_EQ(list.FindPrefix("th"), 1);
  EXPECT_EQ(list.FindPrefix("x"), -1);
  // Takes the whole name without regard to case, so "two.v2" stays, and unlike Select it does not
  // cut an extension.
  list.Remove("TWO");
  EXPECT_EQ(Names(list), (std::vector<std::string>{"one", "Three", "two.v2"}));
  for (const char* name : {"one", "three", "two.v2"}) list.Remove(name);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.Entries, nullptr);
}

// Scan counts the matching files, calls FileListBetweenPasses, and then fills the entries. The
// hook changes the folder in that gap, and the list must hold neither unfilled entries nor more
// than were counted.
TEST_F(FileListFixture, FolderChangingBetweenThePasses) {
  for (const char* name : {"a.spr", "b.spr", "c.spr"}) File(name);
  // The hooks are lambdas without captures, so they reach the folder through a static pointer.
  static TempProgramFolder* current;
  current = &folder;
  FileList list;

  // Files removed after counting: only the entries filled are listed.
  FileListBetweenPasses = [] {
    std::filesystem::remove(current->Path() + "/data/spr/a.spr");
    std::filesystem::remove(current->Path() + "/data/spr/c.spr");
  };
  EXPECT_EQ(list.Scan("data\\spr\\*.spr", 0, 64, nullptr, 0, nullptr), 1);
  EXPECT_EQ(Names(list), std::vector<std::string>{"b"});

  // Files added after counting: the list holds what was counted.
  FileListBetweenPasses = [] {
    for (const char* name : {"0.spr", "d.spr", "e.spr"}) current->Write(std::string("data/spr/") + name, "x");
  };
  // Only b.spr was left to count, so there is room for one entry, and the fill meets 0.spr first.
  EXPECT_EQ(list.Scan("data\\spr\\*.spr", 0, 64, nullptr, 0, nullptr), 1);
  EXPECT_EQ(Names(list), std::vector<std::string>{"0"});

  // Every file gone: an empty list.
  FileListBetweenPasses = [] { std::filesystem::remove_all(current->Path() + "/data/spr"); };
  EXPECT_EQ(list.Scan("data\\spr\\*.spr", 0, 64, nullptr, 0, nullptr), 0);
  EXPECT_EQ(list.Entries, nullptr);
  // The hook is global and uses this test's folder, so it must be gone before the folder is.
  FileListBetweenPasses = nullptr;
}

TEST_F(FileListFixture, LanguageDisplayNames) {
  folder.Write("data/language/Cesky.txt", "tx_codepage 1250\ntx_langname Cestina\n");
  folder.Write("data/language/Plain.txt", "no language name here\n");
  FileList list;
  ASSERT_EQ(list.Scan("data\\language\\*.txt", 0, 32, nullptr, 1, nullptr), 2);
  list.FillDisplayNames();
  // The name is taken from the tx_langname line and gets "^E" in front; a file without that line
  // shows its own name.
  EXPECT_STREQ(list.Entries[0].DisplayName, "^ECestina");
  EXPECT_STREQ(list.Entries[1].DisplayName, "Plain");
}

}  // namespace

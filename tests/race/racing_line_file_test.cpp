// Knowledge files: what is saved loads back whole, old and damaged files are
// refused without touching the line, and a later version is left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "physics/tyre_grip.h"
#include "race/ai_driver.h"
#include "race/racing_line.h"
#include "race/racing_line_fixture.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"

namespace {

// Builds a racing line over a small closed loop, saves it into a temporary program folder and
// keeps the saved bytes as a known good file. The tests then load that file back, or change copies
// of the bytes and hand them straight to LoadImage, so one damaged field can be tried at a time.
// The results tell the cases apart: 1 loaded, -1 a later version, -2 damaged, -3 an obsolete
// version or another path. Driver files are checked separately, through their own save and load
// functions.
constexpr const char* File = "data\\knw\\test.knw";

class KnowledgeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildTyreGripTable();
    // Save fails when the folder is missing, so this empty file puts data/knw in place first.
    folder_.Write("data/knw/.keep", "");
    line_.Allocate(path_.Path);
    BuildRacingLine(path_.Path, line_, 0.9f);
    line_.TakeOffsets(path_.Path);
    line_.TakeDirections(path_.Path);
    ASSERT_TRUE(line_.BuildLinePoints(path_.Path, 0.9f, 0, 0));
    line_.ComputeSpeeds(path_.Path, 0.0f, 4, 12.0f, 100.0f);
    // The banks cycle through 0.00 to 0.06 (node 8 gets 0.01 again), so a load that dropped them
    // would show up in the byte comparison.
    for (int i = 0; i < line_.NodeCount; ++i) line_.Nodes[i].Bank = 0.01f * (i % 7);
    // The damage cases overwrite the first curve record, so the line must have curves.
    ASSERT_GE(line_.CurveCount, 2);
    ASSERT_TRUE(line_.Save(File));
    saved_ = folder_.Read("data/knw/test.knw");
  }
  // A line of the path's node count to load into.
  void Fresh(PathInfo& line) { line.Allocate(path_.Path); }
  int LoadBytes(PathInfo& line, const std::string& bytes) {
    return line.LoadImage((const uint8_t*)bytes.data(), (int)bytes.size());
  }
  // The caller must leave four bytes at the position: nothing here extends the string.
  static void PutInt(std::string& s, size_t at, int32_t v) { memcpy(&s[at], &v, 4); }
  static void PutFloat(std::string& s, size_t at, float v) { memcpy(&s[at], &v, 4); }

  TempProgramFolder folder_;
  TestPath path_{PolarLoop(150.0, 0.5, 2, 300), 1};
  PathInfo line_;
  std::string saved_;
};

TEST_F(KnowledgeFile, SaveLoadSaveIsByteIdentical) {
  // Header, node count, nodes, curve count, curves. With 300 nodes and 2 curves that is 8 + 4 +
  // 8400 + 4 + 24 = 8440 bytes.
  ASSERT_EQ(saved_.size(), 8u + 4u + 28u * line_.NodeCount + 4u + 12u * line_.CurveCount);
  // The length is given because the text holds a zero byte. The last byte, 0xF6 or 246, is the
  // version.
  EXPECT_EQ(saved_.substr(0, 8), std::string("ZNPINF\0\xF6", 8));
  PathInfo loaded;
  Fresh(loaded);
  ASSERT_EQ(loaded.Load(File), 1);
  EXPECT_EQ(loaded.CurveCount, line_.CurveCount);
  for (int c = 0; c < loaded.CurveCount; ++c) EXPECT_TRUE(loaded.Curves[c].Settled);
  ASSERT_TRUE(loaded.BuildLinePoints(path_.Path, 0.9f, 0, 0));
  ASSERT_TRUE(loaded.Save(File));
  EXPECT_EQ(folder_.Read("data/knw/test.knw"), saved_);
}

TEST_F(KnowledgeFile, OldVersionsAndOtherPathsAreTold) {
  // 228: node records of 24 bytes, no bank.
  std::string old = saved_.substr(0, 12);
  old[7] = (char)228;
  // Bytes 16 to 19 of each record are the bank. Leaving them out makes 16 + 8 = 24 bytes, so node
  // 1 starts at byte 36 instead of 40.
  for (int i = 0; i < line_.NodeCount; ++i) {
    const std::string node = saved_.substr(12 + 28 * i, 28);
    old += node.substr(0, 16) + node.substr(20, 8);
  }
  old += saved_.substr(12 + 28 * line_.NodeCount);
  PathInfo loaded;
  Fresh(loaded);
  ASSERT_EQ(LoadBytes(loaded, old), 1);
  for (int i = 0; i < loaded.NodeCount; ++i) {
    EXPECT_EQ(loaded.Nodes[i].Bank, 0.0f);
    EXPECT_EQ(loaded.Nodes[i].Offset, line_.Nodes[i].Offset);
  }
  std::string obsolete = saved_;
  obsolete[7] = (char)225;
  EXPECT_EQ(LoadBytes(loaded, obsolete), -3);
  EXPECT_STREQ(LastMessageText(), "Obsolete info");
  std::string other = saved_;
  // The larger count does not fit the remaining bytes either, yet the answer has to be -3 for
  // another path, not -2 for damage.
  PutInt(other, 8, line_.NodeCount + 1);
  EXPECT_EQ(LoadBytes(loaded, other), -3);
  EXPECT_STREQ(LastMessageText(), "Wrong number of nodes");
  std::string later = saved_;
  later[7] = (char)247;
  EXPECT_EQ(LoadBytes(loaded, later), -1);
}

TEST_F(KnowledgeFile, HostileFilesAreRefusedAndLeaveTheLine) {
  const size_t curves = 12 + 28 * (size_t)line_.NodeCount;
  struct Case {
    const char* Name;
    void (*Damage)(std::string& s, size_t curves);
  };
  // Curve cases count from the curve count at c; node cases use fixed places, such as 16 + 28 * 5
  // = 156 for the speed of node 5. A count of 200 is within the limit of 256, so only the file's
  // length can rule it out.
  const Case cases[] = {
      {"curve count above 256", [](std::string& s, size_t c) { PutInt(s, c, 257); }},
      {"curve count past the end", [](std::string& s, size_t c) { PutInt(s, c, 200); }},
      {"negative curve count", [](std::string& s, size_t c) { PutInt(s, c, -1); }},
      {"curve node outside", [](std::string& s, size_t c) { PutInt(s, c + 4, 100000); }},
      {"negative curve node", [](std::string& s, size_t c) { PutInt(s, c + 8, -3); }},
      {"span of 0", [](std::string& s, size_t c) { memcpy(&s[c + 8], &s[c + 4], 4); }},
      {"NaN offset", [](std::string& s, size_t) { PutFloat(s, 12, std::nanf("")); }},
      {"infinite speed", [](std::string& s, size_t) { PutFloat(s, 16 + 28 * 5, INFINITY); }},
      {"NaN direction", [](std::string& s, size_t) { PutFloat(s, 12 + 24 + 28 * 9, std::nanf("")); }},
  };
  for (const Case& c : cases) {
    std::string bad = saved_;
    c.Damage(bad, curves);
    PathInfo loaded;
    Fresh(loaded);
    EXPECT_EQ(LoadBytes(loaded, bad), -2) << c.Name;
    EXPECT_EQ(loaded.CurveCount, 0) << c.Name;
    // Damage in node 9 comes after nine good records, so a loader that stored nodes while still
    // checking would leave offsets behind here.
    for (int i = 0; i < loaded.NodeCount; ++i) ASSERT_EQ(loaded.Nodes[i].Offset, 0.0f) << c.Name;
  }
  // Runs from the empty file to one byte short; the full length is left out because it loads.
  for (size_t n = 0; n < saved_.size(); ++n) {
    PathInfo loaded;
    Fresh(loaded);
    EXPECT_NE(LoadBytes(loaded, saved_.substr(0, n)), 1) << n;
    EXPECT_EQ(loaded.CurveCount, 0) << n;
  }
}

TEST_F(KnowledgeFile, AFailedSaveKeepsTheOldFile) {
  PathInfo empty;
  folder_.Write("data/knw/test.knw", saved_);
  EXPECT_FALSE(line_.Save("data\\nofolder\\test.knw"));
  EXPECT_EQ(folder_.Read("data/knw/test.knw"), saved_);
}

TEST(DriverFile, VersionsFrom197AreReadAndNamesArePlain) {
  TempProgramFolder folder;
  folder.Write("data/drv/.keep", "");
  ASSERT_TRUE(SaveDriverFile("Alex"));
  const std::string saved = folder.Read("data/drv/Alex.drv");
  // The whole file is 28 bytes: the 8-byte header and 20 zeros.
  EXPECT_EQ(saved, std::string("ZNDRVR\0\xF6", 8) + std::string(20, '\0'));
  EXPECT_TRUE(LoadDriverFile(nullptr, "data\\drv\\Alex.drv"));
  std::string old = saved;
  old[7] = (char)196;
  folder.Write("data/drv/Old.drv", old);
  EXPECT_FALSE(LoadDriverFile(nullptr, "data\\drv\\Old.drv"));
  EXPECT_STREQ(LastMessageText(), "Obsolete AI driver");
  old[7] = (char)197;
  folder.Write("data/drv/Old.drv", old);
  EXPECT_TRUE(LoadDriverFile(nullptr, "data\\drv\\Old.drv"));
  // Twenty bytes keep the header whole but cut the body to 12 of its 20 bytes.
  folder.Write("data/drv/Short.drv", saved.substr(0, 20));
  EXPECT_FALSE(LoadDriverFile(nullptr, "data\\drv\\Short.drv"));
  // Either kind of slash in a name is refused, since it could lead the file out of the driver
  // folder.
  EXPECT_FALSE(SaveDriverFile("..\\Alex"));
  EXPECT_FALSE(SaveDriverFile("a/b"));
}

TEST(DriverNames, KnowledgeFileNamesKeepLettersAndDigits) {
  char out[32];
  FilterDriverName(out, sizeof out, "^1Jo Bl@ck 7!");
  EXPECT_STREQ(out, "1JoBlck7");
}

}  // namespace

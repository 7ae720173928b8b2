// The computer-driver names and the function-key messages files.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "screens/driver_names.h"
#include "screens/fkey_messages.h"
#include "screens/screen_services.h"
#include "test_support/temp_folder.h"

namespace {

// Checks how names and messages files are loaded, saved and replaced by defaults. Header and the
// two builders make file images byte by byte; the tests write them into a temporary folder, call
// the loader and compare the global table it fills. AINames and FKeyMessages outlive a test, so a
// test first loads, resets or overwrites the table it checks. The 7 passed here keeps the zero
// inside the literal, so the version lands in byte 7 of an 8-byte header.
std::string Header(int version) { return std::string("ZNAINM\0", 7) + (char)version; }

// The header, a count byte and three zeros make 12 bytes; a record is 32 bytes of text, the figure
// byte and three more, 36 together. Twelve entries therefore give 12 + 432 = 444 bytes.
std::string NamesFile(int count, const std::string& name, int figure) {
  std::string s = Header(246) + (char)count + std::string(3, '\0');
  for (int i = 0; i < count; ++i) {
    std::string n = name + std::to_string(i);
    // With thirty n's, entry 10 becomes 32 characters and fills the field without a closing zero,
    // so the loader has to end the text itself.
    n.resize(32, '\0');
    s += n + (char)figure + "xyz";
  }
  return s;
}

// The empty string stands for no file and must come first, because the later images stay in the
// shared folder. The others are one byte short, of version 0xF7 (247) instead of 246, and wrongly
// tagged.
TEST(DriverNames, DefaultsWhenMissingRefusedOrDamaged) {
  TempProgramFolder folder;
  const std::string whole = NamesFile(12, "Driver", 0);
  for (const std::string& file :
       {std::string(), whole.substr(0, whole.size() - 1), std::string("ZNAINM\0\xF7", 8) + whole.substr(8),
        std::string("ZNAINX") + whole.substr(6)}) {
    if (!file.empty()) folder.Write("data/misc/drv.nam", file);
    // A fill that is no default shows that the loader rewrites the entries rather than leaving old
    // ones.
    memset(AINames, 0x55, sizeof AINames);
    LoadAINames();
    for (int i = 0; i < AI_NAME_COUNT; ++i) {
      const std::string want = "AI " + std::to_string(i + 1);
      EXPECT_EQ(AINames[i].Name, want);
      // The length is bounded by 8 because a short name may fill its field without a terminator.
      EXPECT_EQ(std::string(AINames[i].ShortName, strnlen(AINames[i].ShortName, 8)), want);
      EXPECT_EQ(AINames[i].Figure, 0);
    }
  }
}

TEST(DriverNames, LongNamesManyEntriesAndFigures) {
  TempProgramFolder folder;
  folder.Write("data/misc/drv.nam", NamesFile(14, std::string(30, 'n'), 7));
  LoadAINames();
  for (int i = 0; i < AI_NAME_COUNT; ++i) {
    EXPECT_EQ(strlen(AINames[i].Name), 23u);  // a 30-character name is cut to 23
    EXPECT_EQ(AINames[i].Figure, 1);          // any flag but 0 is a woman
    EXPECT_EQ(memcmp(AINames[i].Extra, "xyz", 3), 0);
  }
  // Fewer entries than 12: the rest are the defaults.
  folder.Write("data/misc/drv.nam", NamesFile(2, "Kim", 0));
  // The table still holds the long names here, so "AI 3" below proves that entries beyond the
  // file's count are reset.
  LoadAINames();
  EXPECT_STREQ(AINames[1].Name, "Kim1");
  EXPECT_STREQ(AINames[2].Name, "AI 3");
  EXPECT_STREQ(DriverName(1), "Kim1");
  // Indexes run from 0 to 11; outside them the result is an empty string, not null.
  EXPECT_STREQ(DriverName(12), "");
  EXPECT_STREQ(DriverName(-1), "");
}

TEST(DriverNames, RoundTripWithUpperCaseShortNames) {
  TempProgramFolder folder;
  // Puts a file in data/misc so that the folder exists before the save.
  folder.Write("data/misc/other", "");
  SetDefaultAINames();
  snprintf(AINames[0].Name, sizeof AINames[0].Name, "Josephine Bakerloo");
  // Otherwise the 2 of the default "AI 2" would stay behind the terminator of "al" and reach the
  // whole-entry comparison.
  memset(AINames[1].Name, 0, sizeof AINames[1].Name);  // the file keeps texts zero-padded
  snprintf(AINames[1].Name, sizeof AINames[1].Name, "al");
  AINames[1].Figure = 1;
  CopyNameUpper8(&AINames[0]);
  CopyNameUpper8(&AINames[1]);
  EXPECT_EQ(std::string(AINames[0].ShortName, 8), "JOSEPHIN");
  EXPECT_STREQ(AINames[1].ShortName, "AL");
  AINameEntry before[AI_NAME_COUNT];
  memcpy(before, AINames, sizeof before);
  ASSERT_EQ(SaveAINames(), 1);
  EXPECT_EQ(folder.Read("data/misc/drv.nam").size(), 12u + 12u * 36u);
  memset(AINames, 0, sizeof AINames);
  LoadAINames();
  EXPECT_EQ(memcmp(AINames, before, sizeof before), 0);
}

TEST(DriverNames, AddingAComputerDriverTakesTheNextName) {
  TempProgramFolder folder;
  LoadAINames();
  snprintf(AINames[1].Name, sizeof AINames[1].Name, "Ruth");
  std::vector<std::string> picked;
  for (int i = 0; i < 14; ++i) {
    ASSERT_EQ(PickNextAIName(), 1);
    picked.push_back(CurrentAIName);
  }
  // From wherever the last pick left off, round the 12 names.
  const auto ruth = std::find(picked.begin(), picked.end(), "Ruth");
  // The first match is at index 11 at the latest, since 12 picks go once round, so the element
  // after it exists among the 14.
  ASSERT_NE(ruth, picked.end());
  EXPECT_EQ(*(ruth + 1), "AI 3");
  EXPECT_EQ(picked[12], picked[0]);
  EXPECT_EQ(picked[13], picked[1]);
}

// There is no count field: the version alone tells how many 64-byte texts must follow the header.
std::string MessagesFile(int version, int count, const std::string& text) {
  std::string s = Header(version);
  for (int i = 0; i < count; ++i) {
    std::string t = text + std::to_string(i);
    t.resize(64, '\0');
    s += t;
  }
  return s;
}

TEST(FKeyMessages, VersionsAndDamage) {
  struct Case {
    std::string file;
    int fromFile;  // texts taken from the file; the rest are the defaults
  } cases[] = {
      {"", 0},
      {MessagesFile(250, 32, "m"), 32},
      {MessagesFile(249, 20, "m"), 20},
      {MessagesFile(248, 16, "m"), 16},
      {MessagesFile(247, 32, "m"), 0},
      {MessagesFile(251, 32, "m"), 0},
      {MessagesFile(250, 31, "m"), 0},  // damaged
      {MessagesFile(249, 19, "m"), 0},
  };
  // The 24 listed texts leave the last eight pointers null, which the comparison below turns into
  // empty strings.
  const char* const defaults[32] = {":)", ":-)", "good pass", "good race", "", "", "", "", ":)", "", "hi", "bye",
                                    "", "", "/w pb", "/w wr", "/press up", "/press down", "/press left",
                                    "/press right", "", "", "", "/exit"};
  for (const Case& c : cases) {
    // A new folder for each case, so an earlier file cannot serve a later one.
    TempProgramFolder folder;
    if (!c.file.empty()) folder.Write("data/misc/fkeys.msg", c.file);
    memset(FKeyMessages, 'z', sizeof FKeyMessages);
    LoadFKeyMessages();
    for (int i = 0; i < FKeyMessageCount; ++i) {
      const std::string want = i < c.fromFile ? "m" + std::to_string(i) : (defaults[i] ? defaults[i] : "");
      EXPECT_EQ(FKeyMessages[i], want) << "message " << i << " of a file of " << c.file.size() << " bytes";
    }
  }
}

TEST(FKeyMessages, LongTextsEndInsideTheFieldAndRoundTrip) {
  TempProgramFolder folder;
  folder.Write("data/misc/fkeys.msg", MessagesFile(250, 32, std::string(70, 'q')));
  LoadFKeyMessages();
  for (const char* text : FKeyMessages) EXPECT_EQ(strlen(text), 63u);
  memset(FKeyMessages[5], 0, FKeyMessageSize);  // the file keeps texts zero-padded
  snprintf(FKeyMessages[5], FKeyMessageSize, "^3go");
  char before[FKeyMessageCount][FKeyMessageSize];
  memcpy(before, FKeyMessages, sizeof before);
  ASSERT_EQ(SaveFKeyMessages(), 1);
  EXPECT_EQ(folder.Read("data/misc/fkeys.msg").size(), 8u + 32u * 64u);
  memset(FKeyMessages, 0, sizeof FKeyMessages);
  LoadFKeyMessages();
  EXPECT_EQ(memcmp(FKeyMessages, before, sizeof before), 0);
  // Puts the defaults back in the global table, which would otherwise keep the edited text after
  // this test.
  SetDefaultFKeyMessages();
}

}  // namespace

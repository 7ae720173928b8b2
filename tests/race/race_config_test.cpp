/*
 * Checks that a race setup survives being stored in a file, and that a damaged, cut or mismatched
 * file is refused with the right text. A ConfigRig points the global settings and CurrentWorld at
 * a small venue, FillRace fills the rig's race, and WriteRaceConfig stores it. The tests then edit
 * the stored bytes through File and SetFile and read them back into the same race, so the round
 * trips spoil some of its fields first to tell a read value from a left-over one. The settings and
 * CurrentWorld are global, so a rig must be alive around each write and read.
 */
#include "race/race_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "race/race.h"
#include "test_support/temp_folder.h"
#include "world/world.h"

namespace {

// A venue of three configurations and four light schemes, loaded at
// configuration 1 forwards under light scheme 0, as the settings say.
struct ConfigRig {
  TempProgramFolder folder;
  World world;
  Race race;
  char savedMap[32];
  // These initialisers run before the constructor body, so they hold the settings as they were
  // before the rig changes them.
  int savedConfig = Config::ConfigIndex, savedFlip = Config::Flip, savedLighting = Config::Lighting;

  ConfigRig() {
    // The old name must be copied before the next line overwrites it; the destructor puts the same
    // 32 bytes back.
    std::memcpy(savedMap, Config::MapName, sizeof savedMap);
    std::snprintf(Config::MapName, sizeof Config::MapName, "Gravenmoor");
    // The settings and the world get the same configuration and direction. A file for
    // configuration 1 forwards is then accepted, while one for configuration 2 is in range but
    // gives "wrong settings".
    Config::ConfigIndex = 1;
    Config::Flip = 0;
    Config::Lighting = 0;
    world.ConfigCount = 3;
    world.LightSchemeCount = 4;
    world.ConfigIndex = 1;
    world.Reversed = 0;
    CurrentWorld = &world;
    folder.Write("data/misc/.keep", "");
  }
  ~ConfigRig() {
    std::memcpy(Config::MapName, savedMap, sizeof savedMap);
    Config::ConfigIndex = savedConfig;
    Config::Flip = savedFlip;
    Config::Lighting = savedLighting;
    // The pointer leads into this rig. The destructor body runs before the members are destroyed,
    // so it is cleared while the world still exists.
    CurrentWorld = nullptr;
    world.ConfigCount = 0;  // the venue has counts but no loaded parts
    world.LightSchemeCount = 0;
  }

  // The buffer starts zeroed, so a read that reports nothing returns "". The result of
  // ReadRaceConfig is dropped here and the text alone is the verdict. A caller passing failure
  // must give it room for 128 bytes.
  std::string Read(char* failure = nullptr) {
    char text[128] = {};
    ReadRaceConfig(&race, RaceConfigPath, nullptr, text, sizeof text);
    if (failure) std::strcpy(failure, text);
    return text;
  }
  // This path and the one in SetFile must name the same file as RaceConfigPath, or the tests would
  // edit one file and read another.
  std::string File() const { return folder.Read("data/misc/cfg.rac"); }
  void SetFile(const std::string& bytes) const { folder.Write("data/misc/cfg.rac", bytes); }
  // Writes the race, then changes one byte of the file.
  void WriteWithByte(int offset, int value) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(WriteRaceConfig(&race, RaceConfigPath, nullptr), 1);
    std::string bytes = File();
    bytes[offset] = (char)value;
    SetFile(bytes);
  }
};

// Fills a race of computer drivers with every field of their records set.
void FillRace(Race& race, int players) {
  // The players fill slots 0 to players - 1 and the last one is selected, so a race of 3 has
  // SelectedPlayer 2.
  race.QualifyingLength = 5;
  race.StartDelay = 3;
  race.RaceLength = 150;
  race.SkillLevel = 2;
  race.Wind = 1;
  race.HotLapOption = 1;
  // This differs in case from the "Gravenmoor" of the settings, and the file is still accepted.
  std::snprintf(race.Track, sizeof race.Track, "GRAVENMOOR");
  race.Configuration = 1;
  race.Reversed = 0;
  race.Weather = 0;
  race.SlotCount = players;
  race.SelectedPlayer = players - 1;
  for (int i = 0; i < players; ++i) {
    RacePlayer& p = race.Slots[i];
    // snprintf leaves the bytes after a text's end alone, so the record is cleared first to make
    // its content known to the last byte.
    std::memset(&p.Info, 0, sizeof p.Info);
    std::snprintf(p.Info.Name, sizeof p.Info.Name, "Driver %d", i);
    std::snprintf(p.Info.Plate, sizeof p.Info.Plate, "AB%d", i % 10);
    p.Info.Kind = PlayerInfo::LocalAI;
    p.Info.Flags = (uint16_t)(0x20e + i);
    p.Info.DriverFigure = (uint8_t)i;
    // Ids run one ahead of the slot index, which lets the truncation test recognise each record it
    // gets back.
    p.Info.PlayerId = (uint8_t)(i + 1);
    p.Info.Carried[0] = 7;
    std::snprintf(p.Info.HelmetSkin, sizeof p.Info.HelmetSkin, "helmet_%d", i % 10);
    p.Info.Strategy[0] = 40;
    std::snprintf(p.Choice.CarName, sizeof p.Choice.CarName, "Car number %d", i);
    auto* setup = reinterpret_cast<uint8_t*>(&p.Choice.Setup);
    // The pattern depends on the byte and on the slot, so a shifted or swapped setup shows. The
    // cast wraps it: byte 119 of slot 0 is 357, stored as 101.
    for (int b = 0; b < 120; ++b) setup[b] = (uint8_t)(b * 3 + i);
    std::snprintf(p.Choice.Colours.Name, sizeof p.Choice.Colours.Name, "scheme %d", i % 10);
    for (Colour4* group : {p.Choice.Colours.First, p.Choice.Colours.Second})
      for (int c = 0; c < 4; ++c) group[c] = Colour4{(uint8_t)(100 + c), (uint8_t)(120 + i), 140, 0};
  }
}

// The offset of the header fields after the 8-byte file header.
enum { kOptions = 8, kTrack = 16, kConfiguration = 48, kReversed = 49, kWeather = 50, kCount = 51,
       kSelected = 52, kRecordVersion = 55, kFirstRecord = 56 };

TEST(RaceConfig, WrittenFileReadsBackAndRewritesByteIdentical) {
  ConfigRig rig;
  FillRace(rig.race, 3);
  ASSERT_EQ(WriteRaceConfig(&rig.race, RaceConfigPath, nullptr), 1);
  const std::string first = rig.File();
  ASSERT_GT(first.size(), (size_t)kFirstRecord);
  // The length of 8 is needed because the literal holds a zero byte; without it the string would
  // end after six characters.
  EXPECT_EQ(first.substr(0, 8), std::string("KVOGSC\0\xfa", 8));
  EXPECT_EQ((uint8_t)first[kCount], 3);
  EXPECT_EQ((uint8_t)first[kRecordVersion], 8);
  // The record size is worked out from the file itself, and the next check proves that three equal
  // records leave no remainder.
  const size_t record = (first.size() - kFirstRecord) / 3;
  EXPECT_EQ(first.size(), kFirstRecord + 3 * record);

  ConfigRig& r = rig;
  r.race.SlotCount = 0;
  r.race.SelectedPlayer = -1;
  r.race.RaceLength = 0;
  EXPECT_EQ(r.Read(), "");
  EXPECT_EQ(r.race.SlotCount, 3);
  EXPECT_EQ(r.race.SelectedPlayer, 2);
  EXPECT_EQ(r.race.RaceLength, 150);
  EXPECT_EQ(r.race.CarsLoaded, 1);
  EXPECT_STREQ(r.race.Slots[1].Choice.CarName, "Car number 1");
  ASSERT_EQ(WriteRaceConfig(&r.race, RaceConfigPath, nullptr), 1);
  EXPECT_EQ(r.File(), first);
}

TEST(RaceConfig, NoSelectionAndOldRecordVersionRoundTrip) {
  ConfigRig rig;
  FillRace(rig.race, 2);
  rig.race.SelectedPlayer = -1;  // stored as 255, outside any count
  ASSERT_EQ(WriteRaceConfig(&rig.race, RaceConfigPath, nullptr), 1);
  std::string bytes = rig.File();
  // Plain char may be signed, and 255 would then compare as -1, hence the cast.
  EXPECT_EQ((uint8_t)bytes[kSelected], 255);
  bytes[kRecordVersion] = 7;  // version 7 records have the same layout
  rig.SetFile(bytes);
  rig.race.SlotCount = 0;
  EXPECT_EQ(rig.Read(), "");
  EXPECT_EQ(rig.race.SlotCount, 2);
  EXPECT_EQ(rig.race.SelectedPlayer, -1);
  EXPECT_STREQ(rig.race.Slots[1].Info.HelmetSkin, "helmet_1");
}

// Each case changes one byte of a good file. Range is told apart from mismatch: of configurations
// 1 to 3, 0 and 4 are out of bounds while 2 is merely not the loaded one, and of light schemes 0
// to 3, 4 is out of bounds while 3 is merely not the chosen one.
TEST(RaceConfig, EachRefusalShowsItsText) {
  struct Case {
    int offset;
    int value;
    const char* text;
  } cases[] = {
      {7, 249, "Race load : wrong version"},
      {kTrack, 'X', "Race load : wrong track"},
      {kConfiguration, 0, "Race load : config oob"},
      {kConfiguration, 4, "Race load : config oob"},
      {kConfiguration, 2, "Race load : wrong settings"},
      {kReversed, 2, "Corrupted file"},
      {kReversed, 1, "Race load : wrong settings"},
      {kWeather, 4, "Race load : lighting oob"},
      {kWeather, 3, "Race load : wrong settings"},
      {kRecordVersion, 6, "Race load : wrong version"},
      {kRecordVersion, 9, "Race load : wrong version"},
      {kCount, 200, "Corrupted file"},
      {kCount, 13, "Corrupted file"},  // more than the 12 players of an offline race
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" at ") + std::to_string(c.offset));
    ConfigRig rig;
    FillRace(rig.race, 2);
    rig.WriteWithByte(c.offset, c.value);
    rig.race.SlotCount = 1;
    // The file is read twice, once for its text and once for the return value, the second time
    // without a text buffer.
    EXPECT_EQ(rig.Read(), c.text);
    EXPECT_EQ(ReadRaceConfig(&rig.race, RaceConfigPath, nullptr), 0);
    // Nothing read beyond the slots' room.
    EXPECT_LE(rig.race.SlotCount, 2);
  }
  // A wrong record version empties the player list.
  ConfigRig rig;
  FillRace(rig.race, 2);
  rig.WriteWithByte(kRecordVersion, 9);
  rig.Read();
  EXPECT_EQ(rig.race.SlotCount, 0);
  EXPECT_EQ(rig.race.SelectedPlayer, 0);
}

TEST(RaceConfig, SelectedPlayerOutsideTheCountBecomesNone) {
  ConfigRig rig;
  FillRace(rig.race, 2);
  // Two players have indexes 0 and 1, so 2 is the first value outside. The file is still accepted
  // and only the selection is dropped.
  rig.WriteWithByte(kSelected, 2);
  EXPECT_EQ(rig.Read(), "");
  EXPECT_EQ(rig.race.SelectedPlayer, -1);
}

TEST(RaceConfig, MissingFileAndNoWorldAreRefused) {
  ConfigRig rig;
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(rig.Read().rfind("Could not open file :", 0), 0u);
  FillRace(rig.race, 1);
  ASSERT_EQ(WriteRaceConfig(&rig.race, RaceConfigPath, nullptr), 1);
  // The file is now present and valid, which leaves the absent world as the only ground for
  // refusal.
  CurrentWorld = nullptr;
  EXPECT_EQ(rig.Read(), "Race load : no track");
}

// Every length of a file of three players: the whole records before the cut
// are kept, the cut one is not, and the failure is told.
TEST(RaceConfig, EveryTruncationKeepsTheWholeRecords) {
  ConfigRig rig;
  FillRace(rig.race, 3);
  ASSERT_EQ(WriteRaceConfig(&rig.race, RaceConfigPath, nullptr), 1);
  const std::string whole = rig.File();
  const size_t record = (whole.size() - kFirstRecord) / 3;
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    rig.SetFile(whole.substr(0, length));
    rig.race.SlotCount = 0;
    rig.race.SelectedPlayer = -1;
    const std::string text = rig.Read();
    EXPECT_NE(text, "");
    if (length < 8)
      EXPECT_EQ(text.rfind("File failed header check :", 0), 0u);
    else
      EXPECT_EQ(text, "Corrupted file");
    // A cut at 56 + record - 1 bytes still gives 0 whole records, and one byte more gives 1.
    const int whole_records = length < kFirstRecord ? 0 : (int)((length - kFirstRecord) / record);
    EXPECT_EQ(rig.race.SlotCount, whole_records);
    // With no records kept this demands a negative selection, as an index of 0 would already point
    // at nobody.
    EXPECT_LT(rig.race.SelectedPlayer, rig.race.SlotCount);
    for (int i = 0; i < rig.race.SlotCount; ++i) EXPECT_EQ(rig.race.Slots[i].Info.PlayerId, i + 1);
  }
}

// Names and texts that fill their fields are read back terminated: every
// text of every slot is used as a C string (ASan catches a read past one).
TEST(RaceConfig, UnterminatedTextsAreEndedOnRead) {
  ConfigRig rig;
  FillRace(rig.race, 2);
  ASSERT_EQ(WriteRaceConfig(&rig.race, RaceConfigPath, nullptr), 1);
  std::string bytes = rig.File();
  // Every zero byte of the records is replaced, in numbers as well as texts, so no text field
  // keeps a terminator from the file.
  for (size_t i = kFirstRecord; i < bytes.size(); ++i)
    if (bytes[i] == 0) bytes[i] = 'n';
  for (int i = kTrack + 10; i < kTrack + 32; ++i) bytes[i] = 0;  // the track still matches
  rig.SetFile(bytes);
  EXPECT_EQ(rig.Read(), "");
  ASSERT_EQ(rig.race.SlotCount, 2);
  for (int s = 0; s < 2; ++s) {
    const RacePlayer& p = rig.race.Slots[s];
    EXPECT_EQ(std::strlen(p.Info.Name), sizeof p.Info.Name - 1);
    EXPECT_EQ(std::strlen(p.Info.Plate), sizeof p.Info.Plate - 1);
    EXPECT_EQ(std::strlen(p.Info.HelmetSkin), sizeof p.Info.HelmetSkin - 1);
    EXPECT_EQ(std::strlen(p.Choice.CarName), sizeof p.Choice.CarName - 1);
    EXPECT_LT(std::strlen(p.Choice.Colours.Name), sizeof p.Choice.Colours.Name);
  }
}

TEST(RaceConfig, FailedWriteKeepsTheOldFile) {
  ConfigRig rig;
  FillRace(rig.race, 1);
  ASSERT_EQ(WriteRaceConfig(&rig.race, RaceConfigPath, nullptr), 1);
  const std::string old = rig.File();
  // Nothing has made a folder of this name, so the write must return 0 and leave cfg.rac as it
  // was, byte for byte.
  EXPECT_EQ(WriteRaceConfig(&rig.race, "data\\nowhere\\cfg.rac", nullptr), 0);
  EXPECT_EQ(rig.File(), old);
}

}  // namespace

// The player profile file: round trip, the older versions, damaged files,
// names that would become paths, and the aid flags sent with the player.
#include "screens/player_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "input/control_assignments.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"

namespace {

// Bytes of a profile file, written the way the format lays them out.
struct Image {
  // The file built so far; Byte, Int and Text append to it and return the Image, so a chain of
  // calls reads in file order.
  std::string Bytes;
  // The length 7 is given because the signature ends in a zero byte, which a plain C string would
  // lose. With the version byte the header is 8 bytes.
  explicit Image(int version) { Bytes = std::string("KVOPLY\0", 7) + (char)version; }
  Image& Byte(int v) { Bytes += (char)v; return *this; }
  // Lowest byte first, whatever the machine's own order. -1 becomes four bytes of 0xFF.
  Image& Int(int v) { for (int i = 0; i < 4; ++i) Byte((v >> (8 * i)) & 0xFF); return *this; }
  // Fills exactly n bytes: a short text is padded with zeros, and one of n or more characters is
  // cut with no terminator, which lets a test write unterminated fields.
  Image& Text(const char* t, int n) {
    std::string s(t, strnlen(t, n));
    s.resize(n, '\0');
    Bytes += s;
    return *this;
  }
  // Everything after the option bytes, with count records of the version's size.
  Image& Tail(int version, int count, const char* helmet = "HELM", const char* engine = "fast") {
    // 256 training bytes, then 32 more (4 + 16 + 8 + the count and three zeros), make the 288
    // bytes between the options and the car records.
    Bytes += std::string(256, '\x07');
    Int(0).Text(helmet, 16).Text("PLATE123", 8).Byte(count).Byte(0).Byte(0).Byte(0);
    for (int i = 0; i < count; ++i) {
      // Record 3 carries -1, so a test can tell that a negative colour index survives the load.
      Int(i == 3 ? -1 : i).Text(("scheme" + std::to_string(i)).c_str(), 16);
      // A record is 4 + 16 = 20 bytes before version 6 and 52 with the engine name.
      if (version >= 6) Text(engine, 32);
    }
    return *this;
  }
};

// Gives each test its own program folder and the player name Tester. The profile, the gear
// settings, the control type and the name are globals, so they are saved before a test and put
// back after it.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = PlayerProfile::Current;
    savedGear_ = WheelShiftKind, savedAuto_ = OtherAutoShift, savedControl_ = Config::ControlType;
    memcpy(savedName_, Config::PlyName, sizeof savedName_);
    snprintf(Config::PlyName, sizeof Config::PlyName, "Tester");
    // Puts a file into data/misc so that the folder is there for a test that calls Save before it
    // has written any profile.
    folder_.Write("data/misc/other", "");
    const char* lang = getenv("LC_ALL");
    // Copied into a string, because a later setenv may invalidate the pointer getenv returned.
    savedLang_ = lang ? lang : "";
  }
  void TearDown() override {
    PlayerProfile::Current = saved_;
    WheelShiftKind = savedGear_, OtherAutoShift = savedAuto_, Config::ControlType = savedControl_;
    memcpy(Config::PlyName, savedName_, sizeof savedName_);
    if (savedLang_.empty()) unsetenv("LC_ALL");
    else setenv("LC_ALL", savedLang_.c_str(), 1);
  }
  // Writes under Tester's name even when a test has changed Config::PlyName.
  void WriteProfile(const Image& image) { folder_.Write("data/misc/Tester.ply", image.Bytes); }

  TempProgramFolder folder_;
  PlayerProfileRecord saved_;
  int savedGear_ = 0, savedAuto_ = 0, savedControl_ = 0;
  char savedName_[sizeof Config::PlyName];
  std::string savedLang_;
};

TEST_F(ProfileTest, SavesAndLoadsEveryField) {
  PlayerProfileRecord& p = PlayerProfile::Current;
  p.Reserved = 7;
  p.DriverFigure = 12;
  for (int i = 0; i < PROFILE_OPTION_COUNT; ++i) p.Options[i] = i % 2;
  // Values other than 0 and 1, to show that these two options are not reduced to on or off.
  p.Options[OPT_HORN_TYPE] = 3;
  p.Options[OPT_RESERVED_1] = 0x5A;
  // These two live outside the record but are saved with it. They differ from the alternating
  // values just put into Options, so the load has to show which of the two the file carries.
  WheelShiftKind = 2;
  OtherAutoShift = 1;
  for (int i = 0; i < 256; ++i) p.Training[i] = (uint8_t)i;
  snprintf(p.HelmetSkin, sizeof p.HelmetSkin, "MY_HELMET");
  // Eight characters fill the plate with no terminator, hence memcpy here and not snprintf.
  memcpy(p.NumberPlate, "ABCDEFGH", 8);
  for (int i = 0; i < CAR_COUNT; ++i) {
    p.Cars[i].ColourIndex = i - 1;
    snprintf(p.Cars[i].SchemeName, sizeof p.Cars[i].SchemeName, "s%d", i);
    snprintf(p.Cars[i].EngineName, sizeof p.Cars[i].EngineName, "e%d", i);
  }
  // Taken before Save, so a Save that altered the record would show up in the comparison too.
  const PlayerProfileRecord written = p;
  ASSERT_EQ(PlayerProfile::Save(), 1);
  // 32 is the 8-byte header, two ints and 16 option bytes; with 288 and 19 records of 52 the file
  // is 1308 bytes.
  EXPECT_EQ(folder_.Read("data/misc/Tester.ply").size(), 32u + 288u + 19u * 52u);

  // Cleared so that whatever matches afterwards can only have come from the file.
  memset(&p, 0, sizeof p);
  WheelShiftKind = 0, OtherAutoShift = 0;
  ASSERT_EQ(PlayerProfile::Load(0), 1);
  PlayerProfileRecord expected = written;
  // Load copies the gear settings into the options as well, so these two entries differ from what
  // the record held before the save.
  expected.Options[OPT_GEAR_MODE] = 2;
  expected.Options[OPT_AUTO_GEAR_SHIFT] = 1;
  EXPECT_EQ(memcmp(&p, &expected, sizeof p), 0);
  EXPECT_EQ(WheelShiftKind, 2);
  EXPECT_EQ(OtherAutoShift, 1);
}

// Version 4 has 12 option bytes where the later images have 16, and none of them is for the
// shifter's aids. The regional flag decides whether the file's regional options count.
TEST_F(ProfileTest, VersionFourGetsRegionalDefaultsAndShifterAids) {
  // horn, position, seq blip, seq cut, gear mode, auto shift, seq clutch,
  // regional flag, brake help kb, brake help wheel, speed, pressure
  for (int regional : {0, 1}) {
    // A locale whose regional default is 1, while the file holds 0 for the three options, so a 1
    // after the load can only be the default.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    Image image(4);
    image.Int(0).Int(40).Byte(2).Byte(0).Byte(1).Byte(1).Byte(1).Byte(0).Byte(1).Byte(regional);
    image.Byte(1).Byte(1).Byte(0).Byte(0).Tail(4, 19);
    WriteProfile(image);
    ASSERT_EQ(PlayerProfile::Load(0), 1) << regional;
    const int* o = PlayerProfile::Current.Options;
    EXPECT_EQ(PlayerProfile::Current.DriverFigure, 40);
    EXPECT_EQ(o[OPT_HORN_TYPE], 2);
    EXPECT_EQ(WheelShiftKind, 1);
    EXPECT_EQ(o[OPT_BRAKE_HELP_MOUSE_KB], 1);
    // The file holds 1 in both rounds, but without the regional flag it is not taken and the
    // option ends up 0.
    EXPECT_EQ(o[OPT_BRAKE_HELP_WHEEL_JS], regional);
    for (int k : {OPT_DRIVER_POSITION, OPT_SPEED_DISPLAY, OPT_PRESSURE_DISPLAY})
      EXPECT_EQ(o[k], regional ? 0 : 1) << regional << " option " << k;
    // The three shifter aids come out as 1, like the sequential clutch, blip and cut bytes of the
    // file.
    EXPECT_EQ(o[OPT_SHIFTER_AUTO_CLUTCH], 1);
    EXPECT_EQ(o[OPT_SHIFTER_BLIP], 1);
    EXPECT_EQ(o[OPT_SHIFTER_CUT], 1);
    // Record 5 is found only if records are read as 20 bytes; steps of 52 would land elsewhere.
    EXPECT_STREQ(PlayerProfile::Current.Cars[5].SchemeName, "scheme5");
    EXPECT_STREQ(PlayerProfile::Current.Cars[5].EngineName, "");
  }
}

TEST_F(ProfileTest, RecordCountsAndEngineNamesByVersion) {
  struct Case {
    int version, count, loads;
    const char* engine;  // of every kept record after the load
  } cases[] = {
      {5, 19, 1, ""},       // before version 6 no engine names
      {6, 25, 1, "fast"},   // records beyond 19 read and dropped
      {6, 3, 1, "fast"},
      {3, 19, 0, "keep"},   // too old
      {7, 19, 0, "keep"},   // later version
  };
  for (const Case& c : cases) {
    // Marks each name before each load: "keep" afterwards means that the load did not touch the
    // record.
    for (PlayerCarRecord& r : PlayerProfile::Current.Cars) snprintf(r.EngineName, sizeof r.EngineName, "keep");
    Image image(c.version);
    image.Int(0).Int(1);
    for (int i = 0; i < 16; ++i) image.Byte(0);
    image.Tail(c.version, c.count);
    WriteProfile(image);
    EXPECT_EQ(PlayerProfile::Load(0), c.loads) << c.version << " " << c.count;
    // The smaller of the two counts: 25 records in the file leave 19 to check, 3 leave 3.
    const int kept = c.count < CAR_COUNT ? c.count : CAR_COUNT;
    for (int i = 0; i < kept; ++i) EXPECT_STREQ(PlayerProfile::Current.Cars[i].EngineName, c.engine) << i;
    // A file with fewer records than cars leaves the remaining cars as they were.
    if (c.loads && c.count < CAR_COUNT) {
      EXPECT_STREQ(PlayerProfile::Current.Cars[CAR_COUNT - 1].EngineName, "keep");
    }
    if (c.loads) {
      // The row with 3 records has no record 3 in its file. The -1 seen there is left from the row
      // before, so the order of the rows matters.
      EXPECT_EQ(PlayerProfile::Current.Cars[3].ColourIndex, -1);
    }
  }
}

TEST_F(ProfileTest, ADamagedFileChangesNothing) {
  Image whole(6);
  whole.Int(0).Int(55);
  for (int i = 0; i < 16; ++i) whole.Byte(1);
  whole.Tail(6, 19);
  PlayerProfileRecord& p = PlayerProfile::Current;
  // Of 1308 bytes these keep 1307 (last byte gone), 1256 (last record gone), 40 (8 bytes into the
  // training data) and 9 (one byte after the header).
  for (size_t cut : {whole.Bytes.size() - 1, whole.Bytes.size() - 52, (size_t)40, (size_t)9}) {
    memset(&p, 0, sizeof p);
    p.DriverFigure = 9;
    snprintf(p.HelmetSkin, sizeof p.HelmetSkin, "OLD");
    const PlayerProfileRecord before = p;
    Image damaged = whole;
    damaged.Bytes.resize(cut);
    WriteProfile(damaged);
    EXPECT_EQ(PlayerProfile::Load(0), 0) << cut;
    // Compares the whole record, so a load that filled it while reading and then failed at the
    // last byte would be caught.
    EXPECT_EQ(memcmp(&p, &before, sizeof p), 0) << cut;
    // Start-up asks for the defaults when the profile does not load.
    EXPECT_EQ(PlayerProfile::Load(1), 0);
    // Load(1) still returns 0 when it fills in the defaults: the result tells whether the file was
    // read, not whether the record is usable.
    EXPECT_EQ(p.DriverFigure, 32);
    EXPECT_STREQ(p.HelmetSkin, "HMD_TK");
    EXPECT_STREQ(p.Cars[PlayerProfile::GrandPrixCar].SchemeName, "Orvant_TK");
    EXPECT_EQ(p.Cars[PlayerProfile::GrandPrixCar].ColourIndex, -1);
  }
  // The intact file loads after all the failed ones, so a failure does not stick.
  WriteProfile(whole);
  EXPECT_EQ(PlayerProfile::Load(0), 1);
  EXPECT_EQ(p.DriverFigure, 55);
}

// A profile that is there but cannot be read is named in a message line and
// never written over, so nothing of it is lost; another player saves as usual.
TEST_F(ProfileTest, AnUnreadableProfileIsKept) {
  // A complete file that is refused for its version alone; the second image has a known version
  // but breaks off after its first option byte.
  Image later(7);
  later.Int(0).Int(1);
  for (int i = 0; i < 16; ++i) later.Byte(0);
  later.Tail(7, 19);
  Image cut(6);
  cut.Int(0).Int(1).Byte(0);
  for (const Image& image : {later, cut}) {
    WriteProfile(image);
    EXPECT_EQ(PlayerProfile::Load(1), 0);
    EXPECT_NE(std::string(LastMessageText()).find("Tester.ply"), std::string::npos) << LastMessageText();
    EXPECT_EQ(PlayerProfile::Save(), 0);
    // Save must leave the file byte for byte as it was, besides returning 0.
    EXPECT_EQ(folder_.Read("data/misc/Tester.ply"), image.Bytes);
  }
  snprintf(Config::PlyName, sizeof Config::PlyName, "Other");
  EXPECT_EQ(PlayerProfile::Save(), 1);
  // Once the file reads again it is saved again.
  snprintf(Config::PlyName, sizeof Config::PlyName, "Tester");
  // Saving the other player in between does not lift the refusal for Tester.
  ASSERT_EQ(PlayerProfile::Save(), 0);
  // The order matters: the file becomes readable, a Load succeeds, and then Save is accepted.
  folder_.Write("data/misc/Tester.ply", folder_.Read("data/misc/Other.ply"));
  ASSERT_EQ(PlayerProfile::Load(0), 1);
  EXPECT_EQ(PlayerProfile::Save(), 1);
}

TEST_F(ProfileTest, TextFieldsEndInsideTheirFieldsAndStayPlainNames) {
  // 40 characters overfill both fields, so Text writes them without a terminator. The load must
  // keep 15 of the helmet's 16 bytes and 31 of the engine's 32 to leave room for one.
  const std::string full(40, 'x');
  struct Case {
    std::string helmet, engine;
    const char *wantHelmet, *wantEngine;
  } cases[] = {
      {full, full, "xxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"../../etc", "a/b", "HMD_TK", ""},
      {"..", "..", "HMD_TK", ""},
      {"OK_NAME", "tuned", "OK_NAME", "tuned"},
  };
  for (const Case& c : cases) {
    Image image(6);
    image.Int(0).Int(1);
    for (int i = 0; i < 16; ++i) image.Byte(0);
    image.Tail(6, 19, c.helmet.c_str(), c.engine.c_str());
    WriteProfile(image);
    // A bad name does not fail the load. The helmet falls back to the default skin and the engine
    // name to an empty one.
    ASSERT_EQ(PlayerProfile::Load(0), 1);
    EXPECT_STREQ(PlayerProfile::Current.HelmetSkin, c.wantHelmet) << c.helmet;
    EXPECT_STREQ(PlayerProfile::Current.Cars[0].EngineName, c.wantEngine) << c.engine;
  }
}

TEST_F(ProfileTest, APlayerNameThatIsNoPlainFileNameIsNeverUsed) {
  for (const char* name : {"../evil", "a/b", ".."}) {
    snprintf(Config::PlyName, sizeof Config::PlyName, "%s", name);
    EXPECT_EQ(PlayerProfile::Save(), 0) << name;
    EXPECT_EQ(PlayerProfile::Load(0), 0) << name;
  }
  // An empty name would leave a file called only by its extension, so Save refuses it as well.
  Config::PlyName[0] = 0;
  EXPECT_EQ(PlayerProfile::Save(), 0);
}

TEST_F(ProfileTest, OptionBytesOutOfRange) {
  Image image(6);
  // Horn 9, position 5, then 7 and 3; the remaining twelve bytes are 200.
  image.Int(0).Int(1).Byte(9).Byte(5).Byte(7).Byte(3);
  for (int i = 4; i < 16; ++i) image.Byte(200);
  image.Tail(6, 19);
  WriteProfile(image);
  ASSERT_EQ(PlayerProfile::Load(0), 1);
  const int* o = PlayerProfile::Current.Options;
  // An unknown horn goes back to 0 and is not cut to the highest one, whereas the gear mode below
  // stops at 2 and the on/off options become 1.
  EXPECT_EQ(o[OPT_HORN_TYPE], 0);
  EXPECT_EQ(o[OPT_DRIVER_POSITION], 1);
  EXPECT_EQ(WheelShiftKind, 2);
  EXPECT_EQ(OtherAutoShift, 1);
  EXPECT_EQ(o[OPT_SEQ_CUT], 1);
  EXPECT_EQ(o[OPT_RESERVED_1], 200);  // kept as read
}

TEST_F(ProfileTest, PlayerFlags) {
  // The expected flags add up from 0x200 auto clutch, 0x002 blip, 0x004 cut, 0x008 automatic
  // shifting and 0x040 brake help. Automatic gears thus give 0x200 + 8 + 4 + 2 = 0x20E, and brake
  // help makes it 0x24E.
  struct Case {
    int control, gearMode, autoShift, shifterWanted;
    int seqClutch, seqBlip, seqCut, shClutch, shBlip, shCut, brakeKb, brakeWheel;
    int flags;
  } cases[] = {
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20E},  // wheel, automatic gears
      {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x24E},  // ... with brake help
      {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x24E},  // keyboard, auto gear shift, brake help
      {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x20E},  // the wheel's brake help does not count
      {1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x200},  // auto clutch
      {1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0x202},  // blip with auto clutch
      {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x000},  // blip alone does nothing
      {1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x004},  // cut
      {1, 2, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0x206},  // the shifter's own aids
      {1, 2, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0x000},
      {1, 2, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0x206},  // no H-shifter: sequential aids
      {0, 2, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0x004},  // keyboard never uses the shifter's
  };
  for (const Case& c : cases) {
    // GetPlayerFlags takes only the shifter wish as an argument and reads the rest from globals,
    // so each row sets every one of them and nothing carries over from the row before.
    Config::ControlType = c.control;
    WheelShiftKind = c.gearMode;
    OtherAutoShift = c.autoShift;
    int* o = PlayerProfile::Current.Options;
    o[OPT_SEQ_AUTO_CLUTCH] = c.seqClutch, o[OPT_SEQ_BLIP] = c.seqBlip, o[OPT_SEQ_CUT] = c.seqCut;
    o[OPT_SHIFTER_AUTO_CLUTCH] = c.shClutch, o[OPT_SHIFTER_BLIP] = c.shBlip, o[OPT_SHIFTER_CUT] = c.shCut;
    o[OPT_BRAKE_HELP_MOUSE_KB] = c.brakeKb, o[OPT_BRAKE_HELP_WHEEL_JS] = c.brakeWheel;
    EXPECT_EQ(PlayerProfile::GetPlayerFlags(c.shifterWanted), c.flags)
        << "control " << c.control << " gear " << c.gearMode << " auto " << c.autoShift;
  }
}

TEST_F(ProfileTest, CarRecordsByNameAndCode) {
  snprintf(Config::SelectedCar, sizeof Config::SelectedCar, "ORVANT");
  // Compares addresses: the lookup returns the record inside Current, not a copy, and the car's
  // name and the lower-case code lead to the same one.
  EXPECT_EQ(PlayerProfile::GetCarRecord(), &PlayerProfile::Current.Cars[PlayerProfile::GrandPrixCar]);
  EXPECT_EQ(PlayerProfile::GetCarRecordByName("hmd"), &PlayerProfile::Current.Cars[PlayerProfile::GrandPrixCar]);
  snprintf(Config::SelectedCar, sizeof Config::SelectedCar, "NO CAR");
  EXPECT_EQ(PlayerProfile::GetCarRecord(), nullptr);
  EXPECT_EQ(PlayerProfile::GetCarRecordByName(nullptr), nullptr);
  // The fixture does not restore SelectedCar, so the test clears it itself.
  Config::SelectedCar[0] = 0;
}

TEST_F(ProfileTest, RegionalDefaultsFollowTheLocale) {
  for (const char* locale : {"en_GB.UTF-8", "fr_FR.UTF-8", "C"}) {
    setenv("LC_ALL", locale, 1);
    PlayerProfile::SetRegionalDefaults();
    // 1 for the French locale alone; en_GB and C must both give 0 for all three options.
    const int foreign = strcmp(locale, "fr_FR.UTF-8") == 0;
    EXPECT_EQ(PlayerProfile::Current.Options[OPT_DRIVER_POSITION], foreign) << locale;
    EXPECT_EQ(PlayerProfile::Current.Options[OPT_SPEED_DISPLAY], foreign) << locale;
    EXPECT_EQ(PlayerProfile::Current.Options[OPT_PRESSURE_DISPLAY], foreign) << locale;
  }
}

}  // namespace

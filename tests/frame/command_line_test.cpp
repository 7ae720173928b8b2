/*
 * Feeds command lines and options files to ParseCommandLine and checks the settings it leaves in
 * global variables. A refused line is known by StartMode 0 with its reason in CommandLineMessage;
 * an accepted one leaves a start mode, such as 2 for a host, 3 for joining and 4 for /kill. As the
 * state is global, the fixture resets it before each line, and two function pointers supply the
 * track data so that no real tracks are needed. The last tests call the helpers for names, cars
 * and secret arguments directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/command_line.h"
#include "frame/config_keys.h"
#include "frame/debug_log.h"
#include "frame/globals.h"
#include "net/host_admission.h"
#include "net/host_commands.h"
#include "remote/tessel.h"
#include "test_support/temp_folder.h"

using namespace Config;

namespace {

// Stands in for the track lookup and knows one venue, GM, with three configs. So GM3 is accepted,
// GM4 is an unknown config and XX1 an unknown track.
int FindVenue(const char* code, TrackVenueInfo* venue) {
  if (strcmp(code, "GM") != 0) return 0;
  snprintf(venue->Name, sizeof venue->Name, "Gravenmoor");
  venue->ConfigCount = 3;
  return 1;
}
// Two light schemes for any track, so the highest Lighting allowed is 1.
int TwoSchemes(const char*) { return 2; }

class CommandLineTest : public ::testing::Test {
 protected:
  // Sets the globals that the checks read to known values. StartMode 1 is the state before any
  // start parameter, and -1 marks minutes, race length and wind as not given, since 0 could be a
  // real value. Without a scheme counter the parser allows Lighting up to 3, as the weather=15
  // case shows.
  void SetUp() override {
    SetConfigDefaults();
    StartMode = 1;
    DedicatedMode = 0;
    CommandLineMessage[0] = 0;
    CommandLineNotice[0] = 0;
    CommandLineQualMinutes = CommandLineRaceLength = CommandLineWind = -1;
    snprintf(TesselPort, sizeof TesselPort, "0");
    FindTrackVenue = FindVenue;
    TrackLightSchemeCount = nullptr;
    DebugLogName[0] = 0;
  }
  // The function pointers and the log name are globals that outlive the fixture, so they are
  // cleared for whatever test runs next.
  void TearDown() override {
    FindTrackVenue = nullptr;
    TrackLightSchemeCount = nullptr;
    DebugLogName[0] = 0;
  }
  // Parses and returns the message ("" when the line was accepted).
  std::string Parse(const std::string& line) {
    // Resets everything before each line, so many lines can be tried in one test without seeing
    // each other's settings. It also undoes what a test set beforehand; a test that needs its own
    // hook or old values has to call ParseCommandLine itself.
    SetUp();
    ParseCommandLine(line.c_str());
    // The message counts only with StartMode 0, the parser's sign for a refused line.
    return StartMode == 0 ? std::string(CommandLineMessage) : std::string();
  }
  TempProgramFolder folder_;
};

// One line with its expected outcome. Value is a lambda without captures, which converts to a
// plain function pointer; it runs after parsing and reads the globals. It is null where a refusal
// is expected, as there is no setting to check then.
struct Case {
  const char* Line;
  const char* Message;        // "" for success
  int (*Value)();             // checked on success
  int Expected;
};

// Several values pack two checks into one number: 201 is StartMode 2 with the name stored, and 21
// for GM2R is config 2 with Flip 1. Others show that the stored form differs from the text: 23
// guests give MaxConns 24 because the host is counted too, weather=3 gives Lighting 2, and
// laps=250 and hours=2 share one variable as 115 and 192. Some values are cut instead of refused:
// pps=12 becomes 6 with usemaster=yes, and weather=15 becomes 3. Cars are bits: road+hmd-pda adds
// bit 18 and takes away bit 0.
const Case Cases[] = {
    // Start parameters and order.
    {"/host=My Host", "", []() -> int { return StartMode * 100 + (strcmp(GameName, "My Host") == 0); }, 201},
    {"/join=Some Host", "", []() -> int { return StartMode * 100 + (strcmp(ServerName, "Some Host") == 0); }, 301},
    {"/join=0123456789012345678901234567890123", "Host name is too long", nullptr, 0},
    {"/kill", "", []() -> int { return StartMode; }, 4},
    {"/kill=now/nonsense", "", []() -> int { return StartMode; }, 4},
    {"/host=a/join=b", "Too many start parameters", nullptr, 0},
    {"/laps=3/host=a", "Info parameter before start parameter", nullptr, 0},
    {"/tessel=0/laps=3", "", []() -> int { return CommandLineRaceLength; }, 3},
    {"host=a", "Invalid command line", nullptr, 0},
    {"/bogus=1", "Parameter 1 is invalid", nullptr, 0},
    {"/host=a/bogus=1", "Parameter 2 is invalid", nullptr, 0},
    {"/host", "Parameter 1 is invalid", nullptr, 0},
    {"/host=", "Parameter 1 contains no info", nullptr, 0},
    {"/host=   ", "Parameter 1 contains no info", nullptr, 0},
    {"/host=a/ip=" "0123456789012345678901234567890123456789012345678901234567890123456789"
     "012345678901234567890123456789",
     "Parameter 2 is too long", nullptr, 0},
    {"/HOST=a/LAPS=5", "", []() -> int { return CommandLineRaceLength; }, 5},
    {"/host=a  // a comment /laps=9\n/laps=7", "", []() -> int { return CommandLineRaceLength; }, 7},
    {"/host=a\r\n/pps=5\r\n", "", []() -> int { return PacksPerSec; }, 5},
    // Passwords and addresses: the join values in join mode.
    {"/host=a/pass=gp/admin=ad", "",
     []() -> int { return (strcmp(GamePass, "gp") == 0) + 2 * (strcmp(GameAdmin, "ad") == 0); }, 3},
    {"/join=a/pass=jp", "", []() -> int { return strcmp(ServerPass, "jp") == 0; }, 1},
    {"/join=a/admin=jp", "", []() -> int { return strcmp(ServerPass, "jp") == 0; }, 1},
    {"/host=a/pass=", "", []() -> int { return (int)strlen(GamePass); }, 0},
    {"/host=a/pass=0123456789abcdef", "Password is too long", nullptr, 0},
    {"/host=a/admin=0123456789abcdef", "Admin password is too long", nullptr, 0},
    {"/join=a/ip=10.0.0.1", "", []() -> int { return strcmp(ServerIP, "10.0.0.1") == 0; }, 1},
    {"/host=a/ip=10.0.0.1", "", []() -> int { return strcmp(GameIP, "10.0.0.1") == 0; }, 1},
    {"/host=a/ip=1234567890123456", "IP address is too long", nullptr, 0},
    {"/host=a/port=6000", "", []() -> int { return strcmp(GamePort, "6000") == 0; }, 1},
    {"/host=a/port=123456", "Port is too long", nullptr, 0},
    // Words.
    {"/host=a/usemaster=hidden", "", []() -> int { return ConnToMaster; }, 2},
    {"/host=a/usemaster=maybe", "Unknown usemaster option", nullptr, 0},
    {"/host=a/dedicated=nogfx", "", []() -> int { return DedicatedMode; }, 2},
    {"/host=a/dedicated=sometimes", "Unknown dedicated option", nullptr, 0},
    {"/host=a/vote=no", "", []() -> int { return MPFlags & 1; }, 0},
    {"/host=a/mustpit=yes", "", []() -> int { return MPFlags & 0x40; }, 0x40},
    {"/host=a/canreset=perhaps", "Unknown canreset option", nullptr, 0},
    {"/host=a/select=no/midrace=yes", "", []() -> int { return MPFlags; }, 35 & ~2},
    {"/host=a/autokick=ban", "", []() -> int { return AutoKick; }, 2},
    {"/host=a/autokick=shout", "Unknown autokick option", nullptr, 0},
    {"/host=a/start=reverse", "", []() -> int { return RaceStart; }, 2},
    {"/host=a/start=later", "Unknown start option", nullptr, 0},
    {"/host=a/windowed=yes", "", []() -> int { return StartWindowed; }, 1},
    {"/host=a/windowed=1", "Unknown windowed option", nullptr, 0},
    // Numbers.
    {"/host=a/maxguests=23", "", []() -> int { return MaxConns; }, 24},
    {"/host=a/maxguests=0", "Out of bounds : maxguests", nullptr, 0},
    {"/host=a/maxguests=24", "Out of bounds : maxguests", nullptr, 0},
    {"/host=a/carsmax=20", "", []() -> int { return CarsInRace; }, 20},
    {"/host=a/carsmax=21", "Out of bounds : carsmax", nullptr, 0},
    {"/host=a/carshost=0", "", []() -> int { return CarsPerHost; }, 0},
    {"/host=a/carshost=4", "Out of bounds : carshost", nullptr, 0},
    {"/host=a/carsguest=3", "", []() -> int { return CarsPerGuest; }, 3},
    {"/host=a/carsguest=-1", "Out of bounds : carsguest", nullptr, 0},
    {"/host=a/usemaster=no/pps=12", "", []() -> int { return PacksPerSec; }, 12},
    {"/host=a/usemaster=yes/pps=12", "", []() -> int { return PacksPerSec; }, 6},
    {"/host=a/pps=2", "Out of bounds : pps", nullptr, 0},
    {"/host=a/qual=60", "", []() -> int { return CommandLineQualMinutes; }, 60},
    {"/host=a/qual=61", "Out of bounds : qual", nullptr, 0},
    {"/host=a/laps=250", "", []() -> int { return CommandLineRaceLength; }, 115},
    {"/host=a/laps=1001", "Out of bounds : laps", nullptr, 0},
    {"/host=a/hours=2", "", []() -> int { return CommandLineRaceLength; }, 192},
    {"/host=a/hours=49", "Out of bounds : hours", nullptr, 0},
    {"/host=a/wind=2", "", []() -> int { return CommandLineWind; }, 2},
    {"/host=a/wind=x", "Out of bounds : wind", nullptr, 0},
    {"/host=a/rstmin=300/rstend=0", "", []() -> int { return RestartMinSeconds * 1000 + RestartEndSeconds; }, 300000},
    {"/host=a/rstmin=301", "Out of bounds : rstmin", nullptr, 0},
    {"/host=a/rstend=-1", "Out of bounds : rstend", nullptr, 0},
    {"/host=a/tessel=29999", "", []() -> int { return atoi(TesselPort); }, 29999},
    {"/host=a/tessel=65536", "Tessel port out of bounds", nullptr, 0},
    // Weather: value less one, within the light schemes the track has.
    {"/host=a/weather=3", "", []() -> int { return Lighting; }, 2},
    {"/host=a/weather=15", "", []() -> int { return Lighting; }, 3},
    {"/host=a/weather=0", "Out of bounds : weather", nullptr, 0},
    {"/host=a/weather=16", "Out of bounds : weather", nullptr, 0},
    // Track.
    {"/host=a/track=GM2R", "", []() -> int { return ConfigIndex * 10 + Flip; }, 21},
    {"/host=a/track=GM3", "", []() -> int { return ConfigIndex * 10 + Flip; }, 30},
    {"/host=a/track=GM4", "Unknown track config", nullptr, 0},
    {"/host=a/track=XX1", "Unknown track", nullptr, 0},
    {"/host=a/track=GM", "Unknown track", nullptr, 0},
    {"/host=a/track=GM1X", "Unknown track", nullptr, 0},
    // Cars.
    {"/host=a/cars=ALL-RACE", "", []() -> int { return MPRules; }, 0x7FF},
    {"/host=a/cars=road+hmd-pda", "", []() -> int { return MPRules; }, (0x77F | 1 << 18) & ~1},
    {"/host=a/cars=XFG", "Invalid cars option", nullptr, 0},
    {"/host=a/cars=ALL-VN", "Invalid cars option", nullptr, 0},
    {"/host=a/cars=PDA-PDA", "Invalid cars option", nullptr, 0},
    // Host name cut to 31 characters with a notice.
    {"/host=0123456789012345678901234567890123", "",
     []() -> int { return (int)strlen(GameName) * 10 + (CommandLineNotice[0] != 0); }, 311},
};

TEST_F(CommandLineTest, EveryOptionWithGoodAndBadValues) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Line);
    std::string message = Parse(c.Line);
    EXPECT_EQ(message, c.Message);
    // An empty expected message means success, and only then are the globals worth reading.
    if (!*c.Message && c.Value) {
      EXPECT_EQ(c.Value(), c.Expected);
    }
  }
}

// Puts in values that differ from what /host must leave, so the test fails if one isn't reset.
// Without /pass the old password may not carry over to the new host, and 0x7FFFF allows all 19 car
// bits.
TEST_F(CommandLineTest, HostClearsThePasswordAndAllowsAllCars) {
  SetUp();
  MPRules = 3;
  snprintf(GamePass, sizeof GamePass, "old");
  DedicatedMode = 3;
  ParseCommandLine("/host=x");
  EXPECT_EQ(MPRules, 0x7FFFF);
  EXPECT_STREQ(GamePass, "");
  EXPECT_EQ(DedicatedMode, 0);
}

TEST_F(CommandLineTest, WeatherStaysWithinTheTracksLightSchemes) {
  SetUp();
  // Set after the reset and followed by a direct parse, because Parse would put the pointer back
  // to null. weather=4 asks for index 3, which is cut to 1, the last of two schemes.
  TrackLightSchemeCount = TwoSchemes;
  ParseCommandLine("/host=a/weather=4");
  EXPECT_EQ(Lighting, 1);
}

TEST_F(CommandLineTest, EmptyLineChangesNothing) {
  SetUp();
  ParseCommandLine("");
  // Neither a start nor an error: the mode is still the 1 from SetUp.
  EXPECT_EQ(StartMode, 1);
}

// The file's text takes the place of whatever follows /cfg on the line, while the parameter count
// runs on. /cfg is 1, the file's /host 2, /maxguests 3 and so /bogus is 4; the comment after the
// host name isn't counted.
TEST_F(CommandLineTest, OptionsFileReplacesTheRestAndContinuesTheNumbering) {
  folder_.Write("host.cfg", "/host=From File // the host\n/maxguests=5\n/bogus=1\n");
  EXPECT_EQ(Parse("/cfg=host.cfg/maxguests=9"), "Parameter 4 is invalid");
  folder_.Write("host.cfg", "/host=From File // the host\n/maxguests=5\n");
  EXPECT_EQ(Parse("/cfg=host.cfg/maxguests=9"), "");
  EXPECT_STREQ(GameName, "From File");
  // 6 is the file's five guests plus the host; the 9 from the line would have given 10.
  EXPECT_EQ(MaxConns, 6);

  EXPECT_EQ(Parse("/cfg=missing.cfg"), "Config file not found : missing.cfg");
  EXPECT_EQ(Parse("/cfg=0123456789012345678901234567890123"), "Config name is too long");
  folder_.Write("empty.cfg", "");
  EXPECT_EQ(Parse("/cfg=empty.cfg"), "Config file is empty");
  // 7 + 3000 = 3007 characters, nearly all spaces: the length of the whole file counts, not just
  // its parameters.
  folder_.Write("big.cfg", "/host=a" + std::string(3000, ' '));
  EXPECT_EQ(Parse("/cfg=big.cfg"), "Config file is too long");
  // The same text on the command line gives "Invalid command line", so the message tells the user
  // which of the two to correct.
  folder_.Write("bad.cfg", "host=a");
  EXPECT_EQ(Parse("/cfg=bad.cfg"), "Config file is not valid");
  // Reading a file doesn't count as a start by itself; the file still has to name /host, /join or
  // the like before any info parameter.
  folder_.Write("info.cfg", "/laps=3");
  EXPECT_EQ(Parse("/cfg=info.cfg"), "Info parameter before start parameter");
  // A file that names itself again ends instead of reading for ever.
  folder_.Write("self.cfg", "/cfg=self.cfg");
  EXPECT_EQ(Parse("/cfg=self.cfg"), "Too many start parameters");
}

// The welcome text is read in during parsing, while for the track list only the file name is kept,
// though that file must exist too. File names of 34 characters are refused, unlike a host name,
// which is cut with a notice.
TEST_F(CommandLineTest, FileOptions) {
  folder_.Write("welcome.txt", "Hello guests");
  folder_.Write("tracks.txt", "GM1\n");
  EXPECT_EQ(Parse("/host=a/welcome=welcome.txt/tracks=tracks.txt"), "");
  EXPECT_STREQ(WelcomeText, "Hello guests");
  EXPECT_STREQ(TrackListFileName, "tracks.txt");
  EXPECT_EQ(Parse("/host=a/welcome=none.txt"), "Welcome file not found");
  EXPECT_EQ(Parse("/host=a/tracks=none.txt"), "Tracks file not found");
  EXPECT_EQ(Parse("/host=a/welcome=0123456789012345678901234567890123"), "Welcome filename is too long");
  EXPECT_EQ(Parse("/host=a/tracks=0123456789012345678901234567890123"), "Tracks filename is too long");
  EXPECT_EQ(Parse("/host=a/log=0123456789012345678901234567890123"), "Log filename is too long");
  // The log is opened while parsing, so a missing folder refuses the whole line at once.
  EXPECT_EQ(Parse("/host=a/log=nofolder\\x.log"), "Log file error");
  folder_.Write("host.log", "old line\n");
  EXPECT_EQ(Parse("/host=a/log=host.log"), "");
  EXPECT_STREQ(DebugLogName, "host.log");
  // The old line is gone: an existing log is started afresh with the version line, not appended
  // to.
  EXPECT_EQ(folder_.Read("host.log"), "KVO : 0.5V2\n");
}

TEST_F(CommandLineTest, HelpersFollowTheirRules) {
  const char* table[] = {"a", "B", "b"};
  // An exact match wins over one that ignores case: "b" gives 2 although "B" comes first. "A" has
  // no exact match and falls back to "a" at 0.
  EXPECT_EQ(FindNameIndex("b", table, 3), 2);
  EXPECT_EQ(FindNameIndex("A", table, 3), 0);
  EXPECT_EQ(FindNameIndex("c", table, 3), -1);
  int mask = 0;
  EXPECT_EQ(ParseCarsOption("GTR+CAW more", &mask), 1);
  // Reading stops at the space, so "more" is ignored instead of making the option invalid. GTR
  // stands for bits 15 to 17 and CAW for bit 11.
  EXPECT_EQ(mask, 0x38000 | 1 << 11);
  EXPECT_EQ(ParseCarsOption("TOOLONGX", &mask), 0);
  EXPECT_EQ(ParseCarsOption("", &mask), 0);
}

// Overwrites the values of /pass and /admin in place, one star per character, so the arguments
// keep their length. A value runs to the next slash even across arguments: "abc" and "def" are one
// password split by a space, and both are starred while /ip stays readable. Option names match in
// either letter case.
TEST_F(CommandLineTest, SecretsAreOverwrittenInTheArguments) {
  // These are writable arrays because the function changes the characters themselves; string
  // literals may not be modified.
  char a0[] = "kivora", a1[] = "/join=x/pass=abc", a2[] = "def/ip=1.2.3.4", a3[] = "/ADMIN=zz";
  char* argv[] = {a0, a1, a2, a3};
  ClearSecretArguments(4, argv);
  EXPECT_STREQ(a1, "/join=x/pass=***");
  EXPECT_STREQ(a2, "***/ip=1.2.3.4");
  EXPECT_STREQ(a3, "/ADMIN=**");
  EXPECT_STREQ(a0, "kivora");
}

}  // namespace

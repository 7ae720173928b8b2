/*
 * Turns a text of slash-led options into the start mode and the game settings held in globals.
 * ParseCommandLine cuts the text into names and values, checks their order and passes them to
 * ApplyOption; FinishParsing then settles the limits that depend on several options. An options
 * file can take the place of the remaining text. An error goes through CommandLineFailed, which
 * resets the start mode, sets Failed and empties the text, so parsing stops, though settings
 * already applied stay changed.
 */
#include "frame/command_line.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "frame/debug_log.h"
#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "net/host_admission.h"
#include "net/host_commands.h"
#include "platform/files.h"
#include "platform/instance_link.h"
#include "platform/message_box.h"
#include "remote/tessel.h"

using namespace Config;

char CommandLineMessage[64];
char CommandLineNotice[64];
int CommandLineQualMinutes = -1;
int CommandLineRaceLength = -1;
int CommandLineWind = -1;
int (*FindTrackVenue)(const char* code, TrackVenueInfo* venue) = nullptr;
int (*TrackLightSchemeCount)(const char* mapName) = nullptr;

namespace {

const char* const OptionNames[] = {
    "cfg",      "host",      "join",    "kill",    "usemaster", "pass",   "admin",   "ip",
    "port",     "track",     "weather", "cars",    "maxguests", "carsmax", "carshost", "carsguest",
    "pps",      "qual",      "laps",    "hours",   "wind",      "dedicated", "vote",  "select",
    "midrace",  "mustpit",   "canreset", "rstmin", "rstend",    "autokick", "start",  "tessel",
    "windowed", "welcome",   "tracks",  "log"};
// Values are positions in OptionNames, so both lists need the same order; the assertion below
// compares their lengths alone. The four options up to OPT_KILL are the start parameters, which
// ParseCommandLine tests with a single comparison.
enum {
  OPT_CFG, OPT_HOST, OPT_JOIN, OPT_KILL, OPT_USEMASTER, OPT_PASS, OPT_ADMIN, OPT_IP,
  OPT_PORT, OPT_TRACK, OPT_WEATHER, OPT_CARS, OPT_MAXGUESTS, OPT_CARSMAX, OPT_CARSHOST,
  OPT_CARSGUEST, OPT_PPS, OPT_QUAL, OPT_LAPS, OPT_HOURS, OPT_WIND, OPT_DEDICATED, OPT_VOTE,
  OPT_SELECT, OPT_MIDRACE, OPT_MUSTPIT, OPT_CANRESET, OPT_RSTMIN, OPT_RSTEND, OPT_AUTOKICK,
  OPT_START, OPT_TESSEL, OPT_WINDOWED, OPT_WELCOME, OPT_TRACKS, OPT_LOG, OPTION_COUNT
};
static_assert(sizeof OptionNames / sizeof OptionNames[0] == OPTION_COUNT);

// The car codes in the order of the car table (bit i for car i).
const char* const CarCodes[] = {"PDA", "VNA", "VNT", "KM7", "TQE", "JWC", "JWE",
                                "BYS", "NEK", "HOB", "GU7", "CAW", "PDZ", "NEZ",
                                "CAQ", "TQZ", "VNZ", "GUZ", "HMD"};
const char* const CarGroupNames[] = {"ALL", "ROAD", "RACE", "TBO", "JHG", "GTR"};
// Bit i stands for car i of CarCodes: 0x1C has bits 2, 3 and 4, so TBO is VNT, KM7 and TQE. A new
// car needs its bit in ALL and also in the default mask that the host option sets.
const int CarGroupMasks[] = {0x7FFFF, 0x77F, 0x7F800, 0x1C, 0x640, 0x38000};

const char* const NoYes[] = {"no", "yes"};
const char* const MasterWords[] = {"no", "yes", "hidden"};
const char* const DedicatedWords[] = {"no", "yes", "nogfx", "invisible"};
const char* const AutoKickWords[] = {"no", "yes", "ban", "spectate"};
const char* const StartWords[] = {"fixed", "finish", "reverse", "random"};

// The text being parsed: the command line, or an options file that took the
// place of its rest.
std::string ParseText;
// Tells callers of helpers without a result, such as CheckFileOption, that an error was reported.
bool Failed;
bool WeatherGiven;

void Fail(const char* message) {
  snprintf(CommandLineMessage, sizeof CommandLineMessage, "%s", message);
  CommandLineFailed();
}

template <typename... Args>
void FailF(const char* format, Args... args) {
  snprintf(CommandLineMessage, sizeof CommandLineMessage, format, args...);
  CommandLineFailed();
}

// A number of the option within min..max, else out of bounds.
bool ReadNumber(const char* value, const char* option, int min, int max, int* out) {
  int v = 0;
  if (sscanf(value, "%d", &v) != 1 || v < min || v > max) {
    CommandLineOutOfBounds(option);
    return false;
  }
  *out = v;
  return true;
}

// One of the words of a list, else "Unknown %s option".
bool ReadWord(const char* value, const char* option, const char* const* words, int count,
              int* out) {
  int i = FindNameIndex(value, words, count);
  if (i < 0) {
    CommandLineUnknownOption(option);
    return false;
  }
  *out = i;
  return true;
}

// A value of at most max characters, else the option's message.
bool CheckLength(const char* value, int max, const char* message) {
  if ((int)strlen(value) <= max) return true;
  Fail(message);
  return false;
}

bool ReadOptionsFile(const char* name, std::string* text) {
  FILE* f = OpenFile(name, "rb");
  if (!f) {
    FailF("Config file not found : %s", name);
    return false;
  }
  // One byte more than the limit, so that a file of 2048 bytes passes and a longer one shows
  // itself by filling the buffer.
  char buffer[2049];
  size_t n = fread(buffer, 1, sizeof buffer, f);
  fclose(f);
  if (n > 2048) {
    Fail("Config file is too long");
    return false;
  }
  if (n == 0) {
    Fail("Config file is empty");
    return false;
  }
  // The parse loop stops quietly at text that does not start with a slash, so without this test
  // such a file would be accepted with no options read.
  if (buffer[0] != '/') {
    Fail("Config file is not valid");
    return false;
  }
  text->assign(buffer, n);
  return true;
}

// A value is a two-character venue code, a configuration digit from 1 and an optional R for
// reversed. "AB2R" looks up "AB", selects configuration 2 and sets Flip; if that venue has one
// configuration, it is refused.
void SetTrack(const char* value) {
  size_t n = strlen(value);
  TrackVenueInfo venue{};
  char code[3] = {value[0], n > 1 ? value[1] : '\0', '\0'};
  bool reversed = n == 4 && (value[3] == 'r' || value[3] == 'R');
  // The length is tested before value[2] is read below. While no lookup function is set, a track
  // of any name is unknown.
  if ((n != 3 && !reversed) || !FindTrackVenue || !FindTrackVenue(code, &venue)) {
    Fail("Unknown track");
    return;
  }
  int config = value[2] - '0';
  if (config < 1 || config > venue.ConfigCount) {
    Fail("Unknown track config");
    return;
  }
  CopyStringPadded(MapName, venue.Name, sizeof MapName);
  ConfigIndex = config;
  Flip = reversed ? 1 : 0;
}

void CheckFileOption(const char* value, const char* tooLong, const char* missing) {
  if (!CheckLength(value, 31, tooLong)) return;
  if (!FileExists(value)) Fail(missing);
}

void ApplyOption(int option, const char* value, const char* name) {
  int v = 0;
  // After a join, the password, address and port options describe the server to connect to;
  // otherwise they describe the game being hosted.
  const bool joining = StartMode == 3;
  switch (option) {
    case OPT_HOST:
      // These resets undo a dedicated, cars or pass option given earlier, which is possible when a
      // tessel option comes first.
      StartMode = 2;
      DedicatedMode = 0;
      MPRules = 0x7FFFF;
      memset(GamePass, 0, sizeof GamePass);
      // A host name that is too long is cut with a notice and the start goes on, whereas a join
      // name must match a host and is refused.
      if (strlen(value) > 31)
        snprintf(CommandLineNotice, sizeof CommandLineNotice, "Host name truncated to 31 characters");
      CopyStringPadded(GameName, value, sizeof GameName);
      break;
    case OPT_JOIN:
      if (!CheckLength(value, 31, "Host name is too long")) return;
      StartMode = 3;
      memset(ServerPass, 0, sizeof ServerPass);
      CopyStringPadded(ServerName, value, sizeof ServerName);
      break;
    case OPT_USEMASTER:
      if (ReadWord(value, name, MasterWords, 3, &v)) ConnToMaster = v;
      break;
    case OPT_PASS:
      if (CheckLength(value, 15, "Password is too long"))
        CopyStringPadded(joining ? ServerPass : GamePass, value, 16);
      break;
    case OPT_ADMIN:
      if (CheckLength(value, 15, "Admin password is too long"))
        CopyStringPadded(joining ? ServerPass : GameAdmin, value, 16);
      break;
    case OPT_IP:
      if (CheckLength(value, 15, "IP address is too long"))
        CopyStringPadded(joining ? ServerIP : GameIP, value, 16);
      break;
    case OPT_PORT:
      if (CheckLength(value, 5, "Port is too long"))
        CopyStringPadded(joining ? ServerPort : GamePort, value, 8);
      break;
    case OPT_TRACK:
      SetTrack(value);
      break;
    case OPT_WEATHER:
      if (ReadNumber(value, name, 1, 15, &v)) {
        // The option counts from 1 and Lighting from 0. The limit of the track is applied in
        // FinishParsing, because the track option may still follow.
        Lighting = v - 1;
        WeatherGiven = true;
      }
      break;
    case OPT_CARS:
      if (!ParseCarsOption(value, &v)) {
        Fail("Invalid cars option");
        return;
      }
      MPRules = v;
      break;
    case OPT_MAXGUESTS:
      // The setting is one above the number of guests: 23 guests store 24.
      if (ReadNumber(value, name, 1, 23, &v)) MaxConns = v + 1;
      break;
    case OPT_CARSMAX:
      if (ReadNumber(value, name, 1, 20, &v)) CarsInRace = v;
      break;
    case OPT_CARSHOST:
      if (ReadNumber(value, name, 0, 3, &v)) CarsPerHost = v;
      break;
    case OPT_CARSGUEST:
      if (ReadNumber(value, name, 0, 3, &v)) CarsPerGuest = v;
      break;
    case OPT_PPS:
      if (ReadNumber(value, name, 3, 12, &v)) PacksPerSec = v;
      break;
    case OPT_QUAL:
      if (ReadNumber(value, name, 0, 60, &v)) CommandLineQualMinutes = v;
      break;
    case OPT_LAPS:
      // One number holds laps and hours. Up to 100 it is the laps themselves; above that it moves
      // in steps of ten, so 250 laps give 115, 255 also give 115, and 1000 give 190. Hours follow
      // from 191 to 238, so the ranges do not overlap.
      if (ReadNumber(value, name, 0, 1000, &v))
        CommandLineRaceLength = v <= 100 ? v : 100 + (v - 100) / 10;
      break;
    case OPT_HOURS:
      if (ReadNumber(value, name, 1, 48, &v)) CommandLineRaceLength = 190 + v;
      break;
    case OPT_WIND:
      if (ReadNumber(value, name, 0, 2, &v)) CommandLineWind = v;
      break;
    case OPT_DEDICATED:
      if (ReadWord(value, name, DedicatedWords, 4, &v)) DedicatedMode = v;
      break;
    case OPT_VOTE:
      ParseYesNoOption(value, name, 0x1);
      break;
    case OPT_SELECT:
      ParseYesNoOption(value, name, 0x2);
      break;
    case OPT_MIDRACE:
      ParseYesNoOption(value, name, 0x20);
      break;
    case OPT_MUSTPIT:
      ParseYesNoOption(value, name, 0x40);
      break;
    case OPT_CANRESET:
      ParseYesNoOption(value, name, 0x80);
      break;
    case OPT_RSTMIN:
      if (ReadNumber(value, name, 0, 300, &v)) RestartMinSeconds = v;
      break;
    case OPT_RSTEND:
      if (ReadNumber(value, name, 0, 300, &v)) RestartEndSeconds = v;
      break;
    case OPT_AUTOKICK:
      if (ReadWord(value, name, AutoKickWords, 4, &v)) AutoKick = v;
      break;
    case OPT_START:
      if (ReadWord(value, name, StartWords, 4, &v)) RaceStart = v;
      break;
    case OPT_TESSEL: {
      int port = 0;
      if (sscanf(value, "%d", &port) != 1 || port < 0 || port > 65535) {
        Fail("Tessel port out of bounds");
        return;
      }
      // Printed from the number rather than copied, so that "00" becomes "0", the text
      // FinishParsing compares with to leave Tessel off.
      snprintf(TesselPort, sizeof TesselPort, "%d", port);
      break;
    }
    case OPT_WINDOWED:
      if (ReadWord(value, name, NoYes, 2, &v)) StartWindowed = v;
      break;
    case OPT_WELCOME:
      CheckFileOption(value, "Welcome filename is too long", "Welcome file not found");
      if (!Failed) LoadWelcomeText(value);
      break;
    case OPT_TRACKS:
      CheckFileOption(value, "Tracks filename is too long", "Tracks file not found");
      if (!Failed) CopyStringPadded(TrackListFileName, value, sizeof TrackListFileName);
      break;
    case OPT_LOG: {
      if (!CheckLength(value, 31, "Log filename is too long")) return;
      // Append mode proves that the file can be written without emptying it. Only then is the name
      // taken over and the old log deleted, so a bad name costs no existing log.
      FILE* f = OpenFile(value, "a");
      if (!f) {
        Fail("Log file error");
        return;
      }
      fclose(f);
      CopyStringPadded(DebugLogName, value, sizeof DebugLogName);
      DeleteFileA(DebugLogName);
      LogVersion();
      break;
    }
  }
}

void FinishParsing() {
  // Checked after the last option, since pps and usemaster may come in either order:
  // "/pps=12/usemaster=yes" ends at 6.
  if (PacksPerSec > (ConnToMaster != 0 ? 6 : 12)) PacksPerSec = ConnToMaster != 0 ? 6 : 12;
  if (WeatherGiven) {
    // No light scheme past the ones the track has, none past the key's range.
    int schemes = TrackLightSchemeCount ? TrackLightSchemeCount(MapName) : 0;
    // With 3 schemes, weather 5 is stored as 4 and lowered to 2. When the number of schemes is
    // unknown or 0, the limit of 3 below still holds.
    if (schemes > 0 && Lighting > schemes - 1) Lighting = schemes - 1;
    if (Lighting > 3) Lighting = 3;
  }
  ParseText.clear();
  if (strcmp(TesselPort, "0") != 0) Tessel::Initialise();
}

}  // namespace

// Compares without regard to case and gives -1 for an unknown name.
int FindNameIndex(const char* name, const char* const* table, int count) {
  int found = -1;
  for (int i = 0; i < count; ++i)
    if (strcasecmp(name, table[i]) == 0) found = i;
  return found;
}

// Applies the terms from left to right, so their order matters: "TBO+HMD-KM7" goes from 0x1C to
// 0x4001C to 0x40014. A blank ends the list. On failure the mask is left untouched.
int ParseCarsOption(const char* text, int* mask) {
  int result = 0;
  char sign = '+';
  const char* p = text;
  while (true) {
    char token[8] = {};
    int n = 0;
    while (*p && *p != ' ' && *p != '+' && *p != '-') {
      // Seven characters leave the last element of the token zero as its terminator.
      if (n >= 7) return 0;
      token[n++] = *p++;
    }
    // Also catches an empty term, as after a trailing or doubled sign.
    if (n < 3) return 0;
    int bits = 0;
    int car = FindNameIndex(token, CarCodes, 19);
    int group = FindNameIndex(token, CarGroupNames, 6);
    if (car >= 0)
      bits = 1 << car;
    else if (group >= 0)
      bits = CarGroupMasks[group];
    else
      return 0;
    result = sign == '-' ? result & ~bits : result | bits;
    if (*p != '+' && *p != '-') break;
    sign = *p++;
  }
  // A list that takes away everything it added, such as "TBO-TBO", would leave no car to drive.
  if (result == 0) return 0;
  *mask = result;
  return 1;
}

int ParseYesNoOption(const char* value, const char* option, int bit) {
  int i = FindNameIndex(value, NoYes, 2);
  if (i < 0) {
    CommandLineUnknownOption(option);
    return 0;
  }
  MPFlags = i ? MPFlags | bit : MPFlags & ~bit;
  return 1;
}

// Takes the number of options already read, counted from 0. The other messages use the count after
// it was raised, so both name the same parameter.
void CommandLineInvalid(int n) { FailF("Parameter %d is invalid", n + 1); }

void CommandLineFailed() {
  StartMode = 0;
  Failed = true;
  ParseText.clear();
}

void CommandLineUnknownOption(const char* option) { FailF("Unknown %s option", option); }
void CommandLineOutOfBounds(const char* option) { FailF("Out of bounds : %s", option); }

void CommandLineKill() {
  StartMode = 4;
  ParseText.clear();
}

void ParseCommandLine(const char* text) {
  // An absent or empty text leaves the settings and the last message as they were.
  if (!text || !*text) return;
  CommandLineMessage[0] = 0;
  Failed = false;
  WeatherGiven = false;
  if (text[0] != '/') {
    Fail("Invalid command line");
    return;
  }
  ParseText = text;
  size_t pos = 0;
  int count = 0;  // options read so far
  bool startGiven = false, startCounted = false, optionsFileRead = false;
  while (!Failed && pos < ParseText.size() && ParseText[pos] == '/') {
    ++pos;
    // The name runs to an equals sign or a slash.
    char name[96] = {};
    int n = 0;
    // Counting runs to 96 but storing stops at 95, so the name stays terminated and a count of 96
    // marks it as too long.
    while (pos < ParseText.size() && ParseText[pos] != '=' && ParseText[pos] != '/' && n < 96) {
      if (n < 95) name[n] = ParseText[pos];
      ++n;
      ++pos;
    }
    int option = n < 96 ? FindNameIndex(name, OptionNames, OPTION_COUNT) : -1;
    // Only "kill", which takes no value, may end the text with its name.
    if (option < 0 || (pos >= ParseText.size() && option != OPT_KILL)) {
      CommandLineInvalid(count);
      return;
    }
    ++count;
    // Lets info parameters follow without using up the one start parameter, so it can stand beside
    // a host or join.
    if (option == OPT_TESSEL) {
      startGiven = true;
    } else if (option <= OPT_KILL) {
      if (startCounted) {
        Fail("Too many start parameters");
        return;
      }
      startGiven = startCounted = true;
    } else if (!startGiven) {
      Fail("Info parameter before start parameter");
      return;
    }
    if (option == OPT_KILL) {
      CommandLineKill();
      return;
    }
    // A name that ended at a slash has no equals sign and gets an empty value. That is accepted
    // for the two passwords, where it clears them, and refused below for the rest.
    if (pos < ParseText.size() && ParseText[pos] == '=') ++pos;
    // The value runs to the next slash; line ends are dropped, trailing
    // blanks cut.
    std::string value;
    while (pos < ParseText.size() && ParseText[pos] != '/') {
      char c = ParseText[pos++];
      // Dropping line ends lets an options file put one option on each line.
      if (c != '\r' && c != '\n') value += c;
    }
    if (value.size() >= 96) {
      FailF("Parameter %d is too long", count);
      return;
    }
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (value.empty() && option != OPT_PASS && option != OPT_ADMIN) {
      FailF("Parameter %d contains no info", count);
      return;
    }
    // Two slashes start a comment that runs to the end of the line.
    if (ParseText.compare(pos, 2, "//") == 0) {
      while (pos < ParseText.size() && ParseText[pos] != '\n' && ParseText[pos] != '\r') ++pos;
      while (pos < ParseText.size() && ParseText[pos] != '/') ++pos;
    }
    if (option == OPT_CFG) {
      if (!CheckLength(value.c_str(), 31, "Config name is too long")) return;
      // One options file: a file naming itself would never end.
      if (optionsFileRead) {
        Fail("Too many start parameters");
        return;
      }
      std::string fileText;
      if (!ReadOptionsFile(value.c_str(), &fileText)) return;
      optionsFileRead = true;
      // The rest of the command line is discarded and parsing starts again in the file, which may
      // name its own host or join. The count is kept: after a leading cfg, the first option of the
      // file is parameter 2.
      ParseText = fileText;
      pos = 0;
      startGiven = startCounted = false;
      continue;
    }
    // Value is a string of its own, so an error that empties ParseText during the call does not
    // pull it away.
    ApplyOption(option, value.c_str(), OptionNames[option]);
  }
  if (!Failed) FinishParsing();
}

// Overwrites password characters in the argument array itself, so the values must have been read
// before. The flag outlives one argument: a password with a blank, split over two arguments, stays
// masked until the next slash. The jump to the equals sign keeps the option name readable.
void ClearSecretArguments(int argc, char** argv) {
  bool secret = false;
  for (int i = 1; i < argc; ++i) {
    for (char* c = argv[i]; *c; ++c) {
      if (*c == '/') {
        secret = strncasecmp(c, "/pass=", 6) == 0 || strncasecmp(c, "/admin=", 7) == 0;
        if (secret) c = strchr(c, '=');
        continue;
      }
      if (secret) *c = '*';
    }
  }
}

// Gives 1 once a running copy has answered; its answer is not examined.
int StopRunningCopy() {
  char answer[16];
  if (SendToRunningCopy("stop", answer, sizeof answer)) return 1;
  MessageBoxA(nullptr, "No running copy of KVO answered", "", MB_OK | MB_ICONWARNING);
  return 0;
}

// The command line: options written as a slash, a name, an equals sign and a
// value, read after the configuration files so that they override them for
// this run. StartMode (frame/globals.h) tells how the program starts.
#pragma once

// Why the command line is invalid (StartMode 0); start-up shows it.
extern char CommandLineMessage[64];
// A message line to show once the interface runs (empty when none).
extern char CommandLineNotice[64];

// Race values of the host that have no configuration key: -1 when the
// command line gave none.
extern int CommandLineQualMinutes;  // "qual"
extern int CommandLineRaceLength;   // "laps", "hours": the race length code
extern int CommandLineWind;         // "wind"

// The track table answers these; until it is set "track" knows no track and
// "weather" is limited by the range of "Lighting " alone.
struct TrackVenueInfo {
  char Name[32];    // the venue's name, "Map Name "
  int ConfigCount;  // its configurations 1..ConfigCount
};
// 1 and the venue for a venue code (two characters), 0 when unknown.
extern int (*FindTrackVenue)(const char* code, TrackVenueInfo* venue);
// The number of light schemes of the named track, 0 when unknown.
extern int (*TrackLightSchemeCount)(const char* mapName);

void ParseCommandLine(const char* text);

// Index of the last entry equal to name without regard to case, -1 if none.
int FindNameIndex(const char* name, const char* const* table, int count);
// Car codes and group names joined by "+" and "-": 1 and the mask of the
// cars, 0 when invalid.
int ParseCarsOption(const char* text, int* mask);
// "no" clears and "yes" sets the bit of "MP Flags "; 0 (parsing failed with
// "Unknown %s option") for other words.
int ParseYesNoOption(const char* value, const char* option, int bit);

void CommandLineInvalid(int n);
void CommandLineFailed();
void CommandLineUnknownOption(const char* option);
void CommandLineOutOfBounds(const char* option);
void CommandLineKill();

// Command-line arguments are readable by every local user: this overwrites
// the values of "pass" and "admin" in argv once the command line was taken.
void ClearSecretArguments(int argc, char** argv);

// The "kill" start: asks the running copy to stop. 1 when it answered; a box
// tells when no copy answered.
int StopRunningCopy();

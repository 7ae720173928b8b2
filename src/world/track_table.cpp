/*
 * Holds the table of known venues and builds short and full track names from it. The name
 * functions find their row through GetTrackIndex and still write a usable text when the venue is
 * unknown.
 */
#include "world/track_table.h"

#include <strings.h>

#include <cstdio>

// ConfigNames and PathFlags run side by side, as do TimeOfDay and Sky for the light schemes.
// Entries beyond the counts are zero.
const TrackInfo TrackTable[TrackInfoCount] = {
    {"Gravenmoor", "GV", 3, 3, 1, {"GP Track", "Rallycross", "Car Park"}, {1, 1, 0}, {3, 4, 5}, {0, 1, 1}},
    {"Port Exley", "PX", 5, 3, 1, {"Classic", "Sprint 1", "Sprint 2", "City Long", "Town Course"}, {1, 1, 1, 1, 1},
     {4, 3, 5}, {0, 2, 1}},
    {"Dunquay", "DQ", 6, 3, 1, {"Club", "Green", "Gold", "Black", "Rallycross", "RallyX Green"}, {1, 1, 1, 1, 1, 1},
     {3, 5, 6}, {0, 1, 2}},
    {"Varkfield", "VK", 4, 3, 0, {"Autocross", "Skid Pad", "Drag Strip", "8 Lane Drag"}, {0, 0, 0, 0}, {4, 2, 5},
     {2, 0, 1}},
    {"Morrow Ring", "ZO", 3, 3, 1, {"Oval", "National", "GP Long"}, {1, 1, 1}, {3, 4, 2}, {0, 1, 1}},
    {"Jessacombe", "JC", 1, 3, 1, {"International"}, {1}, {3, 4, 5}, {0, 1, 1}},
    {"Umberwick", "UW", 7, 2, 1, {"Cadet", "Club", "National", "Historic", "Grand Prix", "Grand Touring", "North"},
     {1, 1, 1, 1, 1, 1, 1}, {3, 4}, {0, 1}},
};

int FindTrackInfo(const char* name, int* flag) {
  // A null name ends the loop at once and gives -1; flag is then left untouched, as for an unknown
  // name.
  for (int i = 0; name && i < TrackInfoCount; ++i) {
    if (strcasecmp(name, TrackTable[i].Name)) continue;
    if (flag) *flag = TrackTable[i].Flag;
    return i;
  }
  return -1;
}

int GetTrackIndex(const char* name) { return FindTrackInfo(name, nullptr); }

void GetTrackShortName(char* out, int size, const char* venue, int config, int reversed) {
  const int row = GetTrackIndex(venue);
  snprintf(out, size, "%s%d%s", row >= 0 ? TrackTable[row].Code : "??", config, reversed ? "R" : "");
}

void FormatTrackName(char* out, int size, const char* venue, int config, int reversed) {
  const int row = GetTrackIndex(venue);
  // Configurations count from 1: number 2 of Dunquay reads ConfigNames[1], "Green".
  const char* configName = row >= 0 && config >= 1 && config <= TrackTable[row].ConfigCount
                               ? TrackTable[row].ConfigNames[config - 1]
                               : "";
  snprintf(out, size, "%s %s%s", venue ? venue : "", configName, reversed ? " Reversed" : "");
}

// The venues the program knows: name, code, configurations, which of them
// have a driving path, and the light schemes offered.
#pragma once
#include <cstdint>

struct TrackInfo {
  const char* Name;
  char Code[3];
  uint8_t ConfigCount;
  uint8_t LightSchemeCount;
  uint8_t Flag;
  const char* ConfigNames[7];
  uint8_t PathFlags[8];
  uint8_t TimeOfDay[4];
  uint8_t Sky[4];
};

enum { TrackInfoCount = 7 };
extern const TrackInfo TrackTable[TrackInfoCount];

// Row of the venue name (no case), -1 when unknown; the flag byte into flag.
int FindTrackInfo(const char* name, int* flag);
int GetTrackIndex(const char* name);
// The short name: venue code, configuration number and "R" when reversed.
void GetTrackShortName(char* out, int size, const char* venue, int config, int reversed);
// "Venue Configuration" with " Reversed" when driven the other way.
void FormatTrackName(char* out, int size, const char* venue, int config, int reversed);

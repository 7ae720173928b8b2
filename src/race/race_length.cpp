/*
 * Decodes the one-byte race length into laps or hours and words the race settings for display. The
 * two decoders cover separate code ranges and return 0 outside them, so the length text tries
 * hours first and reads a zero lap count as practice.
 */
#include "race/race_length.h"

#include <cstdio>

#include "ui/text_table.h"

uint8_t HostQualifyMinutes = 0, HostRaceLength = 5, HostWind = 1;

int GetRaceLaps(int code) {
  if (code >= 1 && code <= 100) return code;
  // Steps of ten laps: 101 gives 110 and 190 gives 1000.
  if (code >= 101 && code <= 190) return 10 * code - 900;
  return 0;
}

int GetRaceHours(int code) { return code >= 191 && code <= 238 ? code - 190 : 0; }

void FormatQualifyText(char* out, int size, int minutes) {
  if (minutes <= 0) std::snprintf(out, (size_t)size, "%s", Text(T_3a_no_quali));
  else if (minutes == 1) std::snprintf(out, (size_t)size, "%s", Text(T_3a_qual1min));
  else std::snprintf(out, (size_t)size, Text(T_3a_qualxmin), minutes);
}

// Codes 239 to 255 decode to neither hours nor laps, so they print as practice, like 0.
void FormatRaceLengthText(char* out, int size, int code) {
  const int hours = GetRaceHours(code), laps = GetRaceLaps(code);
  if (hours == 1) std::snprintf(out, (size_t)size, "%s", Text(T_3a_race1hou));
  else if (hours) std::snprintf(out, (size_t)size, Text(T_3a_racexhou), hours);
  else if (laps == 0) std::snprintf(out, (size_t)size, "%s", Text(T_3a_practice));
  else if (laps == 1) std::snprintf(out, (size_t)size, "%s", Text(T_3a_race1lap));
  else std::snprintf(out, (size_t)size, Text(T_3a_racexlap), laps);
}

const char* FormatWindText(int wind) {
  return wind == 1 ? Text(T_3a_low_wind) : wind == 2 ? Text(T_3a_highwind) : Text(T_3a_zerowind);
}

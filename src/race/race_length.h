// The race length byte and the texts of the race settings. One byte codes
// the length: 0 practice, 1..100 laps, 101..190 10 x n - 900 laps (110 to
// 1000), 191..238 n - 190 hours, 239..255 nothing.
#pragma once
#include <cstdint>

int GetRaceLaps(int code);
int GetRaceHours(int code);

// The host's race settings, as the host status and the setup screens show them.
extern uint8_t HostQualifyMinutes, HostRaceLength, HostWind;
inline int GetSettingLaps() { return GetRaceLaps(HostRaceLength); }
inline int GetSettingHours() { return GetRaceHours(HostRaceLength); }

// "no qualify", "qual 1 min", "qual %d mins".
void FormatQualifyText(char* out, int size, int minutes);
// "race 1 hour", "race %d hours"; "practice", "race 1 lap", "race %d laps".
void FormatRaceLengthText(char* out, int size, int code);
// "no wind", "low wind", "high wind".
const char* FormatWindText(int wind);

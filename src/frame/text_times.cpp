// Lap times and the two clocks, drawn in the font's digit glyph ranges.
#include <cstdio>
#include <cstring>

#include "frame/text_helpers.h"

static void RaiseBytes(char* text, int amount) {
  for (; *text; ++text) *text = (char)(unsigned char)((unsigned char)*text + amount);
}

void FormatLapTime(char* buffer, const char* prefix, int blank, int time, int glyphShift) {
  // Negative times are shown as 0:00.00.
  if (time < 0) time = 0;
  // For example 372345 gives h = 1, m = 12345 / 6000 = 2, s = 345 / 100 = 3 and c = 45, written
  // "1:02:03.45".
  int h = time / 360000, m = time % 360000 / 6000, s = time % 6000 / 100, c = time % 100;
  char digits[24];
  if (h >= 1)
    snprintf(digits, sizeof digits, "%s%d:%02d:%02d.%02d", blank ? " " : "", h, m, s, c);
  else
    snprintf(digits, sizeof digits, "%s%d:%02d.%02d", blank ? " " : "", m, s, c);
  // The time always fits: the prefix gives way to it.
  int room = LapTimeTextSize - 1 - (int)strlen(digits);
  snprintf(buffer, LapTimeTextSize, "%.*s%s", room, prefix ? prefix : "", digits);
  // The prefix is moved along with the digits. With glyphShift 1 each byte rises by 96, so "0"
  // (48) becomes 144.
  if (glyphShift) RaiseBytes(buffer, (glyphShift + 5) * 16);
}

void FormatClockTexts(char* buffer, int localHour, int localMinute, int utcHour, int utcMinute,
                      int editorOptions) {
  if (editorOptions & 0x80) {
    // Hours 0 and 12 both leave 0 and are shown as 12; 13 is shown as 1.
    int h = localHour % 12;
    snprintf(buffer, 8, "%d:%.2d", h == 0 ? 12 : h, localMinute);
  } else {
    snprintf(buffer, 8, "%.2d:%.2d", localHour, localMinute);
  }
  snprintf(buffer + 8, 8, "%.2d:%.2d", utcHour, utcMinute);
  // Moves "0" (48) to 160 and the colon (58) to 170.
  RaiseBytes(buffer, 112);
  RaiseBytes(buffer + 8, 112);
}

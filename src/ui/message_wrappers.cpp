// Local messages formatted and coloured for their kind.
#include <cstdarg>
#include <cstdio>

#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

// A result over 255 characters is cut and still zero-terminated. The space in the format keeps the
// first byte from being zero, so the line is not taken for a continuation even when text1 is
// empty.
void AddMessagePair(const char* text1, const char* text2, const Colour4* colour) {
  char text[256];
  snprintf(text, sizeof text, "%s %s", text1, text2);
  AddMessage(text, colour, -1);
}

// The page switch is the ^L written just before text2, so it does not affect text1.
void AddMessageLatin(const char* text1, const char* text2, const Colour4* colour) {
  char text[256];
  snprintf(text, sizeof text, "%s ^L%s", text1, text2);
  AddMessage(text, colour, -1);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void AddMessageInt(const char* format, int value, const Colour4* colour) {
  char text[256];
  snprintf(text, sizeof text, format, value);
  AddMessage(text, colour, -1);
}

void AddMessageFloat(const char* format, float value, const Colour4* colour) {
  char text[256];
  snprintf(text, sizeof text, format, (double)value);
  AddMessage(text, colour, -1);
}
#pragma GCC diagnostic pop

void AddMessageFormat(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  AddMessage(text, &TextPalette.LightGrey, -1);
}

// The text is not used as a format, so a percent sign in it needs no doubling, unlike in
// AddMessageFormat.
void AddInfoMessage(const char* text) {
  AddMessage(text, &TextPalette.LightGrey, -1);
  PlayInterfaceSound(2);
}

void AddErrorMessage(const char* text) {
  AddMessage(text, &TextPalette.LightRed, -1);
  PlayInterfaceSound(4);
}

void AddAlertMessage(const char* text) {
  AddMessage(text, &TextPalette.FlashRed, -1);
  PlayInterfaceSound(4);
}

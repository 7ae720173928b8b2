// Small routines on texts shared by every subsystem: bounded copies into
// fixed-size fields, markup to plain or display text, the characters that
// file names may not hold, numbers, lap times and clocks.
#pragma once
#include <cstddef>

struct BinaryFile;

// Copies at most n - 1 characters of source and fills the rest of the n-byte
// field with zeros, so the field always ends in a zero.
void CopyStringPadded(char* destination, const char* source, int n);

// Markup text to reduced markup in a buffer of n bytes: colour codes dropped,
// caret-8 and caret-colon written as caret-L, two carets kept. Returns the end
// of the written bytes (the terminating zero).
char* StripColourCodes(char* destination, const char* text, int n);

// Copies at most n characters of text without its double quotes and adds a
// terminating zero (destination holds n + 1 bytes). Returns the count copied.
int StripQuotes(char* destination, const char* text, int n);
// Removes in place every character that FileNameCharCode maps.
void StripFileNameChars(char* text);
// The markup letter that stands for a character a file name may not hold
// (backslash d, slash s, colon c, asterisk a, question mark q, double quote t,
// less-than l, greater-than r, vertical bar v); 0 for every other character.
int FileNameCharCode(int ch);

// 1 when page is not 0 and the text holds a backslash or a byte of 128 or more.
int NeedsCodePageMark(const char* text, int page);
// Puts a caret and the page's letter in front of a text in an n-byte field
// when it needs one; a text beginning with a slash (a command) is never marked.
void AddCodePageMark(char* text, int n, int page);
// A name ready for drawing, in the next of two alternating 32-byte buffers, so
// two results can be used together. Serves names of up to 23 characters.
const char* FormatNameForDisplay(const char* text);
// 1 when text begins with prefix, ignoring case; 1 for an empty prefix.
int HasPrefixNoCase(const char* text, const char* prefix);

// Reads a float from at most 15 characters of text, a comma standing for the
// decimal point; 0 when nothing can be read or the value is not finite.
float ParseFloatComma(const char* text);
// Compares the 8 number-plate bytes that follow the 24-byte name of two player
// records; 0 when equal, 1 when they differ.
int NumberPlateDiffers(const void* a, const void* b);

// Size of the buffer FormatLapTime writes into.
enum { LapTimeTextSize = 64 };
// A time in hundredths of a second as "m:ss.cc" or "h:mm:ss.cc" after the
// prefix (and a blank when blank is non-zero). A non-zero glyphShift moves
// every character into the large-digit glyph range (glyphShift + 5) x 16 on.
// Writes at most LapTimeTextSize bytes, the prefix cut to fit.
void FormatLapTime(char* buffer, const char* prefix, int blank, int time, int glyphShift);
// The local clock at buffer and the UTC clock at buffer + 8 (16 bytes in all),
// in the clock glyph range of the font. Bit 0x80 of editorOptions (the
// "Editor Options " value) shows the local clock in 12-hour form.
void FormatClockTexts(char* buffer, int localHour, int localMinute, int utcHour, int utcMinute,
                      int editorOptions);

// Fixed fields of binary files.
// At most n - 1 characters of text, then zeros up to exactly n bytes.
void WriteFixedString(BinaryFile* file, const char* text, int n);
// Exactly n bytes of text in reduced markup (as StripColourCodes), then zeros.
void WriteTextPlain(BinaryFile* file, const char* text, int n);

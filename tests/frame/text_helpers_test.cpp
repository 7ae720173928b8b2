/*
 * Checks the helpers that fit text into fixed fields and turn names, numbers and times into
 * display text. Most tests run a table of inputs, with sizes chosen so that the text just fits,
 * just fails to fit or ends in the middle of a markup pair. Where an overrun matters, the buffer
 * is first filled with 'Q' and the byte after the field is checked. The file-writing helpers are
 * tested through a real file, so the exact bytes of a field can be compared.
 */
#include "frame/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/binary_file.h"
#include "test_support/temp_folder.h"
#include "ui/code_pages.h"

// Takes the length explicitly, so the zeros that pad a field are part of the comparison.
static std::string Field(const char* bytes, int n) { return std::string(bytes, (size_t)n); }

TEST(CopyStringPadded, FillsTheWholeFieldAndAlwaysEndsInZero) {
  struct Case {
    const char* source;
    int n;
    std::string expected;
  } cases[] = {
      {"abcdefghijklmnopqrstuvwxyz0123", 24, std::string("abcdefghijklmnopqrstuvw") + '\0'},
      {"abc", 24, std::string("abc") + std::string(21, '\0')},
      {"abcdefgh", 8, std::string("abcdefg") + '\0'},  // exactly the field size
      {"abcdefg", 8, std::string("abcdefg") + '\0'},   // one less fits whole
      {"", 4, std::string(4, '\0')},
      {"x", 1, std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    char field[32];
    // A filler other than zero also shows padding that was not written, which a cleared buffer
    // would hide.
    memset(field, 'Q', sizeof field);
    CopyStringPadded(field, c.source, c.n);
    EXPECT_EQ(Field(field, c.n), c.expected) << c.source << " into " << c.n;
    EXPECT_EQ(field[c.n], 'Q') << "wrote past the field";
  }
}

// The size includes the ending zero. ^8 and ^: both become ^L, while ^1, ^7 and ^9 vanish. "ab^8"
// would need 5 bytes as "ab^L" with its zero, so in 4 the whole pair is left out.
TEST(StripColourCodes, ReducedMarkupWithinTheBuffer) {
  struct Case {
    const char* text;
    int n;
    const char* expected;
  } cases[] = {
      {"^1Bob^8", 8, "Bob^L"},
      {"a^:b^9c^7d", 32, "a^Lbcd"},
      {"two^^carets", 32, "two^^carets"},
      {"^Eword^d", 32, "^Eword^d"},  // page and file-name codes are kept
      {"end^", 32, "end"},
      {"abcdef", 4, "abc"},
      {"ab^8", 4, "ab"},  // a pair that does not fit is not split
      {"^1^2^3", 8, ""},
  };
  for (const Case& c : cases) {
    char out[40];
    memset(out, 'Q', sizeof out);
    char* end = StripColourCodes(out, c.text, c.n);
    EXPECT_STREQ(out, c.expected) << c.text;
    // The returned pointer stands on the ending zero, so more text can be appended there.
    EXPECT_EQ(end, out + strlen(c.expected));
    EXPECT_EQ(out[c.n], 'Q');
  }
}

TEST(FileNameChars, MapAndStrip) {
  const char* chars = "\\/:*?\"<>|";
  const char* letters = "dscaqtlrv";
  // The two strings run in parallel: the character at index i has its letter at index i. A result
  // of 0 means the character needs no code.
  for (int i = 0; chars[i]; ++i) EXPECT_EQ(FileNameCharCode(chars[i]), letters[i]) << chars[i];
  for (int ch : {(int)'a', (int)'Z', (int)'0', (int)' ', (int)'.', (int)'^', 0, 200}) EXPECT_EQ(FileNameCharCode(ch), 0) << ch;
  char text[] = "a:b/c\\d*e?f\"g<h>i|j";
  StripFileNameChars(text);
  EXPECT_STREQ(text, "abcdefghij");
}

// The limit and the result count copied characters, without the quotes or the ending zero. The
// output therefore needs one byte more than the limit: 3 letters take 4 bytes.
TEST(StripQuotes, CountsCopiedCharacters) {
  char out[16];
  EXPECT_EQ(StripQuotes(out, "\"my car\"", 10), 6);
  EXPECT_STREQ(out, "my car");
  EXPECT_EQ(StripQuotes(out, "\"abcdef\"", 3), 3);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(StripQuotes(out, "", 10), 0);
  EXPECT_STREQ(out, "");
}

TEST(CodePageMark, OnlyForTextsThatNeedIt) {
  EXPECT_EQ(NeedsCodePageMark("plain", 3), 0);
  // A backslash needs the mark on page 2 but not on page 0, while plain letters never need one.
  EXPECT_EQ(NeedsCodePageMark("a\\b", 0), 0);
  EXPECT_EQ(NeedsCodePageMark("a\\b", 2), 1);
  EXPECT_EQ(NeedsCodePageMark("caf\xe9", 1), 1);

  char field[8] = "caf\xe9xy";  // the field keeps n - 3 characters after the mark
  AddCodePageMark(field, 8, 1);
  // The mark takes 2 of the 8 bytes and the zero 1, which leaves 5 characters: the y is cut off.
  EXPECT_EQ(Field(field, 8), std::string("^Ecaf\xe9x") + '\0');
  char other[8] = "\xe9";
  AddCodePageMark(other, 8, 9);  // no letter for that page: L
  EXPECT_STREQ(other, "^L\xe9");
  // A text that starts with a slash is a command, and a mark in front would move the slash from
  // first place, so it is left alone.
  char command[8] = "/\xe9";
  AddCodePageMark(command, 8, 1);
  EXPECT_STREQ(command, "/\xe9");
  char plain[8] = "abc";
  AddCodePageMark(plain, 8, 1);
  EXPECT_STREQ(plain, "abc");
}

TEST(FormatNameForDisplay, AlternatesBuffersAndMarksOtherPages) {
  TranslationCodePage = 0;
  const char* a = FormatNameForDisplay("^1Bo^8b^");
  const char* b = FormatNameForDisplay("Two");
  EXPECT_NE(a, b);
  EXPECT_STREQ(a, "^1Bo^:b");
  EXPECT_STREQ(b, "Two");
  // There are two buffers, so two names can be used in one expression. The third call writes over
  // the first result.
  EXPECT_EQ(FormatNameForDisplay("x"), a);

  TranslationCodePage = 2;
  EXPECT_STREQ(FormatNameForDisplay("J\xf6rg"), "^LJ\xf6rg");
  EXPECT_STREQ(FormatNameForDisplay("Plain"), "Plain");
  std::string longName = "\xe9" + std::string(30, 'n');
  const char* marked = FormatNameForDisplay(longName.c_str());
  // A marked name keeps 24 characters after the ^L, while the unmarked one below is cut at 31.
  EXPECT_EQ(std::string(marked), "^L" + longName.substr(0, 24));
  // Page 0 is needed for the unmarked case that follows, and it also leaves the global as later
  // tests expect it.
  TranslationCodePage = 0;
  EXPECT_EQ(strlen(FormatNameForDisplay(std::string(40, 'n').c_str())), 31u);
}

TEST(HasPrefixNoCase, ComparesUpperCaseForms) {
  EXPECT_EQ(HasPrefixNoCase("Hello there", "hELLo"), 1);
  EXPECT_EQ(HasPrefixNoCase("Hello", "Help"), 0);
  EXPECT_EQ(HasPrefixNoCase("He", "Hello"), 0);
  EXPECT_EQ(HasPrefixNoCase("anything", ""), 1);
  EXPECT_EQ(HasPrefixNoCase("", ""), 1);
}

// Text that is no number, infinities and values too large for a float such as 1e39 all give 0, so
// a caller gets no value that is not finite.
TEST(ParseFloatComma, CommaOrPoint) {
  struct Case {
    const char* text;
    float expected;
  } cases[] = {{"1,5", 1.5f}, {"1.5", 1.5f}, {"-0,25", -0.25f}, {"abc", 0.0f}, {"", 0.0f},
               {"nan", 0.0f}, {"-inf", 0.0f}, {"1e39", 0.0f},
               {"12345678901234567", 123456789012345.0f}};  // only 15 characters read
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ParseFloatComma(c.text), c.expected) << c.text;
}

TEST(NumberPlateDiffers, StopsAtACommonZero) {
  char a[32] = {}, b[32] = {};
  strcpy(a, "Alice");
  strcpy(b, "Bob");  // names are not compared
  // The plate is the 8 bytes from offset 24. The bytes after its zero differ here and must not
  // count.
  memcpy(a + 24, "KV 1\0xyz", 8);
  memcpy(b + 24, "KV 1\0abc", 8);
  EXPECT_EQ(NumberPlateDiffers(a, b), 0);
  b[27] = '2';
  EXPECT_EQ(NumberPlateDiffers(a, b), 1);
  // A plate of 8 characters has no zero, so the comparison has to end at the field's size. Index
  // 31 is its last byte.
  memcpy(a + 24, "ABCDEFGH", 8);
  memcpy(b + 24, "ABCDEFGH", 8);
  EXPECT_EQ(NumberPlateDiffers(a, b), 0);
  b[31] = 'X';
  EXPECT_EQ(NumberPlateDiffers(a, b), 1);
}

// Times are in hundredths of a second: 6150 is 61.50 s, or 1:01.50. Hours appear from 360000 on,
// and the minutes then take two digits. 726099 is 2 h, 1 min and 0.99 s. A negative time is shown
// as zero.
TEST(FormatLapTime, Table) {
  struct Case {
    const char* prefix;
    int blank, time;
    const char* expected;
  } cases[] = {
      {"", 0, 6150, "1:01.50"},
      {"", 0, 360000, "1:00:00.00"},
      {"", 0, 0, "0:00.00"},
      {"", 0, -500, "0:00.00"},
      {"", 0, 5999, "0:59.99"},
      {"", 0, 359999, "59:59.99"},
      {"Best", 1, 12345, "Best 2:03.45"},
      {"Lap", 0, 726099, "Lap2:01:00.99"},
      {"", 1, 2147483647, " 5965:13:56.47"},
  };
  for (const Case& c : cases) {
    char text[LapTimeTextSize];
    FormatLapTime(text, c.prefix, c.blank, c.time, 0);
    EXPECT_STREQ(text, c.expected) << c.time;
  }
}

TEST(FormatLapTime, GlyphShiftAndLongPrefix) {
  char text[LapTimeTextSize];
  FormatLapTime(text, "", 0, 6150, 1);
  std::string expected = "1:01.50";
  // Every character is shifted by 96, the colon and the point included.
  for (char& ch : expected) ch = (char)(ch + 96);
  EXPECT_EQ(std::string(text), expected);

  std::string prefix(100, 'p');
  FormatLapTime(text, prefix.c_str(), 0, 6150, 0);
  EXPECT_EQ(strlen(text), (size_t)LapTimeTextSize - 1);
  // When the prefix is too long it is the prefix that is cut: the last 8 bytes hold the 7
  // characters of the time and the zero.
  EXPECT_EQ(std::string(text).substr(LapTimeTextSize - 8), "1:01.50");
}

// Option 0x80 turns the local time to twelve hours without a leading zero: hour 0 becomes 12 and
// 13 becomes 1. The UTC text keeps 24 hours either way.
TEST(FormatClockTexts, TwelveAndTwentyFourHours) {
  struct Case {
    int lh, lm, uh, um, options;
    const char* local;
    const char* utc;
  } cases[] = {
      {0, 5, 23, 5, 0x80, "12:05", "23:05"},
      {0, 5, 23, 5, 0, "00:05", "23:05"},
      {13, 7, 12, 7, 0x80, "1:07", "12:07"},
      {12, 0, 11, 0, 0x81, "12:00", "11:00"},
      {9, 30, 8, 30, 0x01, "09:30", "08:30"},
  };
  for (const Case& c : cases) {
    char buffer[16];
    memset(buffer, 'Q', sizeof buffer);
    FormatClockTexts(buffer, c.lh, c.lm, c.uh, c.um, c.options);
    // Two texts share the buffer, the local one at 0 and the UTC one at 8. Each character is
    // stored 112 higher, so '0' (48) is 160, and the cast brings it back to 48 even where char is
    // signed.
    std::string local(buffer), utc(buffer + 8);
    for (char& ch : local) ch = (char)(ch - 112);
    for (char& ch : utc) ch = (char)(ch - 112);
    EXPECT_EQ(local, c.local);
    EXPECT_EQ(utc, c.utc);
  }
}

static std::string WriteField(void (*write)(BinaryFile*, const char*, int), const char* text,
                              int n) {
  // Declared before the file, so it is destroyed after it and the folder outlives the open file.
  TempProgramFolder folder;
  BinaryFile file;
  EXPECT_EQ(file.Create(nullptr, "field.bin", "KVOTST", 0, 1), 1);
  write(&file, text, n);
  EXPECT_EQ(file.Close(), 1);
  // The first 8 bytes are the header that Create wrote. The file is closed before this, so all of
  // the field is on disk.
  return folder.Read("field.bin").substr(8);
}

// Both writers put exactly n bytes in the file, the last one zero. WriteTextPlain reduces the
// markup first, so "^1Bob^8" takes 5 characters and 3 zeros.
TEST(TextFields, ExactFieldSizeInTheFile) {
  static const std::string longText(300, 'z');
  struct Case {
    void (*write)(BinaryFile*, const char*, int);
    const char* text;
    int n;
    std::string expected;
  } cases[] = {
      {WriteFixedString, "abc", 8, std::string("abc") + std::string(5, '\0')},
      {WriteFixedString, "abcdefgh", 8, std::string("abcdefg") + '\0'},
      {WriteFixedString, "", 3, std::string(3, '\0')},
      {WriteFixedString, longText.c_str(), 300, std::string(299, 'z') + '\0'},
      {WriteTextPlain, "^1Bob^8", 8, std::string("Bob^L") + std::string(3, '\0')},
      {WriteTextPlain, "^^x^9y", 6, std::string("^^xy") + std::string(2, '\0')},
      {WriteTextPlain, "abcdefgh", 4, std::string("abc") + '\0'},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteField(c.write, c.text, c.n), c.expected) << c.text;
}

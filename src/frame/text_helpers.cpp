/*
 * Copies, cleans and tests short texts for fixed-size fields, file names and drawing. The routines
 * work in the caller's buffers, apart from FormatNameForDisplay, which keeps two static buffers
 * and a toggle between calls. Where StripColourCodes and FormatNameForDisplay cut a text, a caret
 * and its code stay together, so no half code is left at the end. The code-page routines and the
 * display formatter share one test for bytes that need a mark.
 */
#include "frame/text_helpers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/code_pages.h"

void CopyStringPadded(char* destination, const char* source, int n) {
  if (n <= 0) return;
  int i = 0;
  if (source)
    for (; i < n - 1 && source[i]; ++i) destination[i] = source[i];
  // At most n - 1 characters have been copied, so at least one zero is written here; a null source
  // clears the whole field.
  memset(destination + i, 0, (size_t)(n - i));
}

char* StripColourCodes(char* destination, const char* text, int n) {
  if (n <= 0) return destination;
  char* out = destination;
  char* last = destination + n - 1;  // room for the terminating zero
  const unsigned char* c = (const unsigned char*)text;
  while (c && *c && out < last) {
    if (*c == '^' && c[1]) {
      unsigned char k = c[1];
      if ((k >= '0' && k <= '7') || k == '9') {
        c += 2;
        continue;
      }
      // A pair is written whole or not at all: with room for only one more byte the text ends
      // here.
      if (last - out < 2) break;
      if (k == '8' || k == ':') {
        *out++ = '^';
        *out++ = 'L';
      } else {
        *out++ = '^';
        *out++ = (char)k;
      }
      c += 2;
      continue;
    }
    if (*c == '^') {  // caret at the very end
      ++c;
      continue;
    }
    *out++ = (char)*c++;
  }
  *out = 0;
  return out;
}

int StripQuotes(char* destination, const char* text, int n) {
  int count = 0;
  for (const char* c = text; c && *c && count < n; ++c)
    if (*c != '"') destination[count++] = *c;
  if (n >= 0) destination[count] = 0;
  return count;
}

int FileNameCharCode(int ch) {
  static const char kChars[] = "\\/:*?\"<>|";
  static const char kLetters[] = "dscaqtlrv";
  // strchr counts the terminating zero as part of the string and would find it, so 0 is answered
  // before the search.
  if (ch == 0) return 0;
  const char* at = strchr(kChars, ch);
  return at ? kLetters[at - kChars] : 0;
}

void StripFileNameChars(char* text) {
  char* out = text;
  for (const char* c = text; *c; ++c)
    if (!FileNameCharCode((unsigned char)*c)) *out++ = *c;
  *out = 0;
}

// A backslash or a byte of 128 or more: drawn differently in other code pages.
static int HoldsCodePageBytes(const char* text) {
  for (const unsigned char* c = (const unsigned char*)text; *c; ++c)
    if (*c == '\\' || *c >= 128) return 1;
  return 0;
}

int NeedsCodePageMark(const char* text, int page) {
  return page != 0 && HoldsCodePageBytes(text) ? 1 : 0;
}

void AddCodePageMark(char* text, int n, int page) {
  if (n < 3 || text[0] == '/' || !NeedsCodePageMark(text, page)) return;
  static const char kLetters[] = "LETBJCG";
  // The mark takes two bytes and the zero one, so at most n - 3 bytes of the text survive: 21 in a
  // 24-byte field.
  memmove(text + 2, text, (size_t)(n - 3));
  text[n - 1] = 0;
  text[0] = '^';
  text[1] = page >= 1 && page <= 6 ? kLetters[page] : 'L';
}

const char* FormatNameForDisplay(const char* text) {
  static char buffers[2][32];
  static int toggle = 0;
  toggle ^= 1;
  char* out = buffers[toggle];
  // With a code-page mark the name keeps its first 24 bytes after "^L".
  int mark = TranslationCodePage != 0 && HoldsCodePageBytes(text);
  // Marked, 24 bytes, the two of the mark and the zero come to 27 of the 32; unmarked, 31 and the
  // zero fill the buffer.
  int limit = mark ? 24 : 31;
  int n = 0;
  for (const char* c = text; *c;) {
    if (*c == '^') {
      if (!c[1]) break;  // a caret at the very end is dropped
      if (n + 2 > limit) break;
      out[n++] = '^';
      out[n++] = c[1] == '8' ? ':' : c[1];
      c += 2;
      continue;
    }
    if (n + 1 > limit) break;
    out[n++] = *c++;
  }
  out[n] = 0;
  if (mark) {
    // The count n + 1 takes the terminating zero along.
    memmove(out + 2, out, (size_t)n + 1);
    out[0] = '^';
    out[1] = 'L';
  }
  return out;
}

int HasPrefixNoCase(const char* text, const char* prefix) {
  // A text shorter than the prefix fails at its own zero, so nothing past its end is read.
  for (; *prefix; ++prefix, ++text)
    if (toupper((unsigned char)*text) != toupper((unsigned char)*prefix)) return 0;
  return 1;
}

float ParseFloatComma(const char* text) {
  char copy[16];
  int i = 0;
  for (; i < 15 && text[i]; ++i) copy[i] = text[i] == ',' ? '.' : text[i];
  copy[i] = 0;
  float value = 0;
  if (sscanf(copy, "%f", &value) != 1) return 0;
  // "nan" and "inf" would pass every range clamp of the callers.
  return std::isfinite(value) ? value : 0;
}

int NumberPlateDiffers(const void* a, const void* b) {
  const unsigned char* pa = (const unsigned char*)a + 24;
  const unsigned char* pb = (const unsigned char*)b + 24;
  for (int i = 0; i < 8; ++i) {
    if (pa[i] != pb[i]) return 1;
    // Bytes after a common zero are not compared, so leftovers behind a short plate do not make
    // two plates differ.
    if (pa[i] == 0) return 0;
  }
  return 0;
}

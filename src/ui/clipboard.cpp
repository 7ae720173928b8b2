/*
 * Converts text between UTF-8 and Windows code pages through iconv. Both public directions open a
 * converter, falling back to code page 1252 when iconv does not know the requested one, and share
 * Convert for the work. If no converter opens, the output is empty and the result 0.
 */
#include "ui/clipboard.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ui/font.h"

static const int kDefaultCodePages[MaxUsedCodePages] = {1252, 1250, 1254, 1257, 932, 1251, 1253};

int WindowsCodePageOf(int page) {
  if (page < 0 || page >= MaxUsedCodePages) page = 0;
  // A positive number in the loaded table wins over the default; page 4 without one gives 932.
  if (CodePages && page < CodePageCount && CodePages[page].Number > 0) return CodePages[page].Number;
  return kDefaultCodePages[page];
}

static iconv_t OpenConverter(const char* to, const char* from) { return iconv_open(to, from); }

// Runs the converter over the input; an input byte sequence it cannot take
// is replaced by '?' and skipped (one byte, or one UTF-8 character).
static int Convert(iconv_t cd, const char* in, size_t n, char* out, int size, int utf8Input) {
  if (size <= 0) return 0;
  char* o = out;
  // One byte is held back for the closing zero.
  size_t left = (size_t)size - 1;
  char* p = (char*)in;
  size_t inLeft = n;
  while (inLeft > 0 && left > 0) {
    // Success means the input is used up; a full output buffer ends the loop with the text cut
    // short.
    if (iconv(cd, &p, &inLeft, &o, &left) != (size_t)-1) break;
    if (errno == E2BIG) break;
    // EILSEQ or EINVAL: one unconvertible character.
    size_t skip = 1;
    if (utf8Input) {
      unsigned char c = (unsigned char)*p;
      // The lead byte tells the character's length: 0xE2 skips three bytes for a single '?'.
      skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (skip > inLeft) skip = inLeft;
    }
    p += skip;
    inLeft -= skip;
    *o++ = '?';
    --left;
    // Returns the converter to its initial state before it resumes after the gap.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  *o = 0;
  return (int)(o - out);
}

int CodePageToUtf8(int codePage, const char* bytes, int n, char* out, int size) {
  if (size > 0) out[0] = 0;
  char name[16];
  snprintf(name, sizeof name, "CP%d", codePage);
  iconv_t cd = OpenConverter("UTF-8", name);
  if (cd == (iconv_t)-1) cd = OpenConverter("UTF-8", "CP1252");
  if (cd == (iconv_t)-1) return 0;
  int written = Convert(cd, bytes, (size_t)(n > 0 ? n : 0), out, size, 0);
  iconv_close(cd);
  return written;
}

int Utf8ToCodePage(int codePage, const char* utf8, char* out, int size) {
  if (size > 0) out[0] = 0;
  char name[16];
  snprintf(name, sizeof name, "CP%d", codePage);
  iconv_t cd = OpenConverter(name, "UTF-8");
  if (cd == (iconv_t)-1) cd = OpenConverter("CP1252", "UTF-8");
  if (cd == (iconv_t)-1) return 0;
  int written = Convert(cd, utf8, strlen(utf8), out, size, 1);
  iconv_close(cd);
  return written;
}

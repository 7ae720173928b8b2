/*
 * Parses an HTTP answer fed in pieces. Feed gathers header characters into Line, hands each
 * finished line to HeaderLine, and after the empty line passes what follows to Body, which copies
 * it into Data. Resume resets the header state but keeps Data and Received, so a 206 answer goes
 * on where the first one stopped, while a 200 starts again from 0.
 */
#include "net/http_response.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "net/http_download.h"

namespace {

// A decimal in range, else no size.
int ReadLength(const char* text, int64_t* out) {
  while (*text == ' ') ++text;
  if (!isdigit((unsigned char)*text)) return 0;
  int64_t v = 0;
  for (; isdigit((unsigned char)*text); ++text) {
    v = v * 10 + (*text - '0');
    // Tested after each digit, so a long row of digits cannot overflow v.
    if (v > FileDataLimit) return 0;
  }
  while (*text == ' ' || *text == '\t') ++text;
  if (*text) return 0;
  *out = v;
  return 1;
}

}  // namespace

HttpResponse::~HttpResponse() { free(Data); }

void HttpResponse::Resume() {
  ResumeOffset = Received;
  HeaderDone = 0, FirstLine = 1, SizeKnown = 0;
  Line.clear();
}

int HttpResponse::HeaderLine() {
  if (FirstLine) {
    FirstLine = 0;
    if (Line.size() < 12 || strncasecmp(Line.c_str(), "http/", 5) || Line[6] != '.' || Line[8] != ' ') return DL_PROTOCOL;
    const char* status = Line.c_str() + 9;
    if (!strncmp(status, "404 ", 4)) return DL_NOT_FOUND;
    if (!strncmp(status, "302 ", 4)) return DL_REDIRECT;
    // The whole file again, even when a part was asked for: start over.
    if (!strncmp(status, "200 ", 4)) ResumeOffset = Received = 0;
    else if (strncmp(status, "206 ", 4)) return DL_TRANSFER;
    return DL_IDLE;
  }
  if (!Line.empty()) {
    int64_t length = 0;
    // A 206 answer states only the length of the rest: with 3000 bytes held and 7000 to come,
    // Total is 10000.
    if (!strncasecmp(Line.c_str(), "content-length: ", 16) && ReadLength(Line.c_str() + 16, &length))
      Total = length + ResumeOffset, SizeKnown = 1;
    return DL_IDLE;
  }
  HeaderDone = 1;
  if (!SizeKnown || Total == 0) return DL_NO_SIZE;
  if (ExpectedLength && Total != ExpectedLength) return DL_WRONG_SIZE;
  if (Total > Limit) return DL_TOO_BIG;
  if (!Data) {
    if (ResumeOffset) return DL_PROGRAM;
  } else if (ResumeOffset && Total != Allocated) {
    return DL_WRONG_SIZE;  // the rest of another file
  }
  // A resumed answer skips this, as its bytes go into the buffer already held.
  if (!ResumeOffset && Total != Allocated) {
    // A first answer, or the whole file again: a buffer of its total.
    uint8_t* grown = (uint8_t*)realloc(Data, (size_t)Total);
    if (!grown) return DL_TOO_BIG;
    Data = grown;
    Allocated = Total;
  }
  return DL_IDLE;
}

int HttpResponse::Body(const uint8_t* data, int n) {
  if (n <= 0) return DL_IDLE;
  // Checked before the copy, which keeps the write inside the Total bytes allocated.
  if ((int64_t)Received + n > Total) return DL_TOO_MUCH;
  memcpy(Data + Received, data, (size_t)n);
  Received += n;
  return DL_IDLE;
}

int HttpResponse::Feed(const uint8_t* data, int n) {
  int at = 0;
  while (!HeaderDone && at < n) {
    const char c = (char)data[at++];
    if (c == '\r' || c == '\n') {
      const char pair = c == '\r' ? '\n' : '\r';
      if (at < n && (char)data[at] == pair) ++at;
      const int r = HeaderLine();
      Line.clear();
      if (r != DL_IDLE) return r;
      continue;
    }
    Line += c;
    if (Line.size() >= 128) return DL_HEADER_LONG;
  }
  return HeaderDone ? Body(data + at, n - at) : DL_IDLE;
}

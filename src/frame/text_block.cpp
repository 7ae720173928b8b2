#include "frame/text_block.h"

#include <cstring>

#include "frame/text_helpers.h"

void TextBlock::Clear() { memset(Lines, 0, sizeof Lines); }

void TextBlock::ClearFrom(int line) {
  for (int i = line < 0 ? 0 : line; i < LineTotal; ++i) Lines[i][0] = 0;
}

int TextBlock::LineCount() const {
  for (int i = LineTotal - 1; i >= 0; --i)
    if (Lines[i][0]) return i + 1;
  return 0;
}

// Ends a line at a line feed, or at a carriage return together with the line
// feed after it, so files written with either line end read alike.
static int EndsLine(FILE* file, int ch) {
  if (ch == '\n') return 1;
  if (ch != '\r') return 0;
  int next = getc(file);
  if (next != '\n' && next != EOF) ungetc(next, file);
  return 1;
}

int TextBlock::Read(FILE* file, const char* firstLine, int width) {
  if (width > LineSize) width = LineSize;
  if (width < 2) width = 2;
  int ch;
  while ((ch = getc(file)) == '\r' || ch == '\n') {
  }
  if (ch != EOF) ungetc(ch, file);

  int line = 0;
  if (firstLine) {
    CopyStringPadded(Lines[0], firstLine, LineSize);
    line = 1;
  }
  int length = 0;  // characters already in the current line (carried over)
  for (; line < LineTotal; ++line) {
    char* text = Lines[line];
    text[length] = 0;
    while ((ch = getc(file)) == '\r') {
    }
    if (ch == EOF) return 1;
    int carried = 0;
    for (;; ch = getc(file)) {
      if (ch == EOF || ch == '\\') {
        text[length] = 0;
        return 1;
      }
      if (EndsLine(file, ch)) break;
      if (length < width - 1) {
        text[length++] = (char)ch;
        continue;
      }
      // The line is full: break it after its last blank.
      if (line == LineTotal - 1) continue;  // nowhere to go: dropped
      char* next = Lines[line + 1];
      int blank = length - 1;
      while (blank >= 0 && text[blank] != ' ') --blank;
      int keep = blank >= 0 ? blank + 1 : length;  // a long word breaks where it stands
      int moved = length - keep;
      memcpy(next, text + keep, (size_t)moved);
      next[moved] = (char)ch;
      text[keep] = 0;
      length = moved + 1;
      carried = 1;
      break;
    }
    if (!carried) {
      text[length] = 0;
      length = 0;
    }
  }
  return 0;
}

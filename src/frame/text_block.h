// A block of 20 lines of text read from a text file with word wrap.
#pragma once
#include <cstdio>

struct TextBlock {
  enum { LineTotal = 20, LineSize = 128 };
  char Lines[LineTotal][LineSize];  // zero-terminated; first byte 0: empty

  void Clear();
  // Fills lines from the file, breaking at the last blank when a line would
  // pass width - 1 characters. With firstLine, that text is line 0. Returns 1
  // when the block ended at a backslash or the end of the file, 0 when 20
  // lines were filled first (the rest of the file is left unread).
  int Read(FILE* file, const char* firstLine, int width);
  // Empties lines line..19.
  void ClearFrom(int line);
  // 1 + the index of the last non-empty line; 0 when all are empty.
  int LineCount() const;
  // Each non-empty line below LineCount as a label element (no owner) from
  // (x0, y0 + i h) to (x1, y0 + (i + 1) h); empty lines keep their height.
  // Returns LineCount.
  int Draw(float x0, float x1, float y0, float lineHeight, const struct Colour4* colour) const;
};

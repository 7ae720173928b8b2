// Text markup, read byte by byte. A caret and:
//   "0".."7"   colour by bits (1 red, 2 green, 4 blue)
//   "8"        the caller's colour and code page again
//   "9"        the caller's colour again
//   ":"        the caller's colour and code page 0
//   L E T B J C G   code page 0..6
//   a c d l q r s t v   the characters * : \ < ? > / " |
//   any other byte  that byte (two carets give one caret)
// A caret at the very end is a caret; other bytes below 32 are skipped.
#pragma once

enum MarkupKind {
  MarkupEnd,        // the terminating zero
  MarkupSkip,       // a byte below 32
  MarkupColour,     // Value: the colour bits 0..7
  MarkupRestore,    // Value: '8', '9' or ':'
  MarkupPage,       // Value: the code page 0..6
  MarkupCharacter,  // Value: the byte to look up in the current code page
};

struct MarkupToken {
  int Kind = MarkupEnd;
  int Value = 0;
  int Next = 0;  // raw index of the next token (a caret and its code byte both count)
};

MarkupToken ReadMarkup(const char* text, int i);

// The meaning of the byte after a caret: a page letter selects its page (with
// out given, only reports it there) and yields the page number, below 32; a
// file-name letter yields its character; anything else yields itself.
int DecodeEscape(int byte, int* out);

// The page that the letter after a caret selects, or -1.
int PageOfLetter(int byte);

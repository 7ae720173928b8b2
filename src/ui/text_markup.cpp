/*
 * Splits caret markup into tokens and keeps no state between calls: ReadMarkup takes a byte index
 * and returns the token with the index of the next, which the caller passes back until MarkupEnd.
 */
#include "ui/text_markup.h"

#include <cstring>

#include "ui/font.h"

int PageOfLetter(int byte) {
  // Zero must be refused, as strchr would find the terminator and report it as a page.
  if (byte <= 0) return -1;
  const char* p = strchr(CodePageLetters, byte);
  return p ? (int)(p - CodePageLetters) : -1;
}

static int FileNameCharacter(int byte) {
  static const char letters[] = "acdlqrstv";
  static const char characters[] = "*:\\<?>/\"|";
  const char* p = byte > 0 ? strchr(letters, byte) : nullptr;
  return p ? characters[p - letters] : -1;
}

int DecodeEscape(int byte, int* out) {
  int page = PageOfLetter(byte);
  if (page >= 0) {
    QueryCodePage(page, out);
    return page;
  }
  int c = FileNameCharacter(byte);
  return c >= 0 ? c : byte;
}

MarkupToken ReadMarkup(const char* text, int i) {
  MarkupToken t;
  unsigned char b = (unsigned char)text[i];
  t.Next = i + 1;
  if (b == 0) {
    t.Kind = MarkupEnd;
    // Next stays on the zero, so reading again cannot run past the text.
    t.Next = i;
    return t;
  }
  if (b != '^') {
    t.Kind = b < 32 ? MarkupSkip : MarkupCharacter;
    t.Value = b;
    return t;
  }
  unsigned char code = (unsigned char)text[i + 1];
  if (code == 0) {
    t.Kind = MarkupCharacter;
    t.Value = '^';
    return t;
  }
  t.Next = i + 2;
  if (code >= '0' && code <= '7') {
    t.Kind = MarkupColour;
    t.Value = code - '0';
  } else if (code == '8' || code == '9' || code == ':') {
    t.Kind = MarkupRestore;
    t.Value = code;
  } else if (PageOfLetter(code) >= 0) {
    t.Kind = MarkupPage;
    t.Value = PageOfLetter(code);
  } else {
    // Page letters were handled above, so this yields a file-name character or the byte itself:
    // "^q" gives '?'.
    int c = DecodeEscape(code, nullptr);
    t.Kind = c < 32 ? MarkupSkip : MarkupCharacter;
    t.Value = c;
  }
  return t;
}

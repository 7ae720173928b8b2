#include "ui/translation_file.h"

#include <cstring>

void WalkLanguageLines(char* data, size_t size, int (*entry)(char* line, void* user), void* user) {
  size_t i = 0;
  while (i < size) {
    char* line = data + i;
    size_t end = i;
    while (end < size && data[end] != '\r' && data[end] != '\n') end++;
    size_t length = end - i;
    if (length > (size_t)LANGUAGE_LINE_MAX) length = LANGUAGE_LINE_MAX;
    line[length] = 0;
    if (length > (size_t)LANGUAGE_KEY_LENGTH && strlen(line) > (size_t)LANGUAGE_KEY_LENGTH) {
      line[LANGUAGE_KEY_LENGTH] = 0;
      if (!entry(line, user)) return;
    }
    i = end;
    while (i < size && (data[i] == '\r' || data[i] == '\n' || data[i] == 0)) i++;
  }
}

// One printf argument a conversion takes, as a short code: the length
// modifier and the kind ('i' int, 'f' floating, 's' text, 'p' pointer), '*'
// for a width or precision taken from the arguments, 'n' for %n and '?' for a
// conversion printf does not know. Returns the position after the conversion.
static const char* NextConversion(const char* p, char* code, int codeSize) {
  int n = 0;
  auto put = [&](char c) {
    if (n < codeSize - 1) code[n++] = c;
  };
  p++;  // the '%'
  while (*p >= '0' && *p <= '9') put(*p++);  // a position ("%1$s") keeps its digits
  if (*p == '$') {
    put(*p++);
  } else {
    n = 0;
  }
  while (*p && strchr("-+ #0'", *p)) p++;
  if (*p == '*') { put('*'); p++; }
  while (*p >= '0' && *p <= '9') p++;
  if (*p == '.') {
    p++;
    if (*p == '*') { put('*'); p++; }
    while (*p >= '0' && *p <= '9') p++;
  }
  while (*p && strchr("hlLqjzt", *p)) put(*p++);
  char c = *p;
  if (c && strchr("diouxXc", c)) put('i');
  else if (c && strchr("feEgGaA", c)) put('f');
  else if (c == 's') put('s');
  else if (c == 'p') put('p');
  else if (c == 'n') put('n');
  else put('?');
  code[n] = 0;
  return c ? p + 1 : p;
}

// Next conversion of text at or after p; 0 at the end of the text.
static const char* FindConversion(const char* p) {
  while (*p) {
    if (p[0] == '%' && p[1] == '%') { p += 2; continue; }
    if (p[0] == '%') return p;
    p++;
  }
  return nullptr;
}

int SamePlaceholders(const char* english, const char* text) {
  const char* a = FindConversion(english);
  const char* b = FindConversion(text);
  while (a && b) {
    char ca[16], cb[16];
    a = NextConversion(a, ca, sizeof ca);
    b = NextConversion(b, cb, sizeof cb);
    if (strcmp(ca, cb) != 0 || strchr(cb, 'n')) return 0;
    a = FindConversion(a);
    b = FindConversion(b);
  }
  return !a && !b;
}

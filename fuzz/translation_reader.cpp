// Feeds arbitrary bytes to the translation-file reader as a loaded language
// file, then uses every resulting text the way the program does: as a text
// within its limit, and as a printf format with the English text's arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/language.h"
#include "ui/translation_file.h"

// The kinds of argument a text takes: 's', 'i', 'f', or 0 for a mix.
static char OnlyKind(const char* text) {
  char kind = 0;
  for (const char* p = text; *p; p++) {
    if (*p != '%') continue;
    if (p[1] == '%') { p++; continue; }
    const char* q = p + 1;
    while (*q && !strchr("sdifgc", *q)) q++;
    char k = *q == 's' ? 's' : (*q == 'f' || *q == 'g') ? 'f' : *q ? 'i' : '?';
    if (kind && kind != k) return 0;
    kind = k;
    if (!*q) break;
    p = q;
  }
  return kind == '?' ? 0 : kind;
}

#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetTextTable();
  char* buffer = (char*)malloc(size + 1);
  if (!buffer) return 0;
  memcpy(buffer, data, size);
  ApplyTranslation(buffer, size);
  char out[1024];
  for (const TextKey& entry : TextTable) {
    const char* text = *entry.Slot;
    if (text == entry.English) continue;
    if (text < buffer || text > buffer + size) abort();
    if (strlen(text) >= entry.MaxLength) abort();
    if (!SamePlaceholders(entry.English, text)) abort();
    switch (OnlyKind(entry.English)) {
      case 's': snprintf(out, sizeof out, text, "a", "b", "c", "d", "e", "f"); break;
      case 'i': snprintf(out, sizeof out, text, 1, 2, 3, 4, 5, 6); break;
      case 'f': snprintf(out, sizeof out, text, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0); break;
      default: break;
    }
  }
  for (TextKey& entry : TextTable) *entry.Slot = entry.English;
  free(buffer);
  return 0;
}

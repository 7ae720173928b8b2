#include "ui/font.h"

#include "platform/files.h"

// Until the glyph reader exists a font file cannot be used: a missing file
// fails as it must, and so does a present one.
int LoadFont(const char* path) {
  if (!FileExists(path)) return 0;
  return 0;
}
void FreeFont() {}
void SelectTranslationCodePage() {}
void SelectKeyboardCodePage(int) {}

// The language table and translation files.
#pragma once
#include <cstddef>

#include "ui/text_table.h"

// One language the program knows by its Windows language identifiers.
struct LanguageListEntry {
  uint16_t PrimaryId;
  uint8_t SubIds[4];   // 0 for none
  uint8_t Reserved[2];
  int Sister;          // index of the sister language, 0 for none
  const char* Name;
};
constexpr int LANGUAGE_LIST_COUNT = 24;
extern const LanguageListEntry LanguageList[LANGUAGE_LIST_COUNT];

extern char* LanguageBuffer;        // the loaded translation file; null for English
extern char FallbackLanguage[32];   // the chosen language's sister, or empty

void ResetTextTable();
void WriteEnglishFile();
void LoadLanguage(const char* name);
void SelectLanguage(const char* name);
// The language reload key: the chosen translation read again from its file.
void ReloadLanguage();
void FreeLanguage();

// The display name of a language file ("^" and the font code-page letter in
// front of it for pages 1..6). out holds at least 34 bytes; it is left as it
// is for "English", a missing file or a file without both a language name and
// a code page.
void ReadLanguageName(const char* name, char* out);

const char* NumberedText(int n);
const char* NumberedTextEnglish(int n);
const char* TranslateNumberedText(const char* text, int* found);
const char* TranslateText(const char* text);

// Applies a translation held in buffer (size bytes plus one spare byte) over
// the English texts; slots of accepted lines point into buffer, which must
// live as long as they are used. LoadLanguage reads the file and calls it.
void ApplyTranslation(char* buffer, size_t size);

// Every message line of this file also goes here when set (tests).
extern void (*LanguageMessageHook)(const char* text);

/*
 * Gives four of the language calls bodies that do nothing.
 */
#include "ui/language.h"

void ResetTextTable() {}
void WriteEnglishFile() {}
void LoadLanguage(const char*) {}
void FreeLanguage() {}

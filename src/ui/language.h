// The language table and translation files.
#pragma once

void ResetTextTable();
void WriteEnglishFile();
void LoadLanguage(const char* name);
void FreeLanguage();

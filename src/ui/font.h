// The vector font "data\abc\kvo.abc" and its code pages.
#pragma once

int LoadFont(const char* path);
void FreeFont();
void SelectTranslationCodePage();
void SelectKeyboardCodePage(int report);

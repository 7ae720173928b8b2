/*
 * Holds the two code page numbers, both 0 until set.
 */
#include "ui/code_pages.h"

int TranslationCodePage = 0;
int KeyboardCodePage = 0;

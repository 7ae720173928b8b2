// Code pages in use: of the loaded translation and of the keyboard layout.
#pragma once

extern int TranslationCodePage;
extern int KeyboardCodePage;

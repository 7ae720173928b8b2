// The help screen: one section of the help file of the current language
// ("data\language\help_%s.txt", then the related language's, then
// "data\language\help.txt"), under a title, with an OK button.
#pragma once
#include <cstdio>

#include "frame/screen.h"
#include "frame/text_block.h"

struct HelpScreenRecord {
  Screen Head;
  int Sequence;       // 1: a step of a sequence with its own buttons (no OK, keys ignored)
  const char* Title;  // the caller's text, not copied
  TextBlock Text;
};

namespace HelpScreen {
// Opens the section (its key, such as "con_wind") over owner and makes it the
// current screen; the caller makes it owner's child. sequence: 1 for a step of
// a sequence. An empty text when no file or section is found.
Screen* Create(Screen* owner, const char* title, const char* section, int sequence);
Screen* Update(Screen* screen);
void HandleEvent(Screen* screen, int kind, void* event);
}  // namespace HelpScreen

// Moves the file behind the first "\<name>" whose name begins with key (an
// empty key matches the first backslash). 1 when found; 0 at the end.
int FindHelpSection(FILE* file, const char* key);
// The section of key from the language's help files into text (cleared
// first). 1 when found.
int LoadHelpSection(TextBlock* text, const char* key);

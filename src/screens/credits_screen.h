// The credits screen, the last thing shown when the user leaves the program:
// any key or click closes it, and its frame then returns nothing, which ends
// the program.
#pragma once
#include "frame/screen.h"

struct Colour4;

namespace CreditsScreen {
enum { LineLimit = 48, TextSize = 48 };

struct CreditLine {
  int Heading;  // 1 for a section heading
  char Name[TextSize], Role[TextSize], Address[TextSize];
};

Screen* Create(Screen* parent);
Screen* Update(Screen* screen);
void HandleEvent(Screen* screen, int kind, void* event);
// The built-in lines; count is set to their number.
const CreditLine* Lines(int* count);
extern Colour4 HeadingColour, RoleColour;
}  // namespace CreditsScreen

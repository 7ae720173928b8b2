#include "screens/help_screen.h"

Screen* HelpScreen::Create(Screen*, const char*, int, int) { return nullptr; }

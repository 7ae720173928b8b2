#include "screens/help_screen.h"

Screen* HelpScreen::Create(Screen*, const char*, const char*, int) { return nullptr; }

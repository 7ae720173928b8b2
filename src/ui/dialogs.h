// Modal dialogs over the current screen.
#pragma once
#include "frame/screen.h"

void OpenCommandEntry(Screen* screen, const char* initialText);

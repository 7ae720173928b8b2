// The input most menu pages share: mouse events go to the interface
// elements, Esc, Q and X close the page.
#pragma once
#include "frame/screen.h"

// The key code when the event is some other key, else 0.
int HandlePageInput(Screen* screen, int kind, void* event);

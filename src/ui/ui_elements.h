// The immediate-mode interface element list, rebuilt every frame.
#pragma once
#include "frame/screen.h"

extern int ElementCount;
extern int BackButtonShown;

void ResetElements();
int HandleElementMouse(Screen* screen, MouseEvent* event);
void DrawInterface();

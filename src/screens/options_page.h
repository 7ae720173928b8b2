// What every option page does each frame and when it opens.
#pragma once
#include "frame/screen.h"

struct RowLayout;

// Makes an allocated page a screen child of parent and the current screen.
Screen* OpenOptionsPage(Screen* page, Screen* parent, ScreenFrameFunction update, ScreenInputFunction input);
// Runs the page's child; 0 while the page is blocked (nothing to draw), else
// its title is added and the rows take its layout until EndOptionsPage.
int BeginOptionsPage(Screen* page, const char* title, const RowLayout* rows);
void EndOptionsPage();

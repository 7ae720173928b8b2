// Steps of the front-end tests over the program driver: run until a text or
// the menu shows, press a shown text, save the back buffer.
#pragma once

#include "test_support/program_driver.h"

// Frames until an element shows the text (at most `limit`); 1 when it shows.
int RunUntilShown(ProgramDriver& program, const char* text, int limit = 400);
// Frames until the entry screen is the top screen and offers its choices.
int RunToMenu(ProgramDriver& program, int limit = 400);
// A click (left, or right) on the shown text, then the two frames in which it
// takes effect; 0 when nothing shows the text.
int Press(ProgramDriver& program, const char* text, int right = 0);
// The back buffer as a PNG file in the program folder, or in the folder that
// KIVORA_SHOTS names (to look at them); a failure is a test failure.
void Snapshot(ProgramDriver& program, const char* name);

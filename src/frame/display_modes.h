// Display modes and window switching.
#pragma once

extern int TripleScreenFlag;
int StartGraphics();
void KillGraphics();
int CheckWindowedMode();
int SetFullScreenMode(int index);
int SetWindowedMode();
void EndRenderFrame();
int ShowFrame();

// Confining the cursor to the window, by the "Screen Options " bits of the
// current mode (0x100 in a window, 0x200 in full screen).
#pragma once

enum { CLIP_IN_WINDOW = 0x100, CLIP_IN_FULL_SCREEN = 0x200 };

void ClipMouse();
void FreeMouse();
void UpdateMouseClip();
// Ctrl+C: flips the bit of the current mode and says so.
void ToggleMouseClip();

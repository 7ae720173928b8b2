// The backdrop the menus want: a small stack of modes. 0 the menus, 1 a
// picture kept on top, 2 a 3D session or the free view, 3 the session's
// further view modes; for 2 and 3 the screen begins the frame itself.
#pragma once
#include <cstdint>

extern int32_t BackdropModes[16];  // entry 0 is the base mode 0
extern int32_t BackdropCount;      // pushed modes, 0..15

inline int32_t TopBackdropMode() { return BackdropModes[BackdropCount]; }
void ClearBackdropStack();
void PushBackdropMode(int mode);
void PopBackdropMode();
// Puts the mode under a picture backdrop on top, else pushes it.
void InsertBackdropMode(int mode);
// Removes the mode under a picture backdrop on top, else pops.
void RemoveBackdropMode();

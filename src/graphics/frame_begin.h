// Beginning the graphics frame: backdrop, clear and the backdrop stack.
#pragma once

extern int FrameBegun;
void ClearBackdropStack();
void BeginFrameWithBackdrop();
void BeginFrameWithClear();

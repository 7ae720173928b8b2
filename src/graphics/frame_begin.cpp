#include "graphics/frame_begin.h"

int FrameBegun = 0;

void ClearBackdropStack() {}
void BeginFrameWithBackdrop() {}
void BeginFrameWithClear() { FrameBegun = 1; }

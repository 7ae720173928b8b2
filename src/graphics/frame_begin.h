// Beginning the graphics frame, once a frame: the main loop's backdrop, a
// screen's own clear or sky, or the main loop's late clear, whichever runs
// first.
#pragma once
#include <cstdint>

extern int FrameBegun;             // cleared by the main loop every frame
extern int BlockIndex;             // the block surface rendered to next
extern int HideBackgroundPicture;  // the menus clear but draw no picture

// Marks the frame begun and, with "Lag Prevent ", waits until the driver
// has carried out the previous frame's start.
void LimitQueuedFrames();
void BeginFrameWithClear();
// Clears to black and draws the background picture while the top backdrop
// mode is 0 or 1; other modes leave the frame to the screen.
void BeginFrameWithBackdrop();

// Race-session services the frame calls.
#pragma once

void PollMenuControls();
void ShowReplaySpeed();
// 1 while the session's free-look camera is on (the camera then follows the view itself).
int SessionFreeLook();

// 0..4, set by the race start and the lesson screen; below 2 a menu may be
// drawn over the 3D scene.
extern int SessionStage;

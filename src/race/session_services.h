// Race-session services the frame calls.
#pragma once

void PollMenuControls();
void ShowReplaySpeed();
// 1 while the session's free-look camera is on (the camera then follows the view itself).
int SessionFreeLook();

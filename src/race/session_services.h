// Race-session services the frame calls.
#pragma once

void PollMenuControls();
void ShowReplaySpeed();

#include "race/session_services.h"

// Without a session there is nothing to read or show.
void PollMenuControls() {}
void ShowReplaySpeed() {}
int SessionFreeLook() { return 0; }
int SessionStage = 4;

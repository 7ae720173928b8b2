#include "race/session_services.h"

#include "race/game_session.h"

int SessionStage = 4;

// The controllers are polled with their own code; a session polls them itself.
void PollControlsWhenIdle() {
  if (TheSession) return;
}

#include "race/session_services.h"

#include "input/control_assignments.h"
#include "race/game_session.h"

int SessionStage = 4;

// A session polls the controllers itself, with its controls.
void PollControlsWhenIdle() {
  if (!TheSession) PollControls();
}

#include "race/game_step.h"

#include "graphics/particles.h"
#include "graphics/skid_marks.h"
#include "physics/physics_list.h"
#include "race/race.h"

void StartRace() {
  ClearParticles();
  ClearSkidMarks();
}

void GameStep(GameSession*, int FramePosition) {
  UpdateParticles();
  if (CurrentPhysicsList) StepPhysics(CurrentPhysicsList, FramePosition);
  if (CurrentRace) ++CurrentRace->StepCounter;
}

/*
 * Advances the simulation by one step of 10 ms. Computer drivers act first, then control changes
 * are recorded or played back, then physics, camera and counters follow. Recording compares each
 * car's inputs with the copies kept after the previous step's physics, so only differences reach
 * the replay.
 */
#include "race/game_step.h"

#include "frame/globals.h"
#include "graphics/camera_filters.h"
#include "graphics/particles.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/physics_list.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/session_commands.h"
#include "race/single_replay.h"
#include "remote/telemetry_outputs.h"
#include "world/world.h"

void CountStep(GameSession* session) {
  if (CurrentRace) ++CurrentRace->StepCounter;
  if (!session) return;
  ++session->StepCount;
  if (session->Countdown1 > 0) --session->Countdown1;
  if (session->Countdown2 > 0) --session->Countdown2;
}

// Each slot's changed inputs since the last step, for the replay being recorded.
static void RecordControlChanges(Race& race) {
  for (int i = 0; i < race.SlotCount; ++i) {
    const Car* car = CarInSlot(race, i);
    if (!car) continue;
    // One entry per input at most, so the array cannot overflow.
    uint8_t pairs[CarInputs::Count][3];
    int count = 0;
    for (int v = 0; v < CarInputs::Count; ++v) {
      if (car->Inputs.Values[v] == race.Slots[i].ControlCopy[v]) continue;
      // Index, low byte, high byte: input 5 at 300 is stored as 5, 44, 1.
      pairs[count][0] = (uint8_t)v;
      pairs[count][1] = (uint8_t)car->Inputs.Values[v];
      pairs[count][2] = (uint8_t)(car->Inputs.Values[v] >> 8);
      ++count;
    }
    if (count) WriteSPRControls(i, &pairs[0][0], count);
  }
  // Every 256 steps a checksum of the race state goes in too, taken before this step's physics.
  if ((race.StepCounter & 0xFF) == 0) WriteSPRCheck(Race::StateChecksum());
}

static void KeepControlCopies(Race& race) {
  for (int i = 0; i < race.SlotCount; ++i)
    if (const Car* car = CarInSlot(race, i))
      for (int v = 0; v < CarInputs::Count; ++v) race.Slots[i].ControlCopy[v] = car->Inputs.Values[v];
}

void GameStep(GameSession* session, int framePosition) {
  if (GameState == 1 || !session) return;
  Race* race = CurrentRace;
  // Runs before the halt test, so a halted session still steps its drivers, and before recording,
  // so inputs set here belong to this step.
  if (race && GameState != 3 && !PacketSendingSuspended) race->StepAIDrivers();
  if (session->ReplayHalted) return;
  if (CurrentWorld) CurrentWorld->Step();  // wind and start lights
  if (race) {
    // Both ways work with the counter before CountStep raises it, so a change is played at the
    // step number it was recorded under.
    if (RecordingSPR) RecordControlChanges(*race);
    else if (GameState == 3) PlaySPRStep(race->StepCounter);
  }
  // A session about to be torn down no longer moves, but the race's step number keeps going.
  if (!session->Running) {
    if (race) ++race->StepCounter;
    return;
  }
  UpdateParticles();
  if (CurrentPhysicsList) StepPhysics(CurrentPhysicsList, framePosition);
  Movara::StepMotion(session->ViewedCar);
  // Whatever the physics leaves in the inputs counts as known; only later changes are written next
  // step.
  if (race && RecordingSPR) KeepControlCopies(*race);
  if (session->FreeViewActive && !GamePaused) StepCameraFilters(0.01f);
  StepSessionCamera(session);
  CountStep(session);
  // CountStep has already run, so these tests see the new number: the order is refreshed every
  // 1.28 seconds and the host's check for stopped cars runs every 2.56.
  if (race && race->StepCounter % 128 == 0) race->UpdateOrder();
  if (race && race->ResultsPending && (race->StepCounter & 255) == 0 && OnlineMode == ONLINE_HOST)
    race->CheckStoppedAfterFinish();
}

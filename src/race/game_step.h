// The race session's fixed step and race start, as far as they exist yet:
// the effects that every step ages and every start clears, and the physics.
#pragma once

struct GameSession;

// Clears the smoke particles and the tyre marks (a race starts or restarts).
void StartRace();
// One 10 ms step: particles, then the physics of the current list; the race
// step counter advances after it.
void GameStep(GameSession* session, int FramePosition);

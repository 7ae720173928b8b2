// The fixed step of 10 ms of game time: everything that must agree between
// computers and between a race and its replay happens here.
#pragma once

struct GameSession;

// Frame position 0 when more steps of this frame follow, 1 for the last of
// several, 2 for the only step of the frame.
void GameStep(GameSession* session, int framePosition);
// Race step counter + 1, StepCount + 1, each running countdown - 1.
void CountStep(GameSession* session);

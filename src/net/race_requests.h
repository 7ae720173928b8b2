// This computer's race requests beside ending the race (net/online_session.h):
// restart and qualifying, and the join row's countdown after a race start.
#pragma once

// Asks for the race to start again (request 1), or spectates the start
// (request 7) when the start point is blocked in an online race.
void RequestRestart();
// Asks for qualifying (request 2); "Can't qualify - %s" when it cannot be.
void RequestQualify();
// During the first 12 s after a race start: the join word with the seconds
// left (a buffer of its own); else null.
const char* GetJoinCountdownText(const char* word);

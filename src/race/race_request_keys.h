// The race keys that change the player's gear shifting, ask for a vote or
// a value of the race, restart the sound or open the options.
#pragma once

struct GameSession;

// 1 when the key (virtual-key code) was one of them.
int RaceRequestKey(GameSession* session, int code);
// Whether this computer may vote: the host (or offline) or with players in the race.
int MayVote();

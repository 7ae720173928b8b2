// Race requests and the pending session action: votes of the connections and
// this computer's own decisions end, restart or turn a race to qualifying.
#pragma once
#include <cstdint>

struct GameSession;

enum { ActionNone = 0, ActionEnd = 1, ActionRestart = 2, ActionQualify = 3 };
extern int PendingAction;
extern int ActionCountdown;  // network steps until the pending action runs

// Once a network step.
void ProcessVotes(GameSession* session);
// A vote of a connection; connection 0 is this computer's own decision.
void ApplyVote(int connection, int action, const char* format);
// Handler of game packet 17.
void HandleRaceRequest(const uint8_t* packet, int length, int connection);
// Cancels the votes and the pending action (a race starts).
void CancelVotes();
// The host refuses a connection's request: every computer cancels the votes
// (request 8 in the block) and the connection gets the numbered text (43).
void SendKickText(int connection, int textNumber);
// "Race ENDS : 3" and the like while an action is pending (1), else 0.
int FormatActionCountdown(char* out, int size);

// The guests' votes to kick (1) or ban (2) a connection, run by the host: a
// vote counts once per connection and completes when half the computers
// (rounded up, the host counted) agree; it runs out after 12 seconds.
#pragma once
#include <cstdint>

enum { KICK_VOTE = 1, BAN_VOTE = 2, KickVoteMs = 12000 };
extern int KickVoteKind;    // 0 none
extern int KickVoteTarget;  // the target's UCID
extern int KickVoteTime;    // ms left (host)

// A guest's agreement with the running vote goes to the host; on the host it
// completes the vote at once. "No vote in progress" when none runs.
void SendVoteAgree();
// A guest starts or joins a vote (packet 21 {21, kind, target UCID}).
void SendVote(int kind, int targetUCID);
// Host: packet 21 from connection conn.
void HandleVote(const uint8_t* packet, int length, int conn);
// Guest: packet 37 from the host.
void HandleVoteState(const uint8_t* packet, int length);
// Host, once a frame: the running vote's time.
void StepKickVote(int frameMs);
void EndKickVote(int voterConn);  // completes it
void CancelKickVote();
// A removed connection's vote byte goes with its place.
void KickVoteConnRemoved(int removed, int last);

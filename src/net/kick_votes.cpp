/*
 * Counts votes on the host and mirrors their state on the guests. A guest's packet 21 reaches
 * HandleVote, which marks the voter in Voted and either sends packet 37 to the connected sockets
 * or, once enough agree, lets EndKickVote mark the target as leaving. Guests take kind and target
 * from packet 37 in HandleVoteState. The target is kept by UCID because places in the connection
 * table move.
 */
#include "net/kick_votes.h"

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "net/bans.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/ip_clients.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

int KickVoteKind = 0;
int KickVoteTarget = 0;
int KickVoteTime = 0;

namespace {

// Indexed by place in Connections, so KickVoteConnRemoved has to run whenever a place is refilled.
uint8_t Voted[MaxConnections];

void Name(int conn, char out[25]) {
  std::snprintf(out, 25, "%.24s", conn >= 0 && conn < ConnectionCount ? Connections[conn].Name : "");
}

int ConnOfUCID(int ucid) {
  const Connection* c = FindConnByUCID(ucid);
  return c ? (int)(c - Connections) : -1;
}

void SendToAll(const uint8_t* packet) {
  // Walks socket entries, not connections: i is the entry the packet goes to, and joiners, whose
  // ConnIndex is -1, are passed over.
  for (int i = 0; i < IPClientCount; ++i)
    if (IPClients[i].ConnIndex >= 0 && IPClients[i].ConnIndex < ConnectionCount) SendPacketToConn(i, packet, 8);
}

void ShowVote(int voter, int votes, int needed) {
  const int target = ConnOfUCID(KickVoteTarget);
  char who[25], whom[25];
  Name(voter, who);
  Name(target, whom);
  const char* press = OwnConnIndex != target ? " (press 1)" : "";
  AddMessageFormat("%s^8 voted to %s %s^8 [%d/%d]%s", who, KickVoteKind == BAN_VOTE ? "ban" : "kick", whom, votes, needed, press);
}

// Half rounded up: 4 connections need 2 votes, 5 need 3.
int Needed() { return (ConnectionCount + 1) / 2; }

int Admin(int conn) {
  if (conn < 0 || conn >= ConnectionCount) return 0;
  if (Connections[conn].Admin) return 1;
  for (int i = 0; i < IPClientCount; ++i)
    if (IPClients[i].ConnIndex == conn && IPClients[i].Admin) return 1;
  return 0;
}

}  // namespace

void CancelKickVote() {
  KickVoteKind = KickVoteTarget = KickVoteTime = 0;
  std::memset(Voted, 0, sizeof Voted);
}

void SendVote(int kind, int target) {
  const uint8_t vote[8] = {21, (uint8_t)kind, (uint8_t)target};
  SendPacketToHost(vote, 8);
}

void SendVoteAgree() {
  if (!KickVoteKind) {
    AddInfoMessage("No vote in progress");
    return;
  }
  if (IsHost) return EndKickVote(OwnConnIndex);
  SendVote(KickVoteKind, KickVoteTarget);
}

void EndKickVote(int voter) {
  // Both are read before CancelKickVote clears them. A target of 0 or -1, the host or someone
  // already gone, ends the vote without a kick.
  const int target = ConnOfUCID(KickVoteTarget);
  const int kind = KickVoteKind;
  CancelKickVote();
  if (target <= 0 || !IsHost) return;
  char whom[25], who[25];
  Name(target, whom);
  Name(voter, who);
  if (kind == BAN_VOTE) {
    int entry = -1;
    for (int i = 0; i < IPClientCount; ++i)
      if (IPClients[i].ConnIndex == target) entry = i;
    // The name is banned only with ConnToMaster set and a name known, otherwise the address; a
    // target without a socket entry is kicked without a ban.
    if (entry >= 0 && Config::ConnToMaster && IPClients[entry].UserName[0]) {
      AddUserBan(IPClients[entry].UserName, 0);
      AddInfoMessage("12 hour ban imposed on user name");
    } else if (entry >= 0) {
      AddIPBan(IPClients[entry].TcpPeer.Ip, 0);
      AddInfoMessage("12 hour ban imposed on IP address");
    }
  }
  // The target itself goes, not whoever shares its address.
  Connections[target].Leaving = 1;
  AddMessagePair("kick :", whom, &LightGrey);
  AddMessageFormat("%s^8 completed the vote", who);
  // Kind 0 tells guests the vote is over, and the last byte 1 that it was completed, not
  // cancelled.
  const uint8_t done[8] = {37, 0, Connections[target].UCID, 0, 0, Connections[voter >= 0 ? voter : 0].UCID, 1};
  SendToAll(done);
}

void HandleVote(const uint8_t* p, int length, int conn) {
  if (!IsHost || length < 3 || conn <= 0 || conn >= ConnectionCount) return;
  const int kind = p[1], target = ConnOfUCID(p[2]);
  // Against the host, an admin, nobody, or of no known kind: ignored.
  if ((kind != KICK_VOTE && kind != BAN_VOTE) || target <= 0 || Admin(target)) return;
  if (KickVoteKind && (kind != KickVoteKind || p[2] != KickVoteTarget)) return;
  // A repeated vote stops here, so it can't restart the countdown below.
  if (KickVoteKind && Voted[conn]) return;
  if (!KickVoteKind) std::memset(Voted, 0, sizeof Voted);
  KickVoteKind = kind;
  KickVoteTarget = p[2];
  Voted[conn] = 1;
  int votes = 0;
  for (int i = 1; i < ConnectionCount; ++i) votes += Voted[i];
  if (votes >= Needed()) return EndKickVote(conn);
  KickVoteTime = KickVoteMs;
  const uint8_t state[8] = {37, (uint8_t)kind, (uint8_t)KickVoteTarget, (uint8_t)votes, (uint8_t)Needed(), Connections[conn].UCID};
  SendToAll(state);
  ShowVote(conn, votes, Needed());
}

void HandleVoteState(const uint8_t* p, int length) {
  if (IsHost || length < 7) return;
  if (p[1] == 0) {
    if (p[6]) {
      char who[25];
      Name(ConnOfUCID(p[5]), who);
      AddMessageFormat("%s^8 completed the vote", who);
    } else if (KickVoteKind) {
      AddInfoMessage("Vote cancelled");
    }
    KickVoteKind = KickVoteTarget = 0;
    return;
  }
  if (p[1] != KICK_VOTE && p[1] != BAN_VOTE) return;
  KickVoteKind = p[1];
  KickVoteTarget = p[2];
  ShowVote(ConnOfUCID(p[5]), p[3], p[4]);
}

void StepKickVote(int frameMs) {
  if (!IsHost || !KickVoteKind) return;
  KickVoteTime -= frameMs;
  if (KickVoteTime > 0) return;
  // Built before CancelKickVote zeroes the target; its byte 6 stays 0, which a guest with a vote
  // running shows as a cancellation.
  const uint8_t cancelled[8] = {37, 0, (uint8_t)KickVoteTarget};
  SendToAll(cancelled);
  CancelKickVote();
  AddInfoMessage("Vote cancelled");
}

void KickVoteConnRemoved(int removed, int last) {
  if (removed < 0 || last < removed || last >= MaxConnections) return;
  // The last connection fills the gap: with removed 2 and last 5, mark 5 moves to 2. When both are
  // equal the mark is just cleared.
  Voted[removed] = Voted[last];
  Voted[last] = 0;
}

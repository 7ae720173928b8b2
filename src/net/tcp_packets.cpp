/*
 * Routes what arrives over the links between host and guests, and sends out blocks and packets.
 * Traffic between two guests passes through the host in a wrapper with a UCID: the destination's
 * on the way in, the sender's on the way out. HandleTCPPacket unwraps it, then blocks go to the
 * connection's ring, positions to the players and single packets to their handlers. A departure
 * runs in stages: an entry turns Fatal or a connection Leaving, WatchConnections announces it, and
 * a packet 63 is queued for the game blocks.
 */
#include "net/tcp_packets.h"

#include <cstring>

#include "frame/globals.h"
#include "net/car_positions.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/guest_join.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/kick_votes.h"
#include "net/lag_watch.h"
#include "net/net_clock.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/single_packets.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

void (*SinglePacketHook)(const uint8_t* packet, int length, int conn) = nullptr;

namespace {

void Log(const char* format, int value) {
  if (NetworkDebug) AddMessageInt(format, value, &LightGrey);
}
void Log2(const char* format, int a, int b) {
  if (NetworkDebug) AddMessageFormat(format, a, b);
}

// Refuses ConnectionCount itself, which is the index a guest under admission carries.
int ConnOk(int conn) { return conn >= 0 && conn < ConnectionCount; }

// The bye of a connection that left, sent back to whoever still sends to it.
void SendByeFor(int entry, int ucid, const char* log) {
  const uint8_t bye[4] = {25, (uint8_t)ucid, BYE_LEFT, 0};
  SendPacketToConn(entry, bye, 4);
  if (NetworkDebug) AddMessage(log, &LightGrey, -1);
}

// Sends with the entry active for the call; it keeps its state unless the
// send failed.
int SendActive(int index, int ucid, int n, const uint8_t* body) {
  IPClientInfo& e = IPClients[index];
  const int was = e.Active;
  e.Active = 1;
  const int r = ForwardToConn(index, ucid, n, body);
  if (!e.Fatal) e.Active = was;
  return r;
}

// A guest's block on its way to another guest, gathered with the frame's others.
void ForwardBlock(int index, int ucid, int n, const uint8_t* body) {
  // 253 is the most that fits: the length byte then holds 255 and the frame fills all 256 bytes.
  if (n < 1 || n > 253) return;
  uint8_t framed[256];
  framed[0] = (uint8_t)(n + 2);
  framed[1] = MSG_VIA_HOST;
  framed[2] = (uint8_t)ucid;
  std::memcpy(framed + 3, body, (size_t)n);
  BatchToConn(index, framed);
}

void HandleBlock(int index, int conn, int length, const uint8_t* body) {
  Connection& c = Connections[conn];
  // The body comes without its length byte, hence one less than the block header.
  if (c.Removed || length < BlockHeaderSize - 1) return;
  const uint16_t time = (uint16_t)(body[1] | body[2] << 8);
  // Only the low 16 bits travel, and the subtraction wraps with them: clock bits of 5 against a
  // time of 65530 give 11.
  c.TheirLag = (uint16_t)(int16_t)(int16_t)((uint16_t)NetTime - time);
  if (IsHost) {
    const int count = IPClientCount;
    // The table may have shrunk since the count was set, and a larger count would reach entries no
    // longer in use.
    if (c.NumToForward > count) {
      Log("Corrected %d's NumToFoward", conn);
      c.NumToForward = (uint8_t)count;
    }
    for (int j = 0; j < c.NumToForward; ++j) {
      if (j == index) continue;
      const IPClientInfo& e = IPClients[j];
      if (!ConnOk(e.ConnIndex) || e.ConnIndex == conn) continue;  // a guest under admission gets blocks from its first step
      if (ConnOk(e.ConnIndex) && Connections[e.ConnIndex].Leaving) {
        SendByeFor(index, Connections[e.ConnIndex].UCID, "Sent client leave packet again [2]");
        continue;
      }
      if (e.Fatal) {
        if (NetworkDebug) AddMessage("Won't forward to guest with fatal error [2]", &LightGrey, -1);
        continue;
      }
      ForwardBlock(j, c.UCID, length, body);
    }
  }
  c.OurLag = (uint16_t)(body[3] | body[4] << 8);
  // Only the host's blocks steer a guest's clock, from the lag seen at each end.
  if (!IsHost && conn == 0) CorrectClock(GuestClock, (int16_t)c.TheirLag, (int16_t)c.OurLag, GameTime);
  // ReceiveGameBlock is handed the block with its length byte in front again.
  uint8_t block[256];
  block[0] = (uint8_t)length;
  std::memcpy(block + 1, body, (size_t)length);
  ReceiveGameBlock(conn, block, length + 1);
}

// A message whose sender is known (kinds 0, 1 and 3).
void HandleFromConn(int index, int conn, int length, const uint8_t* body) {
  // The top bit is masked off, so a kind matches with or without it.
  switch (body[0] & 0x7F) {
    case MSG_BLOCK: HandleBlock(index, conn, length, body); break;
    case MSG_SINGLE:
      if (length > 1) HandleGuestPacket(body + 1, length - 1, conn);
      break;
    case MSG_POSITIONS:
      // The host's relay is trusted; a guest's own positions passed on by the
      // host move only that guest's players.
      if (!IsHost) ApplyTcpPositions(body + 1, length - 1, conn == 0 ? -1 : conn);
      break;
    default: break;
  }
}

void ForwardViaHost(int index, int conn, int length, const uint8_t* body) {
  // The body holds the wrapper kind, the UCID it is meant for, then the inner message.
  const int ucid = body[1];
  int target = -1;
  if (Connection* t = FindConnByUCID(ucid)) {
    target = FindIPClientInfo((int)(t - Connections));
    Log2("Forwarding from %d to %d", conn, (int)(t - Connections));
    if (target >= 0 && t->Leaving) {
      SendByeFor(index, ucid, "Sent client leave packet again [1]");
      return;
    }
  } else if (JoinState > JS_ACCEPTED && IPClientCount > 0) {
    // During an admission an unknown UCID is taken to be the newcomer's, whose entry is the last
    // in the table.
    target = IPClientCount - 1;
    Log("Forwarding from %d to new guest", conn);
  } else {
    Log("No guest with UCID %d", ucid);
    return;
  }
  if (target < 0 || target == index) return;
  if (IPClients[target].Fatal) {
    if (NetworkDebug) AddMessage("Won't forward to guest with fatal error [1]", &LightGrey, -1);
    return;
  }
  // Only a single packet goes through: a block or positions would enter one
  // guest's ring and split the game.
  if ((body[2] & 0x7F) != MSG_SINGLE) {
    if (NetworkDebug) AddMessage("Only single packets pass through the host", &LightGrey, -1);
    return;
  }
  // From here this guest's blocks may go to the whole table, though HandleBlock still passes over
  // an entry without a joined connection.
  Connections[conn].NumToForward = (uint8_t)IPClientCount;
  // The destination's UCID is replaced by the sender's, so the receiver learns who sent the
  // packet.
  SendActive(target, Connections[conn].UCID, length - 2, body + 2);
}

}  // namespace

void HandleTCPPacket(int index, int length, const uint8_t* body) {
  if (index < 0 || index >= IPClientCount || length < 1) return;
  const int conn = IPClients[index].ConnIndex;
  // A guest still joining hears only join-phase bodies from the host.
  if (conn < 0 || conn == ConnectionCount || (!IsHost && Join.State > 0 && Join.State < 25)) {
    if (JoinMessageHandler) JoinMessageHandler(index, length, body);
    return;
  }
  if (conn > ConnectionCount) {
    AddAlertMessage("Player number out of bounds");
    return;
  }
  if ((body[0] & 0x7F) != MSG_VIA_HOST) return HandleFromConn(index, conn, length, body);
  // A wrapper needs its kind, a UCID and at least one inner byte.
  if (length < 3) return;
  if (IsHost) return ForwardViaHost(index, conn, length, body);
  // On a guest the UCID names the sender, and the inner message is handled as coming from that
  // connection.
  Connection* from = FindConnByUCID(body[1]);
  if (!from) {
    if (NetworkDebug) AddMessage("Packet for unknown connection", &LightGrey, -1);
    return;
  }
  if (NetStepClock == 0) Log("Got forwarded packet from %d", body[1]);
  HandleFromConn(index, (int)(from - Connections), length - 2, body + 2);
}

int ForwardToConn(int index, int ucid, int n, const uint8_t* body) {
  if (n < 1 || n > 253) return 0;
  uint8_t framed[256];
  framed[0] = (uint8_t)(n + 2);
  framed[1] = MSG_VIA_HOST;
  framed[2] = (uint8_t)ucid;
  std::memcpy(framed + 3, body, (size_t)n);
  return SendToConnQueued(index, framed, (body[0] & 0x7F) == MSG_POSITIONS);
}

int SendPacketViaHost(int ucid, const uint8_t* framed) {
  const int n = framed[0];
  // One stricter than ForwardToConn: at most 252 bytes of content, which make a frame of 255.
  if (n + 1 >= 254) {
    AddAlertMessage("SendPacketViaHost - MAXIMUM SIZE EXCEEDED");
    return 0;
  }
  uint8_t out[256];
  out[0] = (uint8_t)(n + 2);
  out[1] = MSG_VIA_HOST;
  out[2] = (uint8_t)ucid;
  std::memcpy(out + 3, framed + 1, (size_t)n);
  // On a guest, entry 0 is the link to the host.
  return SendToConnQueued(0, out, 0);
}

void HandleGuestPacket(const uint8_t* packet, int length, int conn) {
  if (length < 1) return;
  const int type = packet[0];
  // A size of 0 stands for an unknown type. A packet longer than its type's size still passes.
  const int size = GamePacketSize(type);
  if (!size || length < size) return;  // short or unknown: dropped
  // On a guest, byes, time, votes and texts come from the host alone (another
  // guest's packets reach it through the host too).
  if (!IsHost && conn != 0 && (type == 25 || type == 34 || type == 37 || type == 43 || type == 59 || type == 68)) return;
  switch (type) {
    case 1: return HandleChat(packet, length, conn);
    case 3:
      if (IsHost) HandleOnlineJoinRequest(packet, length, conn);
      return;
    case 21:
      if (IsHost) HandleVote(packet, length, conn);
      return;
    case 23:
      if (IsHost && ConnOk(conn)) Connections[conn].TrackLoaded = 1;
      return;
    case 37: return HandleVoteState(packet, length);
    case 68: return HandleWarning(packet, length, conn);
    case 25:
      if (IsHost) {
        // The host only marks the guest here; WatchConnections later frees the entry and tells the
        // others.
        if (ConnOk(conn) && conn != 0) Connections[conn].Leaving = 1;
      } else if (Connection* c = FindConnByUCID(packet[1])) {
        char name[25];
        std::memcpy(name, c->Name, 24);
        name[24] = 0;
        if (packet[2] == BYE_TIMED_OUT) AddMessageFormat("%s^8 timed out", name);
        else if (packet[2] == BYE_LOST) AddMessageFormat("Lost connection to %s", name);
        else if (NetworkDebug) AddMessageFormat("Bye : %s", name);
        // From now on HandleBlock drops this connection's blocks.
        c->Removed = 1;
      } else if (NetworkDebug) {
        AddMessage("Can't say bye - Unknown!", &LightGrey, -1);
      }
      return;
    case 34:
      if (!IsHost && conn == 0) HandleTimeSync(packet, length);
      return;
    case 43:
      if (!IsHost && conn == 0) {
        // Kept for CheckHostConnection, which chooses its message by this reason once the link is
        // gone.
        HostTextReason = packet[1];
        HandleHostText(packet, length);
      }
      return;
    case 44:
      if (IsHost) {
        const int entry = FindIPClientInfo(conn);
        if (entry >= 0) {
          IPClients[entry].TcpPositions = 1;
          if (NetworkDebug) AddMessagePair("Using TCP packets to", IPClients[entry].AddressText, &LightGrey);
        }
      }
      return;
    default: break;
  }
  // The types with a case above return before this, so the hook sees only the others.
  if (SinglePacketHook) SinglePacketHook(packet, length, conn);
}

void SendBlockToTable(uint8_t* block, int length) {
  if (OnlineMode == ONLINE_NONE || IPClientCount <= 0 || ExitRequest) return;
  if (!IsHost) {
    // A guest reports no lag to the host, so both lag bytes go out as 0.
    block[4] = block[5] = 0;
    SendToConnQueued(0, block, 0);
    return;
  }
  RunSyncCheck(block, length);
  for (int i = 0; i < IPClientCount; ++i) {
    IPClientInfo& e = IPClients[i];
    if (!e.Active || !ConnOk(e.ConnIndex)) continue;
    if (Connections[e.ConnIndex].Leaving) {
      if (NetworkDebug) AddMessage("Won't send to leaving guest", &LightGrey, -1);
      continue;
    }
    if (e.Fatal) {
      if (NetworkDebug) AddMessage("Won't send to guest with fatal error", &LightGrey, -1);
      continue;
    }
    // Each guest must get its own lag, which its HandleBlock reads as OurLag, so these two bytes
    // are rewritten for every entry before the block is batched.
    const uint16_t lag = Connections[e.ConnIndex].TheirLag;
    block[4] = (uint8_t)lag;
    block[5] = (uint8_t)(lag >> 8);
    BatchToConn(i, block);
  }
  FlushConnBatches();
  // The caller gets its block back without the last guest's lag in it.
  block[4] = block[5] = 0;
}

void RemoveConnEntry(int removed, int moved) {
  int gone = -1;
  // Say connection 1 of 0 to 3 is removed and 3 takes its place: the entry for 1 goes, the one for
  // 3 becomes 1, and a guest under admission moves from 4 to 3.
  for (int i = 0; i < IPClientCount; ++i) {
    if (IPClients[i].ConnIndex == removed && gone < 0) gone = i;
    else if (IPClients[i].ConnIndex == moved) IPClients[i].ConnIndex = removed;
    else if (IPClients[i].ConnIndex > moved) --IPClients[i].ConnIndex;  // the guest under admission stays next
  }
  // Done after the loop, so the table does not shift while it is being walked.
  if (gone >= 0) RemoveIPClientInfo(gone);
  for (int i = 0; i < ConnectionCount; ++i) Connections[i].NumToForward = (uint8_t)CountJoinedConns();
}

void RemoveAllConns() {
  QuietRemoval = 1;
  // Counting down matters because the last connection fills a gap: whatever moves into a freed
  // place has already been visited.
  for (int i = ConnectionCount - 1; i >= 0; --i)
    if (i != OwnConnIndex) RemoveConn(i);
  QuietRemoval = 0;
}

void WatchConnections() {
  if (!IsHost || !ConnOk(OwnConnIndex)) return;
  // Starts at the current time, so the first call steps the vote by 0.
  static uint32_t lastWatch = GameTime;
  StepKickVote((int)(GameTime - lastWatch));
  lastWatch = GameTime;
  // The guest under admission failed.
  const int newest = IPClientCount - 1;
  if (newest >= 0 && IPClients[newest].ConnIndex == ConnectionCount && IPClients[newest].Fatal) {
    if (JoinState == JS_NONE) {
      if (NetworkDebug) AddMessage("UNEXPECTED : Joiner Fatal Error while JS_NONE", &LightGrey, -1);
      RemoveIPClientInfo(newest);
    } else if (JoinState == JS_PROTECTED) {
      if (NetworkDebug) AddMessage("Joiner Fatal Error while JS_PROTECTED", &LightGrey, -1);
      JoinState = JS_ERROR;  // its new user still enters at the step, then leaves
    } else if (JoinState != JS_ERROR) {
      if (NetworkDebug) AddMessage("Joiner Fatal Error", &LightGrey, -1);
      KillJoiner();
    }
  }
  const uint32_t own = Connections[OwnConnIndex].BlocksReceived;
  for (int i = 0; i < IPClientCount; ++i) {
    IPClientInfo& e = IPClients[i];
    const int conn = e.ConnIndex;
    if (!ConnOk(conn) || conn == OwnConnIndex) continue;
    Connection& c = Connections[conn];
    // With own at 5000, a guest at 3400 blocks stays and one at 3399 is timed out. The signed
    // difference also holds when the counters wrap.
    if (!e.Fatal && (int32_t)(c.BlocksReceived + 1600 - own) < 0) {
      // Stored one higher so that 0 can mean no reason given, which is read below as BYE_LOST.
      e.FatalReason = BYE_TIMED_OUT + 1;
      FreeIPClientInfo(e);
    } else if (!e.Fatal && c.Leaving && JoinState <= JS_ACCEPTED) {
      e.FatalReason = BYE_LEFT + 1;
      FreeIPClientInfo(e);
    }
    // Removed is set below, so a loss is announced once although this loop runs again on later
    // calls.
    if (!e.Fatal || c.Removed) continue;
    const int reason = e.FatalReason ? e.FatalReason - 1 : BYE_LOST;
    char name[25];
    std::memcpy(name, c.Name, 24);
    name[24] = 0;
    if (reason == BYE_TIMED_OUT) AddMessageFormat("%s^8 timed out", name);
    else if (reason == BYE_LOST) AddMessageFormat("Lost connection to %s", name);
    const uint8_t bye[4] = {25, c.UCID, (uint8_t)reason, 0};
    for (int j = 0; j < IPClientCount; ++j)
      if (j != i) SendPacketToConn(j, bye, 4);
    c.Removed = c.Leaving = 1;
    // The bye above goes out at once as a single packet. This one travels in the game blocks, so
    // that every computer meets it at the same step.
    const uint8_t leaving[4] = {63, c.UCID, 0, 0};
    QueueGamePacket(leaving, 4);
  }
}

int CheckHostConnection() {
  if (IsHost || IPClientCount <= 0 || ConnectionCount <= 0 || OwnConnIndex == 0) return 0;
  IPClientInfo& host = IPClients[0];
  const uint32_t own = Connections[OwnConnIndex].BlocksReceived;
  // More patient than the host, which gives up on a guest at 1600: against own at 5000, a host
  // count of 2999 frees the link.
  if (!host.Fatal && (int32_t)(Connections[0].BlocksReceived + 2000 - own) < 0) FreeIPClientInfo(host);
  if (!host.Fatal) return 0;
  // Reason 1 adds no message here, and a reason other than 1, 2 or 3 reads as a lost connection.
  if (HostTextReason == 3) AddErrorMessage("Lost synchronisation with host");
  else if (HostTextReason == 2) AddErrorMessage("Initial synchronisation failed");
  else if (HostTextReason != 1) AddErrorMessage("Lost connection to host");
  return 1;
}

void SendBye(int reason) {
  // UCID 0 is sent while there is no own connection. The host goes by the connection the bye
  // arrives on and reads neither the UCID nor the reason.
  const uint8_t bye[4] = {25, ConnOk(OwnConnIndex) ? Connections[OwnConnIndex].UCID : (uint8_t)0, (uint8_t)reason, 0};
  if (!IsHost) SendPacketToConn(0, bye, 4);
}

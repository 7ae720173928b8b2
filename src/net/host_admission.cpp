/*
 * Takes new guests from an accepted TCP socket to a row in the connection table. AcceptJoiner puts
 * the socket in Joiners; PollJoiners reads it and passes reassembled messages to
 * HandleJoinerPacket, which sorts them by length. A guest goes through track request, ready, UDP
 * hello and car-data reply, and the last step copies its entry to the end of IPClients.
 * SendGuestList, the start-state pieces and the new-user packet then follow. JoinState is the
 * shared gate that lets one guest at a time past the ready step; AdmissionMark tells which joiner
 * holds it.
 */
#include "net/host_admission.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/crc.h"
#include "frame/globals.h"
#include "net/bans.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/lag_watch.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/start_state.h"
#include "net/tcp_packets.h"
#include "physics/car_data_blocks.h"
#include "platform/files.h"
#include "platform/secure_random.h"
#include "remote/tessel.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/track_table.h"
#include "world/world.h"

// Handshake demands that the first two bytes match; the last two of a guest's header are merely
// recorded in its Version.
const uint8_t VersionHeader[4] = {2, 5, 'V', 2};
char WelcomeText[200];
IPClientInfo Joiners[MaxJoiners];
int JoinerCount = 0;
MasterJoiner MasterJoiners[MaxMasterJoiners];

namespace {

// The sums of the built-in car data of cars 0..2 (challenge 0) as this
// program ships it (content/cars; a change there changes them, and the car
// data test names the new ones).
const uint32_t CarDataSums[3] = {0xF5181026u, 0xE9128EA5u, 0xD7EFEAA3u};

// Set by CarDataReply and put back to -1 by PollJoiners after each read, so that one joiner's
// leftover messages can't reach another's table entry.
int MovedToTable = -1;  // the table entry a joiner just became

// The stage chooses how long PollJoiners lets an entry stay silent: 6000 on the GameTime clock for
// connecting and waiting, 12000 for loading, 2000 for rejected.
enum { StageConnecting = 0, StageWaiting = 1, StageRejected = 2, StageLoading = 3 };

void Log(const char* text) {
  if (NetworkDebug) AddMessage(text, &LightGrey, -1);
}

uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
// Low byte first whatever the machine's own order: 0x11223344 goes out as 44 33 22 11, which Get32
// turns back.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> 8 * i);
}

int MasterInUse() { return Config::ConnToMaster != 0; }

// Frees the entry but leaves its place in Joiners, so indices stay valid during a poll;
// DropClosedJoiners closes the gap later. Callers return at once and don't touch the entry again.
void CloseJoiner(IPClientInfo& e) { FreeIPClientInfo(e); }

// Sends a join-phase body; a failure logs the text and closes the joiner.
int SendOrClose(IPClientInfo& e, const void* body, int n, const char* failure) {
  e.Active = 1;
  if (SendFramed(e, body, n)) return 1;
  Log(failure);
  CloseJoiner(e);
  return 0;
}

// Without a world it yields an empty name and configuration 1. The name is zeroed in full first
// because callers send all 32 bytes, not just the text.
void TrackRecord(uint8_t* config, uint8_t* reversed, uint8_t* scheme, char name[32]) {
  std::memset(name, 0, 32);
  *config = 1, *reversed = 0, *scheme = 0;
  if (const World* w = CurrentWorld) {
    std::snprintf(name, 32, "%.31s", w->TrackName);
    *config = (uint8_t)w->ConfigIndex, *reversed = (uint8_t)w->Reversed, *scheme = (uint8_t)w->LightSchemeIndex;
  }
}

// Admission waits for departures to finish, since the newcomer's ConnIndex is taken from
// ConnectionCount and a removal in between would shift it.
int AnyLeavingOrFatal() {
  for (int i = 0; i < ConnectionCount; ++i)
    if (Connections[i].Leaving) return 1;
  for (int i = 0; i < IPClientCount; ++i)
    if (IPClients[i].Fatal) return 1;
  return 0;
}

// Challenges: the password's from the system's random source (an overheard
// answer must not be replayable), bit 0 telling whether a game password exists.
uint32_t PasswordChallenge() {
  // Clearing bit 0 first leaves it free as the flag: a random 0x9A3F goes out as 0x9A3F with a
  // game password and as 0x9A3E without one. The stored challenge includes the flag, so the answer
  // is computed over the same value.
  const uint32_t c = SecureRandom32() & ~1u;
  return Config::GamePass[0] ? c | 1u : c;
}

void SendTrack(IPClientInfo& e) {
  uint8_t body[244] = {};
  uint8_t config, reversed, scheme;
  char name[32];
  TrackRecord(&config, &reversed, &scheme, name);
  body[1] = config, body[2] = reversed, body[3] = scheme;
  Put32(body + 4, 0);
  Put32(body + 8, (uint32_t)Config::MPFlags);
  std::memcpy(body + 12, name, 32);
  int n = 44;
  // Welcome goes 0, 1, 2: Handshake grants it, and this sends the text once. The longer body is 44
  // + 200 = 244 bytes, so byte 243 is the text's last and must be its terminator.
  if (e.Welcome == 1) {
    std::memcpy(body + 44, WelcomeText, 200);
    body[243] = 0;
    n = 244;
    e.Welcome = 2;
  }
  // Step 2 records that the password stage is passed; SendOk insists on it. The fields are set
  // before sending because a failed send closes the entry.
  e.PasswordStep = 2;
  e.JoinStage = StageLoading;
  e.Time = GameTime;
  SendOrClose(e, body, n, "Send track failed");
}

// PasswordStep is 0 at first, 1 once a challenge is out and 2 once the track was sent. A first
// request carries answer 0 and gets the challenge; another 0 after that closes the joiner. At step
// 2 a repeated request gets the track again with no new password check.
void TrackStep(IPClientInfo& e, uint32_t answer) {
  if (CheckCanAdd(e)) return;
  if (e.PasswordStep != 2 && (Config::GamePass[0] || Config::GameAdmin[0])) {
    if (answer == 0) {
      if (e.PasswordStep == 1) return CloseJoiner(e);
      e.Challenge = PasswordChallenge();
      uint8_t request[4];
      Put32(request, e.Challenge);
      e.PasswordStep = 1;
      e.JoinStage = StageWaiting;
      e.Time = GameTime;
      SendOrClose(e, request, 4, "Send request failed");
      return;
    }
    if (e.PasswordStep != 1) return CloseJoiner(e);  // an answer to no challenge
    // The admin password is tried first and also opens a game that has a game password. If just an
    // admin password is set, a wrong answer still gets in, but without Admin.
    if (Config::GameAdmin[0] && answer == CrcAddString(e.Challenge, Config::GameAdmin)) e.Admin = 1;
    if (!e.Admin && Config::GamePass[0] && answer != CrcAddString(e.Challenge, Config::GamePass)) return RejectJoiner(e, "Wrong password");
  }
  SendTrack(e);
}

// Admission is checked again here because loading the track takes time, and another guest may have
// been accepted or the host filled up meanwhile. Success sets JS_ACCEPTED, which makes CheckCanAdd
// refuse other joiners until this one is listed or dropped.
void SendOk(IPClientInfo& e) {
  if (CheckCanAdd(e)) return;
  if (e.PasswordStep != 2) return CloseJoiner(e);
  const uint8_t ok[2] = {(uint8_t)Config::ConnToMaster, 0};
  e.JoinStage = StageWaiting;
  e.Time = GameTime;
  e.AdmissionMark = 1;
  e.Active = 1;
  if (!SendFramed(e, ok, 2)) {
    Log("Send OK failed");
    return CloseJoiner(e);
  }
  Log("Sent OK to new guest");
  JoinState = JS_ACCEPTED;
}

// Reads up to byte 19 of the handshake, so the caller must have turned away the 12-byte form. A
// zero ticket is refused before the search, as it would match a record that is still zeroed.
int MatchesMasterJoiner(IPClientInfo& e, const uint8_t* h) {
  const int32_t ticket = (int32_t)Get32(h + 12);
  if (!ticket) return 0;
  for (const MasterJoiner& m : MasterJoiners)
    if (m.Ticket == ticket && m.Check1 == Get16(h + 16) && m.Check2 == Get16(h + 18)) {
      e.MasterTicket = ticket;
      std::memcpy(e.UserName, m.UserName, 24);
      e.UserName[23] = 0;
      return 1;
    }
  return 0;
}

// The checks run from the general to the particular: version, game code, protocol, user name, then
// the kind of request. A version mismatch is answered with a text, a wrong game code just with a
// closed socket.
void Handshake(IPClientInfo& e, int n, const uint8_t* h) {
  Log("Got handshake");
  if (h[0] != VersionHeader[0] || h[1] != VersionHeader[1]) return RejectJoiner(e, "Host is a different version");
  e.Version = (uint16_t)(h[2] | h[3] << 8);
  if (Get16(h + 6) != VersionCode) {
    Log("Guest rejected - wrong game code");
    return CloseJoiner(e);
  }
  if (h[4] != ProtocolByte) return RejectJoiner(e, "Host is a different version");
  if (n == HandshakeUser) {
    // The 24 name bytes must contain a terminator before they are read as a string in the ban
    // check or copied to UserName further down.
    if (std::memchr(h + 12, 0, 24) == nullptr) {
      Log("Guest rejected - unknown protocol");
      return CloseJoiner(e);
    }
    if (IsUserBanned(reinterpret_cast<const char*>(h + 12))) return RejectJoiner(e, "Host refused connection");
  }
  // The bytes are compared in order, so 2 5 V 2 qualifies because V sorts after T. Testing for
  // Welcome 0 keeps a repeated handshake from earning the text twice.
  if (e.Welcome == 0 && std::memcmp(h, "\x02\x05T\x04", 4) > 0 && WelcomeText[0]) e.Welcome = 1;
  int kind = h[5];
  if (kind == JOIN_WITH_USER) {
    // Joining with a self-declared user name is for local networks. Once past these two checks it
    // is handled like a plain track request.
    if (!IsPrivateAddress(e.AddressText)) return CloseJoiner(e);
    if (MasterInUse()) return RejectJoiner(e, "Host has lost master connection");  // no master link in this build
    kind = JOIN_REQUEST;
  }
  switch (kind) {
    case JOIN_NAME_QUERY: {
      uint8_t reply[36] = {};
      const int dedicated = DedicatedMode != 0;
      // The first connection is taken off and the host added back unless dedicated. With 3
      // connections that gives 3 + 1 - 1 = 3 on a playing host and 3 + 0 - 1 = 2 on a dedicated
      // one; with none, 1 and 0.
      reply[0] = (uint8_t)(ConnectionCount + (dedicated ? 0 : 1) - (ConnectionCount > 0 ? 1 : 0));
      reply[1] = (uint8_t)(Config::MaxConns - (dedicated ? 1 : 0));
      // Bits 2 and 3 of the configured flags are masked out; bit 3 then tells the asker whether a
      // password is needed.
      const int flags = (Config::MPFlags & 0xFFF3) | (Config::GamePass[0] ? 8 : 0);
      reply[2] = (uint8_t)flags, reply[3] = (uint8_t)(flags >> 8);
      std::snprintf(reinterpret_cast<char*>(reply + 4), 32, "%.31s", Config::GameName);
      e.JoinStage = StageWaiting, e.Time = GameTime;
      SendOrClose(e, reply, 36, "Send name failed");
      return;
    }
    case JOIN_PING: {
      uint8_t reply[12] = {};
      LoadedTrackShortName(reinterpret_cast<char*>(reply));
      reply[4] = 'V', reply[5] = 2;
      Put32(reply + 8, (uint32_t)Config::MPRules);
      e.JoinStage = StageWaiting, e.Time = GameTime;
      SendOrClose(e, reply, 12, "Send ping failed");
      return;
    }
    // Restarting the clock keeps a guest that is slow to load from reaching the loading limit in
    // PollJoiners.
    case JOIN_ALIVE:
      Log("Connecting guest still alive");
      e.Time = GameTime;
      return;
    case JOIN_READY:
    case JOIN_REQUEST:
      if (n == HandshakeShort) return RejectJoiner(e, "Host is a different version");
      // A match stores the ticket in the entry, so the later ready handshake passes on
      // MasterTicket without another search.
      if (MasterInUse() && !e.MasterTicket && !MatchesMasterJoiner(e, h)) return RejectJoiner(e, "Unauthorised connection");
      if (!MasterInUse() && n == HandshakeUser) std::memcpy(e.UserName, h + 12, 24);
      if (kind == JOIN_READY) return SendOk(e);
      return TrackStep(e, Get32(h + 8));
    default:
      Log("Guest rejected - unknown protocol");
      return CloseJoiner(e);
  }
}

// The car-data reply: the joiner moves into the connection table.
void CarDataReply(int q, const uint8_t* body) {
  IPClientInfo& e = Joiners[q];
  // Mark 2 means the challenge has gone out, so a reply before the UDP hello was answered is
  // refused.
  if (e.AdmissionMark != 2) {
    Log("Unexpected reply");
    return CloseJoiner(e);
  }
  uint32_t sums[4];
  ComputeCarDataCRCs(e.Challenge, sums);
  for (int i = 0; i < 3; ++i)
    if (Get32(body + 4 * i) != sums[i]) return RejectJoiner(e, "Cars don't match host cars");
  if (AnyLeavingOrFatal()) return RejectJoiner(e, "A player is disconnecting");
  // The lock covers both the test for room and the append, so the count can't change between them.
  // It is held until the function returns.
  std::lock_guard<std::mutex> hold(IPClientLock);
  if (IPClientCount >= MaxIPClients) return RejectJoiner(e, "Host is full");
  e.AdmissionMark = 0;
  static const uint8_t Reply[4] = {'K', 'V', 'O', 0};
  if (UdpSocket >= 0 && e.UdpPeer.Port) SocketSendTo(UdpSocket, Reply, 4, e.UdpPeer);
  e.JoinStage = StageWaiting;
  e.Time = GameTime;
  // This is the index HandleNewUser will give the guest. Until then ConnIndex equals
  // ConnectionCount, which is how KillJoiner recognises an entry that is not yet a connection.
  e.ConnIndex = ConnectionCount;
  e.Active = 1;
  IPClients[IPClientCount] = e;  // the buffer and socket move with it
  InitIPClientInfo(Joiners[q]);
  delete Joiners[q].Buffer;
  Joiners[q].Buffer = nullptr;
  // Fatal gets the old entry dropped after the poll and tells OnJoinerMessage to send the rest of
  // this read to the table entry.
  Joiners[q].Fatal = 1;
  IPClientCount = IPClientCount + 1;
  MovedToTable = IPClientCount - 1;
  JoinState = JS_LISTED;
  // The newcomer is left out of the count: with three clients now in the table, NumToForward
  // becomes 2.
  for (int i = 0; i < ConnectionCount; ++i) Connections[i].NumToForward = (uint8_t)(IPClientCount - 1);
  const uint8_t connecting[8] = {32};
  QueueGamePacket(connecting, 8);
  Log("Informed guests of new guest");
}

// The entry whose stream PollJoiners is reassembling; outside that call it is -1 and
// OnJoinerMessage ignores what it gets.
int HandledQueueIndex = -1;

void OnJoinerMessage(int, int length, const uint8_t* body) {
  const int q = HandledQueueIndex;
  if (q < 0) return;
  if (!Joiners[q].Fatal) return HandleJoinerPacket(q, length, body);
  // What followed the car-data reply in the same read is the newcomer's.
  if (MovedToTable >= 0 && MovedToTable < IPClientCount) HandleTCPPacket(MovedToTable, length, body);
}

// Must run after the poll loop, which pairs Joiners[i] with list[i]. Survivors move down in order.
// An entry closed earlier is freed a second time here, so FreeIPClientInfo has to accept that.
void DropClosedJoiners() {
  int n = 0;
  for (int i = 0; i < JoinerCount; ++i) {
    if (Joiners[i].Fatal || Joiners[i].Socket < 0) {
      // If the guest holding the accepted slot goes, the slot is given back; otherwise CheckCanAdd
      // would keep answering that a player is already connecting.
      if (Joiners[i].AdmissionMark && JoinState == JS_ACCEPTED) JoinState = JS_NONE;
      FreeIPClientInfo(Joiners[i]);
      continue;
    }
    if (n != i) Joiners[n] = Joiners[i];
    ++n;
  }
  JoinerCount = n;
}

}  // namespace

// One byte is kept back for the terminator, so at most 199 are read. A file that can't be opened
// leaves the text empty, and then Handshake offers no welcome.
void LoadWelcomeText(const char* path) {
  memset(WelcomeText, 0, sizeof WelcomeText);
  FILE* f = OpenFile(path, "r");
  if (!f) return;
  size_t n = fread(WelcomeText, 1, sizeof WelcomeText - 1, f);
  WelcomeText[n] = 0;
  fclose(f);
}

int IsPrivateAddress(const char* text) {
  if (!text) return 0;
  unsigned a, b, c, d;
  char tail;
  if (std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 || c > 255 || d > 255) return 0;
  if (a == 10) return 1;
  if (a == 172 && b >= 16 && b < 32) return 1;
  if (a == 192 && b == 168) return 1;
  return a == 127 && b == 0 && c == 0 && d == 1;
}

// The first four bytes of a copy are replaced by the challenge before summing, so a guest needs
// the data itself to answer a new challenge. At most 65536 bytes of a block count, and the fourth
// sum is a constant 0 that CarDataReply doesn't compare.
void ComputeCarDataCRCs(uint32_t challenge, uint32_t out[4]) {
  if (!CrcTable[1]) BuildCrcTable();
  uint8_t block[65536];
  for (int i = 0; i < 3; ++i) {
    const CarDataBlock& b = CarDataBlocks[i];
    const int n = b.Length < (int)sizeof block ? b.Length : (int)sizeof block;
    std::memcpy(block, b.Data, (size_t)n);
    if (n >= 4) Put32(block, challenge);
    out[i] = Crc32Block(block, n);
  }
  out[3] = 0;
}

// Uses challenge 0, so the first four bytes of each block are summed as zeros and a change limited
// to them goes unnoticed; CarDataSums must be made the same way.
int IsCarDataModified() {
  uint32_t sums[4];
  ComputeCarDataCRCs(0, sums);
  for (int i = 0; i < 3; ++i)
    if (sums[i] != CarDataSums[i]) return 1;
  return 0;
}

// Fills a fixed four-byte field: a shorter name is padded with zeros, a four-letter one has no
// terminator, so don't print it as a string.
void LoadedTrackShortName(char out[4]) {
  std::memset(out, 0, 4);
  const World* w = CurrentWorld;
  if (!w || !w->TrackName[0]) return;
  char text[16];
  GetTrackShortName(text, sizeof text, w->TrackName, w->ConfigIndex, w->Reversed);
  std::memcpy(out, text, strnlen(text, 4));
}

int HostTrackBusy() { return CurrentWorld && CurrentWorld->IsLoading(); }

// The socket stays open after the text so that it can arrive; PollJoiners closes it after 2000 on
// the GameTime clock, and HandleJoinerPacket ignores further messages. AdmissionMark is kept, so a
// rejected guest that was accepted holds the slot until it is dropped.
void RejectJoiner(IPClientInfo& e, const char* text) {
  uint8_t body[32] = {};
  std::snprintf(reinterpret_cast<char*>(body), 32, "%.31s", text);
  e.JoinStage = StageRejected;
  e.Time = GameTime;
  e.Active = 1;
  if (!SendFramed(e, body, 32)) {
    Log("Send rejection packet failed");
    CloseJoiner(e);
  }
}

// Returns 1 when the joiner has already been rejected, and the caller must then simply return. One
// place of MaxConns is set aside: with 8, the seventh client fills the host. A guest that itself
// holds JS_ACCEPTED passes, so it may repeat its ready handshake.
int CheckCanAdd(IPClientInfo& e) {
  const char* reason = nullptr;
  const int limit = Config::MaxConns - 1;
  if (IPClientCount >= limit) reason = "Host is full";
  else if (JoinState != JS_NONE && !(JoinState == JS_ACCEPTED && e.AdmissionMark == 1)) reason = "A player is already connecting";
  else if (PlayerConnecting) reason = "A player is already connecting";
  else if (AnyLeavingOrFatal()) reason = "A player is disconnecting";
  else if (HostTrackBusy()) reason = "Host is loading track";
  if (!reason) return 0;
  if (NetworkDebug) AddMessagePair("Can't add guest -", reason, &LightGrey);
  RejectJoiner(e, reason);
  return 1;
}

// Takes over the socket, closing it when the queue is full. The ban check comes last because
// RejectJoiner needs a complete entry to send its text.
void AcceptJoiner(int s, const NetAddress& peer) {
  if (JoinerCount >= MaxJoiners) {
    SocketClose(s);
    Log("Too many joiners");
    return;
  }
  IPClientInfo& e = Joiners[JoinerCount++];
  InitIPClientInfo(e);
  e.Socket = s;
  e.ConnIndex = -1;
  e.TcpPeer = peer;
  e.Time = GameTime;
  e.JoinStage = StageWaiting;
  e.Active = 1;
  FormatIPv4(peer.Ip, e.AddressText);
  if (IsIPBanned(peer.Ip)) RejectJoiner(e, "Host refused connection");
}

void HandleJoinerPacket(int q, int length, const uint8_t* body) {
  if (q < 0 || q >= JoinerCount || Joiners[q].Fatal) return;
  IPClientInfo& e = Joiners[q];
  if (e.JoinStage == StageRejected) return;  // closing: nothing more is heard
  // Nothing but the length tells messages apart here: three sizes are handshakes, 16 bytes is the
  // car-data reply, and other sizes close the joiner.
  if (length == HandshakeShort || length == HandshakeTicket || length == HandshakeUser) return Handshake(e, length, body);
  if (length == 16) return CarDataReply(q, body);
  Log("Guest rejected - unknown protocol");
  CloseJoiner(e);
}

// Links a UDP sender to its TCP joiner by IP address, as the port is unknown until now. A stored
// port marks the hello as heard, so a repeat is ignored. The car-data challenge itself goes out
// over TCP.
void HandleUdpHello(const uint8_t* data, int n, const NetAddress& from) {
  if (n != 4 || JoinState != JS_ACCEPTED || data[0] != 'K' || data[1] != 'V' || data[2] != 'O') return;
  for (int i = 0; i < JoinerCount; ++i) {
    IPClientInfo& e = Joiners[i];
    if (e.Fatal || e.AdmissionMark != 1 || e.UdpPeer.Port || from.Ip != e.TcpPeer.Ip) continue;
    e.UdpPeer = from;
    // The random number fills the upper half and the clock the lower: 0x1234 with GameTime 0x5ABCD
    // gives 0x1234ABCD.
    e.Challenge = (uint32_t)StepFrameRandom() << 16 | (GameTime & 0xFFFF);
    uint8_t challenge[16];
    Put32(challenge, (uint32_t)Config::MPRules);
    Put32(challenge + 4, (uint32_t)Config::MPFlags);
    Put32(challenge + 8, 0);
    Put32(challenge + 12, e.Challenge);
    if (!SendOrClose(e, challenge, 16, "Send scrutineering packet failed")) return;
    // Set after the send has succeeded, since a failure has already closed the entry.
    e.AdmissionMark = 2;
    static const uint8_t Reply[4] = {'K', 'V', 'O', 0};
    SocketSendTo(UdpSocket, Reply, 4, from);
    return;
  }
}

void PollJoiners() {
  if (!IsHost || JoinerCount == 0) {
    DropClosedJoiners();
  } else {
    SocketPoll list[MaxJoiners];
    const int count = JoinerCount;
    for (int i = 0; i < count; ++i) list[i] = SocketPoll{Joiners[i].Socket, 0, 0, 0, 0};
    PollSockets(list, count, 0);
    for (int i = 0; i < count; ++i) {
      IPClientInfo& e = Joiners[i];
      if (e.Fatal) continue;
      // A hang-up is read too: bytes that came before it are still handled, and the close then
      // shows as a read of 0.
      if (list[i].Readable || list[i].HangUp) {
        uint8_t buffer[StreamBufferSize];
        const int n = SocketRecv(e.Socket, buffer, sizeof buffer);
        if (n < 0 && SocketLastError() == SOCKERR_WOULDBLOCK) continue;
        if (n <= 0) {
          CloseJoiner(e);
          continue;
        }
        HandledQueueIndex = i;
        // A nonzero result means the stream couldn't be split into messages. The Fatal test spares
        // an entry that a handler closed or moved to the table during the call.
        if (ReassembleStream(e, buffer, n, i, OnJoinerMessage) && !Joiners[i].Fatal) {
          Log("Guest rejected - unknown protocol");
          CloseJoiner(Joiners[i]);
        }
        HandledQueueIndex = MovedToTable = -1;
        continue;
      }
      // Time-outs only for entries that had nothing to read.
      const uint32_t age = GameTime - e.Time;
      if (e.JoinStage == StageConnecting && age > 6000) {
        AddMessage("Connecting guest timed out", &LightRed, -1);
        CloseJoiner(e);
      } else if (e.JoinStage == StageWaiting && age > 6000) {
        AddMessage("New guest timed out", &LightRed, -1);
        CloseJoiner(e);
      } else if (e.JoinStage == StageRejected && age > 2000) {
        CloseJoiner(e);
      } else if (e.JoinStage == StageLoading && age > 12000) {
        CloseJoiner(e);
      }
    }
    DropClosedJoiners();
  }
  // An admitted guest that falls silent while listed is killed.
  if ((JoinState == JS_LISTED || JoinState == JS_GUEST_LIST) && IPClientCount > 0 &&
      GameTime - IPClients[IPClientCount - 1].Time > 12000)
    KillJoiner();
}

// Tells the guests with packet 33 and reopens the gate. The last client is removed just when it is
// not a connection yet: with 3 connections a newcomer has ConnIndex 3, and after HandleNewUser the
// count is 4, so an established guest stays.
void KillJoiner() {
  if (!IsHost) return;
  const uint8_t failed[4] = {33};
  QueueGamePacket(failed, 4);
  Log("Killed joiner");
  if (IPClientCount > 0 && IPClients[IPClientCount - 1].ConnIndex == ConnectionCount) RemoveIPClientInfo(IPClientCount - 1);
  JoinState = JS_NONE;
  ResetStartState();
}

// Returns 0 when the record is kept, else a number from 1 to 5 for the reason. No slot is
// reserved: the guest still has to connect and present the ticket to MatchesMasterJoiner.
int AdmitMasterJoiner(const MasterJoiner& record) {
  char name[25];
  std::snprintf(name, sizeof name, "%.24s", record.UserName);
  if (IsUserBanned(name)) return 1;
  if (IPClientCount >= Config::MaxConns - 1) return 2;
  if (HostTrackBusy()) return 3;
  if (JoinState != JS_NONE || PlayerConnecting) return 4;
  if (AnyLeavingOrFatal()) return 5;
  // The oldest record falls off the front to make room at the end, so an unused ticket lasts until
  // enough newer ones push it out.
  std::memmove(MasterJoiners, MasterJoiners + 1, sizeof(MasterJoiner) * (MaxMasterJoiners - 1));
  MasterJoiners[MaxMasterJoiners - 1] = record;
  MasterJoiners[MaxMasterJoiners - 1].UserName[23] = 0;
  return 0;
}

// Moves the newcomer from JS_LISTED to JS_GUEST_LIST, the state in which HandleNewcomerPacket
// answers its requests. The 68 bytes are the game name, a count, three track bytes at 33 and the
// track name at 36.
void SendGuestList() {
  if (!IsHost || JoinState != JS_LISTED || IPClientCount <= 0) return;
  const int index = IPClientCount - 1;
  IPClientInfo& e = IPClients[index];
  if (AnyLeavingOrFatal() && !e.Fatal) {
    Log("Removed new guest - player disconnecting");
    return KillJoiner();
  }
  uint8_t body[68] = {};
  std::snprintf(reinterpret_cast<char*>(body), 32, "%.31s", Config::GameName);
  body[32] = (uint8_t)(ConnectionCount - 1);
  char name[32];
  TrackRecord(body + 33, body + 34, body + 35, name);
  std::memcpy(body + 36, name, 32);
  if (!SendRawToConn(index, body, 68)) {
    Log("Error sending guest list");
    return KillJoiner();
  }
  JoinState = JS_GUEST_LIST;
  Log("Sent guest list to new guest");
  e.Time = GameTime;
  static const uint8_t Reply[4] = {'K', 'V', 'O', 0};
  if (UdpSocket >= 0 && e.UdpPeer.Port) SocketSendTo(UdpSocket, Reply, 4, e.UdpPeer);
  ResetStartState();
}

void HandleNewcomerPacket(int index, int length, const uint8_t* body) {
  // Just the last client can be the newcomer. The leading byte is skipped below, so p and n
  // describe the packet that follows it.
  if (!IsHost || index != IPClientCount - 1 || length < 2 || (body[0] & 0x7F) != 1) return;
  IPClientInfo& e = IPClients[index];
  const uint8_t* p = body + 1;
  const int n = length - 1;
  switch (p[0]) {
    case 22:
      if (JoinState != JS_GUEST_LIST || HostTrackBusy()) return;
      // Each request for a piece restarts the silence clock, so a long start state doesn't run
      // into the limit of 12000.
      e.Time = GameTime;
      SendNextStatePiece(index);
      return;
    case 24: {
      if (n < 36 || JoinState != JS_GUEST_LIST) return;
      e.JoinStage = StageConnecting;
      e.Time = GameTime;
      const char* refusal = nullptr;
      char name[33];
      std::memcpy(name, p + 4, 32);
      name[32] = 0;
      if (HostTrackBusy()) refusal = "Host is loading track";
      else if (AnyLeavingOrFatal()) refusal = "A player is disconnecting";
      else if (p[1] == 0 || p[1] != NewcomerUCID() || FindConnByUCID(p[1])) refusal = "Name is already used";
      else if (MasterInUse())
        for (int i = 0; i < ConnectionCount && !refusal; ++i)
          if (strncasecmp(Connections[i].Name, name, 24) == 0) refusal = "Name is already used";
      if (refusal) {
        uint8_t text[68] = {43};
        std::snprintf(reinterpret_cast<char*>(text + 4), 64, "%s", refusal);
        SendSinglePacket(index, text, 68);
        e.Fatal = 1;
        FreeIPClientInfo(e);
        return;
      }
      // The layout is the one HandleNewUser reads: UCID at 1, name at 4, user name at 36.
      uint8_t user[60] = {20, p[1]};
      std::memcpy(user + 4, name, 32);
      std::memcpy(user + 36, e.UserName, 24);
      user[59] = 0;
      QueueGamePacket(user, 60);
      Log("Sent new user packet");
      // The new-user packet is queued and can't be taken back, so this state puts the guest
      // outside the silence check in PollJoiners.
      JoinState = JS_PROTECTED;
      return;
    }
    case 44:
      e.TcpPositions = 1;
      if (NetworkDebug) AddMessagePair("Using TCP packets to", e.AddressText, &LightGrey);
      return;
    default:
      return;
  }
}

// The gate opens before the checks, so a packet refused for a full table or a used UCID doesn't
// block later guests.
void HandleNewUser(const uint8_t* p, int, int) {
  JoinState = JS_NONE;
  PlayerConnecting = 0;
  if (ConnectionCount >= MaxConnections || p[1] == 0 || FindConnByUCID(p[1])) return;
  Connection& c = Connections[ConnectionCount];
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  c.LastEmptyRun = -1;
  c.UCID = p[1];
  std::memcpy(c.Name, p + 4, 32);
  c.Name[31] = 0;
  std::memcpy(c.UserName, p + 36, 24);
  c.UserName[23] = 0;
  // The newcomer's blocks start one step on: at clock 500 it counts as received up to 501.
  c.BlocksReceived = NetStepClock + 1;
  const int conn = ConnectionCount++;
  char name[25];
  std::snprintf(name, sizeof name, "%.24s", c.Name);
  AddMessageFormat("%s^8 connected", name);
  Tessel::SendNewConn(conn);
  // Every computer passes its blocks after this step to the newcomer, which
  // starts at the next step.
  SendRingToNewcomer(conn);
}

// Ends the wait that a newcomer's announcement began, without touching the connection table.
void HandleGuestFailed(const uint8_t*, int, int) {
  JoinState = JS_NONE;
  PlayerConnecting = 0;
  AddInfoMessage("New guest failed to connect");
}

// Frees the queued joiners alone; a newcomer already moved to IPClients is not removed here.
void ClearJoiners() {
  for (int i = 0; i < JoinerCount; ++i) FreeIPClientInfo(Joiners[i]);
  JoinerCount = 0;
  JoinState = JS_NONE;
  ResetStartState();
}

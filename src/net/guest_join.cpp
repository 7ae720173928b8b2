/*
 * Takes this computer into a host's game, one step of a state machine per frame. StartJoin sets
 * state 7 and JoinFrame carries it on: connect, track info, loading if the track differs, the
 * host's OK, UDP, the guest list, then the players and connections, and last the first blocks of
 * the others. Between these steps the message handlers take the host's packets, answer them and
 * move Join.State. All of them share Join, and a failure only records its text there, which
 * JoinFrame turns into a teardown.
 */
#include "net/guest_join.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/crc.h"
#include "frame/globals.h"
#include "graphics/shared_textures.h"
#include "net/connect_slots.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/join_request.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "platform/files.h"
#include "platform/secure_random.h"
#include "race/race.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/track_table.h"
#include "world/world.h"

GuestJoin Join;

namespace {

// Compared with differences of JoinFrame's clock: the longest waits for a reply and for the first
// blocks, the spacing of alive packets and UDP hellos, and the time a welcome text is given.
enum { ReplyWait = 8000, MessagesWait = 20000, AliveEvery = 6000, HelloEvery = 251, WelcomeDelay = 4000 };

void Log(const char* text) {
  if (NetworkDebug) AddMessage(text, &LightGrey, -1);
}

uint32_t Get32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> 8 * i);
}

// Keeps the text of the first failure; later ones change nothing until the teardown. That is left
// to JoinFrame, so a message handler can fail without the network being closed under it.
void Fail(const char* text) {
  if (Join.Cancel) return;
  std::snprintf(Join.Error, sizeof Join.Error, "%s", text);
  Join.Cancel = 1;
}

// Restarts the state's clock, from which JoinFrame measures its waits.
void Enter(int state) {
  Join.State = state;
  Join.StateTime = Join.FrameTime;
}

void SetProgress(const char* text) { std::snprintf(Join.Progress, sizeof Join.Progress, "%s", text); }

// The buffer has the size of the longest form, because BuildHandshake clears that much whatever
// the kind.
int SendHandshake(int kind, uint32_t answer) {
  uint8_t h[HandshakeUser];
  const int n = BuildHandshake(h, kind, answer);
  IPClients[0].Active = 1;
  return SendFramed(IPClients[0], h, n);
}

int HostClosed() { return IPClientCount <= 0 || IPClients[0].Fatal || IPClients[0].Socket < 0; }

// The world holds the host's track (an empty name: no track at all).
int TrackMatches() {
  const World* w = CurrentWorld;
  if (!Join.Track[0]) return w == nullptr;
  return w && strcasecmp(w->TrackName, Join.Track) == 0 && w->ConfigIndex == Join.Config && w->Reversed == Join.Reversed;
}

// Drops the present world first, so CurrentWorld is null whenever this returns 0. The config
// settings follow only once the load has started.
int StartTrackLoad() {
  delete CurrentWorld;
  CurrentWorld = nullptr;
  const int row = FindTrackInfo(Join.Track, nullptr);
  if (row < 0) return 0;
  CurrentWorld = new World;
  if (!CurrentWorld->StartLoad(Join.Track, TrackTable[row].Code, SharedGraphicsAvailable() ? 1 : 0, 0, Join.Config,
                               Join.Reversed, Join.Scheme)) {
    delete CurrentWorld;
    CurrentWorld = nullptr;
    return 0;
  }
  std::snprintf(Config::MapName, sizeof Config::MapName, "%s", Join.Track);
  Config::ConfigIndex = Join.Config, Config::Flip = Join.Reversed, Config::Lighting = Join.Scheme;
  return 1;
}

void ApplyScheme() {
  if (CurrentWorld && CurrentWorld->LightSchemeIndex != Join.Scheme) {
    CurrentWorld->SetLightScheme(Join.Scheme);
    CurrentWorld->ApplyLightScheme(0);
  }
}

// Goes back to offline play with a single connection, this computer's own. Join.Error stays for
// whoever shows it, and Cancel is cleared so that the next frame does not tear down again.
void TearDown() {
  OnlineMode = ONLINE_NONE;
  delete CurrentRace;
  CurrentRace = nullptr;
  CloseNetwork();
  InitGameSession(1, 0);
  Join.State = 0;
  Join.Cancel = 0;
}

// Takes the host's track, layout and lighting and picks the next state: 14 to load, 12 to change
// the lighting, 16 when all of it fits. After a load the host is asked again and the answer comes
// back here, so a track changed in the meantime is loaded in its turn.
void TakeTrackInfo(int length, const uint8_t* body) {
  if (Join.State != 11) return AddMessage("Unexpected track packet", &LightRed, -1);
  char name[33];
  std::memcpy(name, body + 12, 32);
  name[32] = 0;
  // A name from the host becomes a path only when the track table knows it.
  if (name[0] && FindTrackInfo(name, nullptr) < 0) return Fail("Unknown track");
  // Layouts count from 1 and the reversed flag is 0 or 1. Nothing goes into Join before these
  // tests have passed.
  if (body[1] < 1 || body[1] > World::MaxConfigs || body[2] > 1) return Fail("Unknown track");
  std::memcpy(Join.Track, name, sizeof Join.Track);
  Join.Track[sizeof Join.Track - 1] = 0;
  Join.Config = body[1], Join.Reversed = body[2], Join.Scheme = body[3];
  Join.DownloadFlags = (int)Get32(body + 4);
  if (length == 244 && !Join.Welcome[0][0]) {
    char text[201];
    std::memcpy(text, body + 44, 200);
    text[200] = 0;
    for (int line = 0; line < 9 && text[line * 64]; ++line) {
      std::memcpy(Join.Welcome[line], text + line * 64, 64);
      Join.Welcome[line][64] = 0;
      if (line * 64 + 64 >= 200) break;
    }
  }
  Join.WelcomeShown = Join.Welcome[0][0] != 0;
  if (!TrackMatches()) return Enter(14);
  if (CurrentWorld && CurrentWorld->LightSchemeIndex != Join.Scheme) return Enter(12);
  // The delay runs from the moment everything matches, so time spent loading does not shorten it.
  Join.WaitUntil = Join.FrameTime + (Join.WelcomeShown ? WelcomeDelay : 0);
  Enter(16);
}

// Takes the number of guests already in the game, which fixes this computer's index: with 3 guests
// there are 4 connections with the host, 0 to 3, and this one gets 4. The track has to be the
// loaded one; only its layout and lighting may still differ.
void GuestList(const uint8_t* body) {
  if (Join.State != 20) return AddMessage("Unexpected guest packet", &LightRed, -1);
  // The host, the earlier guests and this one must fit in the game.
  if (body[32] > MaxConnections - 2) return Fail("Number of guests out of bounds");
  // At most 22 + 1 = 23, the last index of the table.
  Join.OwnIndex = body[32] + 1;
  std::memcpy(Join.HostName, body, 31);
  Join.HostName[31] = 0;
  char name[33];
  std::memcpy(name, body + 36, 32);
  name[32] = 0;
  const int sameName = !name[0] ? CurrentWorld == nullptr : CurrentWorld && strcasecmp(CurrentWorld->TrackName, name) == 0;
  if (!sameName) return Fail(CurrentWorld || !name[0] ? "Unexpected track change" : "Unknown track error");
  if (CurrentWorld && (body[33] != CurrentWorld->ConfigIndex || body[34] != CurrentWorld->Reversed)) {
    if (body[33] < 1 || body[33] > CurrentWorld->ConfigCount || body[34] > 1) return Fail("Unexpected track change");
    CurrentWorld->SetConfig(body[33], body[34]);
  }
  Join.Scheme = body[35];
  Enter(CurrentWorld && CurrentWorld->LightSchemeIndex != Join.Scheme ? 21 : 22);
}

// Answers with the four sums that ComputeCarDataCRCs makes from the host's number at bytes 12 to
// 15, 16 bytes in all, lowest byte first. The state stays 20, but its wait starts again, which
// gives the guest list the full time, and ChallengeArrived ends the repeated UDP hellos.
void AnswerChallenge(const uint8_t* body) {
  if (Join.State != 20) return AddMessage("Unexpected guest packet", &LightRed, -1);
  Join.StateTime = Join.FrameTime;
  AllowedCarMask = Get32(body);
  Join.ChallengeArrived = 1;
  uint32_t sums[4];
  ComputeCarDataCRCs(Get32(body + 12), sums);
  uint8_t reply[16];
  for (int i = 0; i < 4; ++i) Put32(reply + 4 * i, sums[i]);
  IPClients[0].Active = 1;
  if (!SendFramed(IPClients[0], reply, 16)) Fail("Error replying to host");
}

// The order of arrival becomes the index, so records must be appended in the host's order. With 24
// connections in the table a further one is dropped.
void AppendConnection(int ucid, const uint8_t* name32, const uint8_t* user24) {
  if (ConnectionCount >= MaxConnections) return;
  Connection& c = Connections[ConnectionCount++];
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  // The 0 left by the clearing would pass for the index of an open run of empty blocks.
  c.LastEmptyRun = -1;
  c.UCID = (uint8_t)ucid;
  std::memcpy(c.Name, name32, 32);
  // The copied bytes need not contain an end, so both names are given one.
  c.Name[31] = 0;
  if (user24) std::memcpy(c.UserName, user24, 24);
  c.UserName[23] = 0;
}

void StateProgress(const char* format, int n) {
  char text[48];
  std::snprintf(text, sizeof text, format, n);
  SetProgress(text);
}

}  // namespace

// At most 23 characters and their end; the last 8 bytes, the place of the number plate, stay 0.
void OwnConnectionName(char out[32]) {
  std::memset(out, 0, 32);
  std::snprintf(out, 24, "%.23s", Config::PlyName);
}

// Writes a handshake and returns how many bytes to send, which depends on the kind. The buffer
// must hold HandshakeUser bytes even for the short forms, and bytes not filled in are sent as 0.
int BuildHandshake(uint8_t* h, int kind, uint32_t answer) {
  std::memset(h, 0, HandshakeUser);
  std::memcpy(h, VersionHeader, 4);
  h[4] = ProtocolByte;
  h[5] = (uint8_t)kind;
  h[6] = (uint8_t)(VersionCode & 0xFF), h[7] = (uint8_t)(VersionCode >> 8);
  Put32(h + 8, answer);
  if (kind == JOIN_WITH_USER) {
    std::snprintf(reinterpret_cast<char*>(h + 12), 24, "%.23s", Config::PlyName);
    const uint16_t seed = (uint16_t)SecureRandom32();  // also on a connect thread
    h[46] = (uint8_t)seed, h[47] = (uint8_t)(seed >> 8);
    return HandshakeUser;
  }
  return kind == JOIN_READY || kind == JOIN_REQUEST ? HandshakeTicket : HandshakeShort;
}

// Works on the entry it is given and not on IPClients[0], so it can serve a connection that the
// table does not count yet. Its signature is that of SendConnectHandshake.
int SendJoinHandshake(IPClientInfo& entry, int kind) {
  uint8_t h[HandshakeUser];
  const int n = BuildHandshake(h, kind, 0);
  entry.Active = 1;
  return SendFramed(entry, h, n);
}

// Prepares a join without touching the network. Whatever an earlier join left is cleared first; an
// address that is not a private one then leaves State at 0 and a text in Error.
int StartJoin(const char* address, const char* port, const char* password) {
  std::memset(&Join, 0, sizeof Join);
  Join.Slot = -1;
  if (!IsPrivateAddress(address)) {
    std::snprintf(Join.Error, sizeof Join.Error, "You must enter a valid local network IP address");
    return 0;
  }
  std::snprintf(Join.Address, sizeof Join.Address, "%s", address);
  std::snprintf(Join.Port, sizeof Join.Port, "%s", port);
  std::snprintf(Join.Password, sizeof Join.Password, "%s", password ? password : "");
  Join.State = 7;
  return 1;
}

// Sent once the race is ready to take records, after each player record and after a result whose
// byte 1 is set.
void SendNextRequest() {
  const uint8_t next[4] = {22};
  IPClients[0].Active = 1;
  if (!SendSinglePacket(0, next, 4)) Fail("Error sending connection result");
}

// The name fills the 32 bytes from offset 4, which makes the 36 of packet 24. Where UDP does not
// work, packet 44 follows and asks for positions over TCP.
void SendOwnName(int ucid) {
  uint8_t name[36] = {24, (uint8_t)ucid};
  OwnConnectionName(reinterpret_cast<char*>(name + 4));
  SendSinglePacket(0, name, 36);
  if (!UdpWorks) {
    const uint8_t tcp[4] = {44};
    SendSinglePacket(0, tcp, 4);
    Log("Requested TCP packets for position updates");
  }
}

// The next JoinFrame does the teardown. With no join running this does nothing, so no stale
// failure is left for a later one.
void AbortJoin(const char* text) {
  if (Join.State != 0) Fail(text);
}

// Splits the messages by phase: before state 23 a packet is known by its length, in 23 and 24 by
// the type in its first byte. Only entry 0, the host, is listened to.
void HandleJoinMessage(int index, int length, const uint8_t* body) {
  if (index != 0 || length < 1) return;
  if (Join.State == 24 || Join.State == 23) return HandleJoinStatePacket(index, length, body);
  if (Join.State >= 25) {
    // Single packets of the host (its texts) before this computer's own
    // connection exists do not come; a kind-1 text here is a refusal.
    if ((body[0] & 0x7F) == MSG_SINGLE && length >= 69 && body[1] == 43) {
      char text[65];
      std::memcpy(text, body + 5, 64);
      text[64] = 0;
      Fail(text);
    }
    return;
  }
  HandleJoinPacket(index, length, body);
}

// These packets carry no type, so the length alone picks the meaning. A known length at the wrong
// time gives a message and is ignored; an unknown one ends the join.
void HandleJoinPacket(int, int length, const uint8_t* body) {
  switch (length) {
    case 2:
      if (Join.State != 17) return AddMessage("Unexpected OK packet", &LightRed, -1);
      Join.HostMaster = body[0];
      return Enter(18);
    case 4: {
      if (Join.State != 11) return AddMessage("Unexpected request", &LightRed, -1);
      const uint32_t challenge = Get32(body);
      // The lowest bit of the challenge says that a password is needed. CrcAddString works the
      // password into the challenge, and only the resulting number is sent.
      if ((challenge & 1) && !Join.Password[0]) return Fail("Private host requires password");
      if (!SendHandshake(JOIN_REQUEST, CrcAddString(challenge, Join.Password))) return Fail("Lost connection to host");
      Join.StateTime = Join.FrameTime;
      return;
    }
    case 8:
    case 20:
      return AddMessage("Unexpected server packet", &LightRed, -1);
    case 16: return AnswerChallenge(body);
    case 32: {
      // A text of 32 bytes is the host's refusal: it ends the join in whatever state and becomes
      // its error.
      char text[33];
      std::memcpy(text, body, 32);
      text[32] = 0;
      return Fail(text);
    }
    case 40: return AddMessage("Unexpected size packet", &LightRed, -1);
    case 44:
    case 244: return TakeTrackInfo(length, body);
    case 68: return GuestList(body);
    default:
      AddMessage("Unexpected size packet", &LightRed, -1);
      return Fail("Unexpected size packet");
  }
}

// Fills the race and the connection table from the host's records. Each packet restarts the wait,
// so the limit in state 24 applies to the silence between two packets and not to the whole
// transfer.
void HandleJoinStatePacket(int, int length, const uint8_t* body) {
  Join.StateTime = Join.FrameTime;
  Race* race = CurrentRace;
  const int type = body[0];
  const int size = GamePacketSize(type);
  // Tested before the switch, because the cases read at fixed offsets; a type without a size is
  // refused here as well.
  if (!race || !size || length < size) {
    char text[40];
    std::snprintf(text, sizeof text, "UNEXPECTED PACKET (%d)", type);
    return Fail(text);
  }
  switch (type) {
    case 2: {
      RacePlayer* slot = race->FindPlayerById(body[1], nullptr);
      if (!slot) return Log("Not found - Could not add wear");
      std::memcpy(slot->Condition, body, 52);
      return;
    }
    case 4: {
      if (body[4 + 24 + 8] >= MaxConnections) return Fail("UNEXPECTED PACKET (4)");
      // The connections come after the players: the index is checked against
      // the game's bounds only.
      PlayerInfo info;
      std::memcpy(&info, body + 4, sizeof info);
      // The texts inside come from the host and need their ends before the race uses them.
      info.Terminate();
      race->UpdatePlayer(info);
      SendNextRequest();
      return StateProgress("in race : %d", race->SlotCount);
    }
    case 5:
      // The player's own record has to come first, as the car data is only taken for a player
      // already in the race.
      if (!race->FindPlayerById(body[1], nullptr)) return Log("Not found - Could not add car info");
      return HandlePlayerJoin(body, length, 0);
    case 7:
      AppendConnection(body[1], body + 4, body + 36);
      if (NetworkDebug) AddMessageInt("New connection %d", ConnectionCount - 1, &LightGrey);
      return StateProgress("connections : %d", ConnectionCount);
    case 19: {
      // This packet closes the transfer. The connections received must number exactly OwnIndex, so
      // that the own one appended below lands at the index the guest list gave; its id must not be
      // 0 or in use.
      if (ConnectionCount != Join.OwnIndex || body[1] == 0 || FindConnByUCID(body[1])) return Fail("UNEXPECTED PACKET (19)");
      // Network time and step clock begin again at 0, and the block counts below with them, so
      // that all sequences start from the same step.
      NetClockStart = GameTime;
      NetTime = NetStepClock = 0;
      GameBlock.Time = 0;
      NetDelay = (int)Get32(body + 8);
      // A delay outside 0 to 100 is taken as none.
      if (NetDelay < 0 || NetDelay > 100) NetDelay = 0;
      race->SessionState = body[2];
      race->QualifyingLength = body[3];
      race->RaceLength = body[4];
      race->Wind = body[5] <= 2 ? body[5] : 0;
      race->HotLapOption = body[7];
      race->ConfirmationStep = (int32_t)Get32(body + 12);
      char own[32];
      OwnConnectionName(own);
      AppendConnection(body[1], reinterpret_cast<const uint8_t*>(own), nullptr);
      OwnConnIndex = ConnectionCount - 1;
      OnlineMode = ONLINE_GUEST;
      for (int i = 0; i < ConnectionCount; ++i) Connections[i].BlocksReceived = 0;
      for (int i = 0; i < IPClientCount; ++i) IPClients[i].Active = 1;
      SendOwnName(body[1]);
      SetProgress("Waiting for first messages");
      return Enter(25);
    }
    case 49:
      // A result beyond the table's end is dropped, but the request below still goes out, so the
      // host's sequence of records goes on.
      if (race->ResultCount < Race::MaxResults) {
        std::memcpy(&race->Results[race->ResultCount], body + 4, 52);
        race->Results[race->ResultCount].Name[31] = 0;
        ++race->ResultCount;
      }
      StateProgress("results : %d", race->ResultCount);
      if (body[1]) SendNextRequest();
      return;
    default: {
      char text[40];
      std::snprintf(text, sizeof text, "UNEXPECTED PACKET (%d)", type);
      return Fail(text);
    }
  }
}

// Returns 1 while the join goes on and 0 when it is over, with Join.Done set if it succeeded. The
// time waited is taken before any message is polled, which is why states 11, 17, 20 and 24 look at
// Join.State again before they apply it.
int JoinFrame(uint32_t now) {
  // Comes first, as Enter and the message handlers take their times from it.
  Join.FrameTime = now;
  // A failure raised between two frames, as by AbortJoin, ends the join before the state does any
  // more work.
  if (Join.Cancel) {
    TearDown();
    return 0;
  }
  const uint32_t waited = now - Join.StateTime;
  switch (Join.State) {
    case 0: return 0;
    case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 10:
      Fail("Could not create master thread");  // the master link is another service's
      break;
    case 7:
      SetProgress("Connecting to host");
      Enter(8);
      break;
    case 8: {
      InitNetwork(0);
      Join.Slot = FindFreeThreadSlot();
      if (Join.Slot < 0) {
        Fail("No connection slots available");
        break;
      }
      if (!StartClientConnect(Join.Slot, Join.Address, Join.Port, 0, 1, JOIN_WITH_USER)) {
        Fail("No connection slots available");
        break;
      }
      Enter(19);
      break;
    }
    case 19: {
      ConnectSlot& slot = ConnectSlots[Join.Slot];
      const int progress = slot.Progress.load();
      // Tested first, because the slot is free after a success too. A failure counts only once the
      // slot is free with an error set.
      if (progress == CONNECT_IN_TABLE) {
        SetProgress("Waiting for track info");
        Enter(11);
      } else if (slot.State.load() == SLOT_FREE && slot.Error.load() != CONNECT_ERROR_NONE) {
        ReportClientConnectError(Join.Slot);
        Fail("Could not connect to host");
      } else if (progress == CONNECT_NONE && waited > ReplyWait) {
        // Reached only while no connection stands; the slot goes free later, when its thread sees
        // the cancel.
        CancelClientConnect(Join.Slot);
        if (NetworkDebug) AddMessage("Connect timed out", &LightGrey, -1);
        Fail("Could not connect to host");
      }
      break;
    }
    case 11:
      PollConnections();
      PollUDP();
      if (Join.State == 11 && (HostClosed() || waited > ReplyWait)) Fail("Did not receive track info");
      break;
    case 12:
      // Only the text is set here; the work waits for state 13, one frame later.
      SetProgress("Changing lighting");
      Enter(13);
      break;
    case 13:
      ApplyScheme();
      Enter(15);
      break;
    case 14:
      SetProgress("Loading track");
      if (!TrackMatches() && !StartTrackLoad()) {
        Fail("Could not load track");
        break;
      }
      Join.AliveTime = now;
      Enter(15);
      break;
    case 15:
      PollConnections();
      if (HostClosed()) {
        Fail("Lost connection to host");
        break;
      }
      if (CurrentWorld && CurrentWorld->LoadState != World::WL_DONE) {
        // One piece of the load per frame, so that polling and the alive packets go on in between.
        LoadBudget = 100;
        CurrentWorld->LoadStep();
        if (CurrentWorld->LoadFailed) {
          delete CurrentWorld;
          CurrentWorld = nullptr;
          Fail("Could not load track");
          break;
        }
        SetProgress(CurrentWorld->ProgressText);
        // Loading has no time limit here, so this computer reports every 6000 that it is still
        // there.
        if (now - Join.AliveTime >= AliveEvery) {
          SendHandshake(JOIN_ALIVE, 0);
          Join.AliveTime = now;
          Log("Sent alive packet");
        }
        break;
      }
      ApplyScheme();
      // With the track in place the host is asked again, and state 11 checks its answer against
      // the loaded world.
      if (!SendHandshake(JOIN_REQUEST, 0)) {
        Fail("Lost connection to host");
        break;
      }
      SetProgress("Waiting for track info");
      Enter(11);
      break;
    case 16:
      // A signed difference keeps the order right when the clock wraps. Without a welcome text the
      // time is already reached.
      if ((int32_t)(now - Join.WaitUntil) < 0) break;
      if (!SendHandshake(JOIN_READY, 0)) {
        Fail("Did not receive OK");
        break;
      }
      SetProgress("Waiting for OK");
      Enter(17);
      break;
    case 17:
      PollConnections();
      if (Join.State == 17 && (HostClosed() || waited > ReplyWait)) Fail("Did not receive OK");
      break;
    case 18: {
      SetProgress("Making UDP connection");
      if (!UDPConnect(Join.Address, Join.Port)) {
        Fail("Could not create UDP connection");
        break;
      }
      static const uint8_t Hello[4] = {'K', 'V', 'O', 0};
      Log("UDP : Send");
      if (!SendUDPToHost(Hello, 4)) {
        Fail("Could not send UDP packet");
        break;
      }
      Join.HelloTime = now;
      SetProgress("Waiting for guest info");
      Enter(20);
      break;
    }
    case 20:
      PollConnections();
      PollUDP();
      if (Join.State != 20) break;
      // A datagram can be lost, so the hello is repeated until AnswerChallenge has run.
      if (!Join.ChallengeArrived && now - Join.HelloTime >= HelloEvery) {
        static const uint8_t Hello[4] = {'K', 'V', 'O', 0};
        SendUDPToHost(Hello, 4);
        Join.HelloTime = now;
        Log("UDP : Send Again");
      }
      if (HostClosed()) Fail("Lost connection to host");
      else if (waited > ReplyWait) Fail("Did not receive guest info");
      break;
    case 21:
      ApplyScheme();
      Enter(22);
      break;
    case 22:
      delete CurrentRace;
      // Has to exist before the request goes out, since HandleJoinStatePacket fails the join when
      // there is no race.
      CurrentRace = new Race;
      if (CurrentWorld) {
        std::snprintf(CurrentRace->Track, sizeof CurrentRace->Track, "%s", CurrentWorld->TrackName);
        CurrentRace->Configuration = CurrentWorld->ConfigIndex;
        CurrentRace->Reversed = CurrentWorld->Reversed;
      }
      // Starts with no connections at all: the host's records append them one by one, and this
      // computer's own comes last.
      InitGameSession(0, Join.OwnIndex);
      SendNextRequest();
      SetProgress("Waiting for player info");
      Enter(23);
      break;
    case 23:
      Enter(24);
      break;
    case 24:
      PollConnections();
      if (Join.State != 24) break;
      if (HostClosed()) Fail("Lost connection to host");
      else if (waited > ReplyWait) Fail("Did not receive player info");
      break;
    case 25: {
      PollConnections();
      PollUDP();
      if (Join.Cancel) break;
      // Ready once the clock is synced and each other connection has delivered the block of the
      // next step. With NetStepClock at 0, a count of 1 is enough.
      int ready = Join.TimeSynced && ConnectionCount > 0;
      for (int i = 0; i < ConnectionCount && ready; ++i)
        if (i != OwnConnIndex && (int32_t)(Connections[i].BlocksReceived - NetStepClock) <= 0) ready = 0;
      if (ready) {
        Log("Ready...");
        DeleteFileA("data\\misc\\cfg.rac");
        // Returns past the teardown below, so the connection, the race and the session stay for
        // the game.
        Join.State = 0;
        Join.Done = 1;
        return 0;
      }
      if (HostClosed() || waited > MessagesWait) Fail("Did not receive messages from all players");
      break;
    }
    default:
      Fail("Unknown join state");
      break;
  }
  // Failures of the states and of the handlers polled above meet here and are cleaned up in the
  // same frame, after the polling has returned.
  if (Join.Cancel) {
    TearDown();
    return 0;
  }
  return 1;
}

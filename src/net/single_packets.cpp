/*
 * Acts on chat, host texts, warnings and join requests as they arrive. On the host a chat line
 * passes the pace check, may run as a command, and otherwise is shown and relayed to the other
 * guests; a guest only displays what reaches it. Refusals go through one helper, as an error
 * message locally or as a type 43 text to a guest. The pace arrays are indexed by connection, so
 * they must be moved along when a connection changes its index.
 */
#include "net/single_packets.h"

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/guest_join.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/join_request.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "race/race.h"
#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/language.h"
#include "ui/message_lines.h"

int LastHostWarning = 0;
uint32_t LastWarningTime = 0;

namespace {

// Per connection: when its last line was passed on, and whether its
// continuation piece may still follow.
uint32_t LastLine[MaxConnections];
uint8_t LineUsed[MaxConnections], PieceDue[MaxConnections];

void Name(int conn, char out[25]) { std::snprintf(out, 25, "%.24s", conn >= 0 && conn < ConnectionCount ? Connections[conn].Name : ""); }

// The caller must have checked for 68 bytes. The added zeros end a text that fills all 64 bytes,
// also when it is read from its second byte.
void TextOf(const uint8_t* packet, char out[66]) {
  std::memcpy(out, packet + 4, 64);
  out[64] = out[65] = 0;
}

void RefuseText(int conn, const char* text) {
  if (conn == OwnConnIndex) {
    AddErrorMessage(text);
    return;
  }
  const int entry = FindIPClientInfo(conn);
  if (entry < 0) return;
  // Bytes 1 to 3 stay 0, so the guest reads reason 0 and code page 0 with the text.
  uint8_t packet[68] = {43};
  std::snprintf(reinterpret_cast<char*>(packet + 4), 64, "%s", text);
  SendPacketToConn(entry, packet, 68);
}

// A guest's own pace (one line and its continuation per 500 ms), which only
// its own program keeps: the rest is dropped here.
int WithinPace(int conn, const uint8_t* packet) {
  // A continuation begins with a zero byte. It passes once after an accepted line and leaves the
  // line's time alone.
  const int continuation = packet[4] == 0;
  if (continuation) {
    if (!PieceDue[conn]) return 0;
    PieceDue[conn] = 0;
    return 1;
  }
  // LineUsed lets a connection's first line through whatever the clock says. After a line at 1000,
  // one at 1400 is dropped and one at 1500 passes.
  if (LineUsed[conn] && GameTime - LastLine[conn] < ChatPaceMs) return 0;
  LineUsed[conn] = 1;
  LastLine[conn] = GameTime;
  PieceDue[conn] = 1;
  return 1;
}

}  // namespace

void HandleChat(const uint8_t* packet, int length, int conn) {
  if (length < 68 || conn < 0 || conn >= ConnectionCount) return;
  char text[66];
  TextOf(packet, text);
  // After the leading zero of a continuation, the words start one byte later.
  const char* shown = text[0] ? text : text + 1;
  if (!IsHost) {
    // The message block hides other guests but not the host, connection 0.
    if (MessageBlockLevel < 1 || conn == 0) {
      AddMessage(shown, &White, conn);
      PlayInterfaceSound(1);
    }
    return;
  }
  if (conn == OwnConnIndex) return;
  if (!WithinPace(conn, packet)) return;
  if (text[0] == '/') {
    // A host command: never shown, passed on or recorded.
    const int result = ExecuteHostCommand(text, conn);
    // Result 2 answers the sender alone with HostReplyText, and 0 lets the text go on as ordinary
    // chat.
    if (result == 2) RefuseText(conn, HostReplyText);
    if (result) return;
  }
  if (MessageBlockLevel < 1) AddMessage(shown, &White, conn);
  uint8_t inner[69] = {MSG_SINGLE};
  std::memcpy(inner + 1, packet, 68);
  const int sender = Connections[conn].UCID;
  for (int i = 0; i < IPClientCount; ++i) {
    const int to = IPClients[i].ConnIndex;
    if (to == conn || to < 0 || to >= ConnectionCount || IPClients[i].Fatal) continue;
    ForwardToConn(i, sender, 69, inner);
  }
}

void HandleHostText(const uint8_t* packet, int length) {
  if (length < 68 || IsHost) return;
  char text[66];
  TextOf(packet, text);
  const uint8_t first = (uint8_t)text[0];
  if (first == ':' || first == 139 || first == 155) {
    ExecuteHostCommand(text, 0);
    return;
  }
  int found = 0;
  const char* translated = TranslateNumberedText(text, &found);
  // While a join is under way, a host text ends it and is handed to AbortJoin.
  if (Join.State != 0) return AbortJoin(translated);
  const int page = packet[2];
  if (page > 6) return;  // no such code page
  char line[80];
  // The page picks one of the seven letters: page 2 puts ^T before the text.
  std::snprintf(line, sizeof line, "^%c%s", "LETBJCG"[page], translated);
  AddMessage(line, &White, -1);
  PlayInterfaceSound(2);
}

void HandleWarning(const uint8_t* packet, int length, int conn) {
  if (length < 4 || (!IsHost && conn != 0)) return;
  const int reason = packet[2];
  Race* race = CurrentRace;
  const RacePlayer* slot = race ? race->FindPlayerById(packet[1], nullptr) : nullptr;
  if (!slot) return;
  if (slot->Info.Connection == OwnConnIndex) {
    LastHostWarning = reason;
    LastWarningTime = GameTime;
    PlayInterfaceSound(4);
    return;
  }
  static const char* const Reasons[] = {"", "removed", "banned", "spectating"};
  // A local car's warning keeps any value, but here the value indexes four entries, so larger ones
  // are dropped.
  if (reason > 3) return;
  char name[25];
  Name(slot->Info.Connection, name);
  AddMessageFormat("%s^8 - %s - %s", name, "WRONG WAY", Reasons[reason]);
}

void HandleOnlineJoinRequest(const uint8_t* packet, int length, int conn) {
  Race* race = CurrentRace;
  if (!race || length < 68 || conn < 0 || conn >= ConnectionCount) return;
  if (HostTrackBusy()) return RefuseText(conn, conn == OwnConnIndex ? "Loading track" : "Host is loading track");
  // Without bit 0x20, game state 2 refuses joins once two or more players are in the race; with
  // one or none they still pass.
  if (!(Config::MPFlags & 0x20) && GameState == 2 && race->SlotCount > 1)
    return RefuseText(conn, "No mid-race join on this host");
  if (conn != OwnConnIndex) {
    int cars = 0;
    for (int i = 0; i < race->SlotCount; ++i) cars += race->Slots[i].Info.Connection == conn;
    if (cars >= Config::CarsPerGuest) {
      char text[40];
      std::snprintf(text, sizeof text, "Max guest cars : %d", Config::CarsPerGuest);
      return RefuseText(conn, text);
    }
  }
  // A CarsInRace of 0 sets no limit here.
  if (Config::CarsInRace > 0 && race->SlotCount >= Config::CarsInRace) return RefuseText(conn, "Race is full");
  HandleJoinRequest(packet, length, conn);
}

void ChatPaceConnRemoved(int removed, int last) {
  if (removed < 0 || last < removed || last >= MaxConnections) return;
  // If the removed connection is itself the last, this copies it onto itself and the clearing
  // below still empties it.
  LastLine[removed] = LastLine[last], LineUsed[removed] = LineUsed[last], PieceDue[removed] = PieceDue[last];
  LastLine[last] = LineUsed[last] = PieceDue[last] = 0;
}

/*
 * Streams the race's state to a joining guest or to a writer, and hands the guest the blocks
 * already queued. Phase and Item hold the place between calls: one player at a time, then all
 * results together, then connections with the start information. SendNextStatePiece moves that
 * cursor on by one piece, while WriteStartState runs it from start to end and puts it back.
 * SendRingToNewcomer resets the cursor and sends the other connections' rings from the next step
 * on.
 */
#include "net/start_state.h"

#include <cstring>

#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/ip_clients.h"
#include "net/lag_watch.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "physics/car.h"
#include "race/race.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

namespace {

enum { PhasePlayers = 0, PhaseResults = 1, PhaseLast = 2, PhaseDone = 3 };
// There is one cursor, so one newcomer is served at a time. A Newcomer of 0 means that no id has
// been drawn yet.
int Phase = PhasePlayers, Item = 0, Newcomer = 0;

// Lowest byte first on any machine: 0x01020304 is stored as 4, 3, 2, 1.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> 8 * i);
}

struct Writer {
  void (*Write)(const uint8_t*, int, void*);
  void* Context;
  void operator()(const uint8_t* p, int n) const { Write(p, n, Context); }
};

void PlayerPieces(const Race& race, int i, const Writer& out) {
  const RacePlayer& slot = race.Slots[i];
  uint8_t info[68] = {4};
  std::memcpy(info + 4, &slot.Info, sizeof slot.Info);
  out(info, 68);
  if (slot.Choice.CarName[0]) {
    uint8_t join[212];
    slot.PackCarChoice(join);
    // Type and id are set after the packing, which is given the whole buffer.
    join[0] = 5;
    join[1] = slot.Info.PlayerId;
    out(join, 212);
  }
  if (const Car* car = CarInSlot(race, i)) {
    uint8_t condition[52];
    car->BuildConditionRecord(condition, slot.Info.PlayerId);
    out(condition, 52);
  }
}

void LastPieces(const Writer& out) {
  for (int i = 0; i < ConnectionCount; ++i) {
    uint8_t c[60] = {7, Connections[i].UCID};
    std::memcpy(c + 4, Connections[i].Name, 32);
    std::memcpy(c + 36, Connections[i].UserName, 24);
    // The user name's 24 bytes reach the packet's end, so the last one gives way to an ending
    // zero.
    c[59] = 0;
    out(c, 60);
  }
  if (!Newcomer) {
    Newcomer = NewPlayerId();
    PushFreedId(Newcomer, 0);  // no join request takes it meanwhile
  }
  const Race* race = CurrentRace;
  uint8_t start[16] = {19, (uint8_t)Newcomer};
  if (race) {
    start[2] = race->SessionState;
    start[3] = race->QualifyingLength;
    start[4] = race->RaceLength;
    start[5] = race->Wind;
    start[6] = (uint8_t)(GameState == 2);
    start[7] = race->HotLapOption;
    Put32(start + 12, (uint32_t)race->ConfirmationStep);
  }
  Put32(start + 8, (uint32_t)NetDelay);
  out(start, 16);
}

// The piece after the last one sent; an empty phase passes to the next.
void NextPiece(const Writer& out) {
  const Race* race = CurrentRace;
  for (;;) {
    switch (Phase) {
      case PhasePlayers:
        if (race && Item < race->SlotCount) return PlayerPieces(*race, Item++, out);
        Phase = PhaseResults, Item = 0;
        break;
      case PhaseResults:
        // All results leave in one call, and with none the loop goes straight on to the last
        // phase.
        if (race && race->ResultCount > 0) {
          for (int i = 0; i < race->ResultCount && i < Race::MaxResults; ++i) {
            uint8_t r[56] = {49, (uint8_t)(i == race->ResultCount - 1)};
            std::memcpy(r + 4, &race->Results[i], 52);
            out(r, 56);
          }
          Phase = PhaseLast;
          return;
        }
        Phase = PhaseLast;
        break;
      case PhaseLast:
        LastPieces(out);
        Phase = PhaseDone;
        return;
      default:
        return;
    }
  }
}

// SendToEntry finds its target here; it is set just for the length of a SendNextStatePiece call.
int SendTo = -1;
void SendToEntry(const uint8_t* p, int n, void*) { SendRawToConn(SendTo, p, n); }

// Walks a connection's ring: each block's step and bytes (an empty run
// counts its blocks).
void SendRing(int entry, int conn, uint32_t from) {
  const Connection& c = Connections[conn];
  // The first pass only counts. An entry is a length byte with that many bytes, or a 0 and a
  // number of empty blocks, and it may wrap round the ring's end.
  int blocks = 0;
  for (int at = c.RingRead, used = 0; used < c.RingUsed;) {
    const int n = c.Ring[at];
    blocks += n ? 1 : c.Ring[(at + 1) % RingSize];
    const int size = n ? n + 1 : 2;
    used += size, at = (at + size) % RingSize;
  }
  // The step of the oldest queued block. With BlocksReceived 100 and a block, 3 empty ones and
  // another block queued, blocks is 5 and the steps are 95, 96 to 98, and 99.
  uint32_t step = c.BlocksReceived - (uint32_t)blocks;
  for (int at = c.RingRead, used = 0; used < c.RingUsed;) {
    const int n = c.Ring[at];
    const int count = n ? 1 : c.Ring[(at + 1) % RingSize];
    const int size = n ? n + 1 : 2;
    const uint32_t last = step + (uint32_t)count - 1;
    // The signed difference still works when the step counter wraps. With from at 97 in that
    // example, step 95 is skipped, but the run is sent because it ends at 98.
    if ((int32_t)(last - from) >= 0) {
      // A block placed so that its padding ends right after it.
      uint8_t framed[256] = {};
      int fill = BlockHeaderSize;
      if (n) {
        if ((int32_t)(step - from) >= 0)
          for (int i = 0; i < n; ++i) framed[fill++] = c.Ring[(at + 1 + i) % RingSize];
      }
      // An empty run goes out as one block without contents, stamped for its last step: 98 gives
      // 99 - BlockLead.
      const uint32_t time = last + 1 - BlockLead;
      framed[0] = (uint8_t)(fill - 1);
      framed[1] = MSG_BLOCK;
      framed[2] = (uint8_t)time, framed[3] = (uint8_t)(time >> 8);
      // The host's own blocks go directly. Another guest's are wrapped with its UCID, without the
      // length byte, because ForwardToConn writes a new one.
      if (conn == OwnConnIndex) {
        SendToConnQueued(entry, framed, 0);
      } else {
        uint8_t body[256];
        std::memcpy(body, framed + 1, (size_t)(fill - 1));
        ForwardToConn(entry, c.UCID, fill - 1, body);
      }
    }
    step += (uint32_t)count;
    used += size, at = (at + size) % RingSize;
  }
}

}  // namespace

void ResetStartState() {
  Phase = PhasePlayers;
  Item = 0;
  Newcomer = 0;
}

int NewcomerUCID() { return Newcomer; }

void SendNextStatePiece(int index) {
  SendTo = index;
  NextPiece(Writer{SendToEntry, nullptr});
  SendTo = -1;
}

void WriteStartState(void (*write)(const uint8_t* packet, int length, void* context), void* context) {
  // The cursor is saved so that pieces being sent to a newcomer carry on from the same place
  // afterwards.
  const int phase = Phase, item = Item, newcomer = Newcomer;
  Phase = PhasePlayers, Item = 0;
  const Writer out{write, context};
  while (Phase != PhaseDone) NextPiece(out);
  Phase = phase, Item = item, Newcomer = newcomer;
}

void SendRingToNewcomer(int conn) {
  ResetStartState();
  if (!IsHost || OnlineMode != ONLINE_HOST) return;
  const int entry = FindIPClientInfo(conn);
  if (entry < 0) return;
  // SendBlockToTable passes over inactive entries, so without this the newcomer would get none of
  // the host's later blocks.
  IPClients[entry].Active = 1;
  const uint32_t next = NetStepClock + 1;
  SendTimeSync(entry, next, ReplayBase);
  for (int i = 0; i < ConnectionCount; ++i)
    if (i != conn) SendRing(entry, i, next);
  // From here the newcomer gets every block, and its own go to everyone.
  for (int i = 0; i < ConnectionCount; ++i) Connections[i].NumToForward = (uint8_t)IPClientCount;
}

/*
 * Moves car positions between the host and its guests as fixed-size records. SendCarStates sends
 * this computer's cars, less often while their motion hardly changes. Received records get a full
 * time from their 16-bit one and pass through ApplyPosPacket, which puts them in the race slot.
 * The host also queues the UDP records it accepted, and RelayPositions passes them to the other
 * guests and empties the queue. Players holds the sending and receiving state by player id, so
 * ResetCarPositions must clear it when times start afresh.
 */
#include "net/car_positions.h"

#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/ip_clients.h"
#include "net/lag_watch.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "physics/pos_packet.h"
#include "race/motion_records.h"
#include "race/race.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

void (*PositionsSentHook)(const uint8_t* data, int n) = nullptr;

namespace {

// The late limits are in net time steps. The host's lower limit leaves a relayed record at least
// 50 steps before guests refuse it.
enum { HostLate = 50, GuestLate = 100, SendCreditFull = 32768, MaxSendsPerFrame = 3 };

// Per player id: what was last sent of this computer's cars and when the
// last record of a remote car was taken.
struct PlayerPositions {
  uint8_t LastSent[PosPacketSize];
  uint32_t LastSendStep, LastCreditStep;
  int32_t Credit;
  uint32_t LastTime;
  // The flags are needed because 0 is a valid time and a valid record byte.
  uint8_t HasSent, HasTime, NewPosition;
};
PlayerPositions Players[256];

struct RelayRecord {
  uint32_t Time;
  // An index into IPClients, so it is good only while the entries keep their places.
  int From;  // table index
  uint8_t Record[PosPacketSize];
};
RelayRecord Relay[MaxRelayRecords];
int RelayCount = 0;

// Steps since the record was made, correct across the 16-bit wrap: a low word of 10 now against
// 65530 in the record gives 16. A negative result is a record ahead of this clock.
int16_t Behind(const uint8_t* record) { return (int16_t)(uint16_t)((uint16_t)NetTime - (uint16_t)PosGet16(record)); }

void Store(const uint8_t* record, uint32_t time, int from) {
  // Byte 2 is the player id. One record is kept per player, a later one replacing the earlier;
  // when the queue is full, a new player's record is dropped.
  int at = 0;
  while (at < RelayCount && Relay[at].Record[2] != record[2]) ++at;
  if (at == RelayCount) {
    if (RelayCount >= MaxRelayRecords) return;
    ++RelayCount;
  }
  Relay[at].Time = time;
  Relay[at].From = from;
  std::memcpy(Relay[at].Record, record, PosPacketSize);
}

// The entry a datagram came from: its UDP address, else one of the same
// address whose connection owns every record (a changed port is learnt).
int FindSender(const uint8_t* data, int count, const NetAddress& from) {
  for (int i = 0; i < IPClientCount; ++i)
    if (IPClients[i].UdpPeer.Ip == from.Ip && IPClients[i].UdpPeer.Port == from.Port && IPClients[i].UdpPeer.Port) return i;
  const Race* race = CurrentRace;
  if (!race) return -1;
  for (int i = 0; i < IPClientCount; ++i) {
    const IPClientInfo& e = IPClients[i];
    const uint32_t ip = e.UdpPeer.Ip ? e.UdpPeer.Ip : e.TcpPeer.Ip;
    if (ip != from.Ip || e.ConnIndex < 0 || e.ConnIndex >= ConnectionCount || e.Fatal) continue;
    // Several guests can share one address, so a single record owned by another connection rules
    // the entry out.
    int owned = 1;
    for (int k = 0; k < count && owned; ++k) {
      const int slot = race->IndexOfPlayerId(data[k * PosPacketSize + 2]);
      owned = slot >= 0 && race->Slots[slot].Info.Connection == e.ConnIndex;
    }
    if (!owned) continue;
    // From now on the first loop finds this guest, and SendToGuest can use UDP for it.
    IPClients[i].UdpPeer = from;
    if (NetworkDebug) AddMessagePair("Found guest", "for packet with unknown ephemeral port", &LightGrey);
    return i;
  }
  if (NetworkDebug) AddMessage("No guest found", &LightGrey, -1);
  return -1;
}

// A joined guest's positions go by TCP when it asked or no datagram of it
// came yet (its UDP address is unknown).
void SendToGuest(int i, const uint8_t* data, int n) {
  const IPClientInfo& e = IPClients[i];
  if (e.Fatal || !e.Active || e.ConnIndex < 0 || e.ConnIndex >= ConnectionCount) return;
  if (e.TcpPositions || !e.UdpPeer.Port) SendPosPacketsToConn(i, data, n);
  else SendUDPToGuest(i, data, n);
}

void Decay(PlayerPositions& p, const uint8_t* record, uint32_t step) {
  const int steps = (int)(step - p.LastCreditStep);
  // Moved on even when nothing is deducted, so no step is counted twice.
  p.LastCreditStep = step;
  if (!p.HasSent || steps <= 0) return;
  // The further the car's values have moved from those last sent, the faster the credit falls and
  // the sooner the next record is due.
  const int deviation = std::abs(PosGet16(record + 4) - PosGet16(p.LastSent + 4)) / 8 + 2 * std::abs(record[6] - p.LastSent[6]) +
                        2 * std::abs(record[7] - p.LastSent[7]);
  // Worked in 64 bits, since the deviation times a long gap could overflow an int.
  const int64_t credit = (int64_t)p.Credit - (int64_t)deviation * steps;
  p.Credit = credit < 0 ? 0 : (int32_t)credit;
}

}  // namespace

void RequestTCPPositions() {
  if (IsHost || IPClientCount <= 0) return;
  const uint8_t request[4] = {44, 0, 0, 0};
  SendPacketToConn(0, request, 4);
  if (NetworkDebug) AddMessage("Requested TCP packets for position updates", &LightGrey, -1);
}

void ResetCarPositions() {
  // Without this, a LastTime left from before could make new records look old and be refused.
  std::memset(Players, 0, sizeof Players);
  RelayCount = 0;
}

int CountRelayRecords() { return RelayCount; }

int ApplyPosPacket(const uint8_t* record, uint32_t time, int sender, const char* tag) {
  Race* race = CurrentRace;
  if (GameState != 2 || !race || race->SlotCount <= 0) return 0;
  const int slot = race->IndexOfPlayerId(record[2]);
  if (slot < 0) return 0;
  RacePlayer& player = race->Slots[slot];
  // A sender of -1 skips the ownership test; guests use it for UDP, where the host passes on other
  // players' cars.
  if (sender >= 0 && player.Info.Connection != sender) return 0;
  if (player.Info.Connection == OwnConnIndex) return 0;
  PlayerPositions& p = Players[record[2]];
  // The signed difference survives a wrap of the clock. Equal times are refused too, so a repeated
  // record is taken once.
  if (p.HasTime && (int32_t)(time - p.LastTime) <= 0) return 0;
  Car* car = CarInSlot(*race, slot);
  if (!car) return 0;
  if (!car->RemoteCar) {
    char text[80];
    std::snprintf(text, sizeof text, "%s : PosPacket for non-remote car", tag ? tag : "");
    AddMessage(text, &LightRed, -1);
    return 0;
  }
  // Tested before LastTime is set, so that an unusable record does not block a good one of the
  // same time.
  if (!PosPacketUsable(record)) return 0;
  p.LastTime = time;
  p.HasTime = p.NewPosition = 1;
  std::memcpy(player.CarState, record, PosPacketSize);
  // Callers took ReplayBase off the time, so adding it back gives the race step of the record: net
  // time 5000, 10 steps behind, race start 1000 makes 3990.
  player.PendingStep = (int32_t)(time + ReplayBase - RaceStartNetTime);
  player.PendingFlag = 1;
  return 1;
}

void ReceiveUDP(const uint8_t* data, int n, const NetAddress& from) {
  const int count = CountPosPackets(n);
  if (!IsHost) {
    if (n == 4) UdpWorks = 1;
    if (!count || GameState != 2) return;
    for (int k = 0; k < count; ++k) {
      const uint8_t* r = data + k * PosPacketSize;
      const int d = Behind(r);
      // Records slightly ahead of this clock have a negative d and pass; the unsigned subtraction
      // then adds the lead. ApplyTcpPositions refuses them.
      if (d < GuestLate) ApplyPosPacket(r, NetTime - (uint32_t)d - ReplayBase, -1, "UDP");
    }
    return;
  }
  // Datagrams that are not position records go to the hello handler in whatever state the game is.
  if (!count) {
    if (UdpHelloHandler) UdpHelloHandler(data, n, from);
    return;
  }
  if (GameState != 2) return;
  const int entry = FindSender(data, count, from);
  if (entry < 0) return;
  const int conn = IPClients[entry].ConnIndex;
  for (int k = 0; k < count; ++k) {
    const uint8_t* r = data + k * PosPacketSize;
    const int d = Behind(r);
    if (d >= HostLate) continue;
    const uint32_t time = NetTime - (uint32_t)d - ReplayBase;
    // Only records that were applied are queued, so stale ones and those for cars the sender does
    // not own go no further.
    if (ApplyPosPacket(r, time, conn, "UDP")) Store(r, time, entry);
  }
}

void ApplyTcpPositions(const uint8_t* data, int n, int sender) {
  const int count = CountPosPackets(n);
  for (int k = 0; k < count; ++k) {
    const uint8_t* r = data + k * PosPacketSize;
    const int d = Behind(r);
    if (d >= 0 && d < GuestLate) ApplyPosPacket(r, NetTime - (uint32_t)d - ReplayBase, sender, "TCP");
  }
}

void RelayPositions() {
  if (!RelayCount) return;
  for (int i = 0; i < IPClientCount; ++i) {
    if (IPClients[i].ConnIndex >= ConnectionCount) continue;  // still joining
    uint8_t datagram[3 * PosPacketSize];
    int fill = 0;
    for (int k = 0; k < RelayCount; ++k) {
      // A guest does not get its own records back. The rest go out three to a datagram: seven
      // records make 3, 3 and 1.
      if (Relay[k].From == i) continue;
      std::memcpy(datagram + fill, Relay[k].Record, PosPacketSize);
      fill += PosPacketSize;
      if (fill == 3 * PosPacketSize) SendToGuest(i, datagram, fill), fill = 0;
    }
    if (fill) SendToGuest(i, datagram, fill);
  }
  RelayCount = 0;
}

void SendCarStates() {
  Race* race = CurrentRace;
  if (!race || GameState != 2 || ExitRequest || OnlineMode == ONLINE_NONE || !NoPendingVoteAction() || race->StepCounter < 100)
    return;
  uint8_t datagram[3 * PosPacketSize];
  int count = 0;
  const int rate = Config::PacksPerSec >= 3 ? Config::PacksPerSec : 3;
  // The limit of three is also the size of the datagram buffer.
  for (int i = 0; i < race->SlotCount && count < MaxSendsPerFrame; ++i) {
    RacePlayer& slot = race->Slots[i];
    if (slot.Info.Connection != OwnConnIndex || !slot.Car) continue;
    // Built straight into the next free place; if the record turns out not to be due, count stays
    // and the next car overwrites it.
    uint8_t* record = datagram + count * PosPacketSize;
    if (!BuildPosPacket(slot, record)) continue;
    PlayerPositions& p = Players[slot.Info.PlayerId];
    // Must run while LastSent still holds the previous record, as the comparison is against that.
    Decay(p, record, race->StepCounter);
    // A change in bytes 8 to 10 drops the credit at once, leaving only the shortest wait.
    if (p.HasSent && std::memcmp(record + 8, p.LastSent + 8, 3) != 0) p.Credit = 0;
    // The wait is the larger of the rate's interval and the credit's. At 4 a second the shortest
    // is 25 steps; full credit gives 128. If the values differ by 256 on every step, credit and
    // elapsed time meet at 64.
    const int wait = 100 / rate > p.Credit / 256 ? 100 / rate : p.Credit / 256;
    if (p.HasSent && (int32_t)(race->StepCounter - (p.LastSendStep + (uint32_t)wait)) < 0) continue;
    std::memcpy(p.LastSent, record, PosPacketSize);
    p.LastSendStep = race->StepCounter;
    p.Credit = SendCreditFull;
    p.HasSent = 1;
    ++count;
  }
  if (!count) return;
  const int n = count * PosPacketSize;
  if (PositionsSentHook) PositionsSentHook(datagram, n);
  if (IsHost) {
    for (int i = 0; i < CountJoinedConns(); ++i) SendToGuest(i, datagram, n);
  } else {
    SendUDPToHost(datagram, n);
  }
}

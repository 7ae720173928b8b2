/*
 * Runs the sending side and the timing of the controller link. Initialise opens the socket and
 * waits in state 1; once the receiving side accepts a controller, Poll sends changed states and
 * periodic reports, checks time-outs, resends what was not acknowledged and hands on waiting
 * datagrams. Reliable packets pass through Send and are then copied to a queue, which they leave
 * when acknowledged or given up. The peer, the clock and the sequence live in Link, shared with
 * the receiving code.
 */
#include "remote/tessel.h"

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "net/connect_slots.h"
#include "platform/clock.h"
#include "platform/net_sockets.h"
#include "remote/tessel_link.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

int TesselState = 0;
uint8_t TesselFlags = 0;
char TesselPort[8] = "0";

TesselLink Link;

namespace {

void (*SendHook)(const void*, int) = nullptr;

struct QueuedPacket {
  uint32_t TimeSent;
  uint8_t Tries, Length;
  uint16_t Sequence;
  uint8_t Packet[Tessel::MaxPacket];
};
// Ordered from oldest to newest; the first Queued entries are in use, and removal closes the gap
// to keep that order.
QueuedPacket Queue[Tessel::QueueSize];
int Queued = 0;

void DropQueued(int i) {
  if (!(TesselFlags & TESSEL_QUIET)) {
    char line[64];
    snprintf(line, sizeof line, "Tessel : discarding unacknowledged packet (%d)", Queue[i].Sequence);
    AddMessage(line, &TextPalette.LightRed, -1);
  }
  memmove(&Queue[i], &Queue[i + 1], sizeof(QueuedPacket) * (size_t)(Queued - i - 1));
  --Queued;
}

int InitFail(const char* why) {
  char line[64];
  snprintf(line, sizeof line, "Tessel::Initialise : %s", why);
  AddMessage(line, &TextPalette.LightRed, -1);
  return 0;
}

// The bind address: the port text, and "Game IP " when it is an address.
NetAddress BindAddress() {
  NetAddress at{0, (uint16_t)ParsePort(TesselPort)};
  uint32_t ip = 0;
  // The setting is used only if it begins with a digit and resolves; otherwise the address stays
  // 0.
  if (Config::GameIP[0] >= '0' && Config::GameIP[0] <= '9' && ResolveIPv4(Config::GameIP, &ip)) at.Ip = ip;
  return at;
}

void Resend(uint32_t now) {
  for (int i = 0; i < Queued;) {
    QueuedPacket& q = Queue[i];
    // The unsigned difference stays right when the millisecond clock wraps.
    if (now - q.TimeSent < 4000) {
      ++i;
      continue;
    }
    // Tries starts at 1 with the first sending, so a packet goes out at most 16 times, at least 4
    // s apart, and is then dropped.
    if (q.Tries > 15) {
      // The next packet moves into place i, so i must not advance.
      DropQueued(i);
      continue;
    }
    ++q.Tries;
    q.TimeSent = now;
    // The plain Send keeps the sequence already in the packet, which the acknowledgement must
    // match.
    Tessel::Send(q.Packet, q.Length);
    ++i;
  }
}

}  // namespace

void TesselClose() {
  if (TesselState) TesselState = 1;
  Queued = 0;
}

int AcknowledgePacket(uint16_t sequence) {
  for (int i = 0; i < Queued; ++i)
    if (Queue[i].Sequence == sequence) {
      memmove(&Queue[i], &Queue[i + 1], sizeof(QueuedPacket) * (size_t)(Queued - i - 1));
      --Queued;
      return 1;
    }
  return 0;
}

int QueuedPacketCount() { return Queued; }

namespace Tessel {

int Initialise() {
  Shutdown();
  const NetAddress at = BindAddress();
  if (!at.Port) return InitFail("bind failed");
  Link.Socket = UdpOpen(at);
  if (Link.Socket < 0) return InitFail("bind failed");
  TesselState = 1;
  return 1;
}

void Shutdown() {
  if (TesselState == 2) TesselClose();
  if (Link.Socket >= 0) SocketClose(Link.Socket);
  Link.Socket = -1;
  TesselState = 0;
  TesselFlags = 0;
}

int IsReporting() { return TesselState == 2 && (TesselFlags & TESSEL_REPORTS); }

void Send(const void* data, int size) {
  if (TesselState != 2) return;
  // The hook gets the packet even when no socket is open.
  if (SendHook) SendHook(data, size);
  if (Link.Socket < 0) return;
  NetAddress to = Link.Peer;
  // A reply port of 0 leaves the port the controller sent from.
  if (Link.ReplyPort) to.Port = Link.ReplyPort;
  SocketSendTo(Link.Socket, data, size, to);
}

void SendSmall(const char* id, int32_t value) {
  uint8_t p[8] = {(uint8_t)id[0], (uint8_t)id[1], (uint8_t)id[2], 0};
  for (int i = 0; i < 4; ++i) p[4 + i] = (uint8_t)((uint32_t)value >> (8 * i));
  Send(p, 8);
}

void SendReliable(void* data, int size) {
  if (TesselState != 2 || size < 6 || size > MaxPacket) return;
  // After 65535 the sequence returns to 1, so 0 is never given to a packet.
  Link.Sequence = (uint16_t)(Link.Sequence == 65535 ? 1 : Link.Sequence + 1);
  uint8_t* p = (uint8_t*)data;
  p[size - 2] = (uint8_t)Link.Sequence;
  p[size - 1] = (uint8_t)(Link.Sequence >> 8);
  Send(p, size);
  if (!(TesselFlags & TESSEL_RELIABLE)) return;
  // A full queue gives up its oldest packet to make room for the new one.
  if (Queued == QueueSize) DropQueued(0);
  QueuedPacket& q = Queue[Queued++];
  // Link.Now is the time of the last Poll or accepted connection, not of this call.
  q.TimeSent = Link.Now;
  q.Tries = 1;
  q.Length = (uint8_t)size;
  q.Sequence = Link.Sequence;
  memcpy(q.Packet, p, (size_t)size);
}

void Poll() {
  if (TesselState == 0 || Link.Socket < 0) return;
  Link.Now = TimeGetTime();
  if (TesselState == 2) {
    uint8_t state[28];
    BuildState(state);
    if (memcmp(state, Link.LastState, sizeof state) != 0) {
      memcpy(Link.LastState, state, sizeof state);
      Send(state, sizeof state);
    }
    // The signed difference works across a clock wrap.
    if (Link.ReportInterval && (int32_t)(Link.Now - Link.NextReport) >= 0 && (TesselFlags & TESSEL_REPORTS)) {
      if (TesselFlags & TESSEL_CAR_INFO) SendCarInfo();
      else SendNodeLap();
      // Adding the interval to the planned time, not to the present, keeps the rhythm; after a
      // long frame the missed reports follow one per Poll.
      Link.NextReport += (uint32_t)Link.ReportInterval;
    }
    if (Link.Now - Link.LastReceive > 120000) {
      AddMessage("Tessel timeout : waiting for connection", &TextPalette.LightGrey, -1);
      TesselClose();
    } else if ((TesselFlags & TESSEL_KEEP_ALIVE) && Link.Now - Link.LastReply > 20000) {
      SendSmall("ACK", 0);
      // Counting the ACK as a reply spaces further ones 20 s apart.
      Link.LastReply = Link.Now;
    }
    if ((TesselFlags & TESSEL_RELIABLE) && (int32_t)(Link.Now - Link.NextResend) >= 0) {
      Resend(Link.Now);
      Link.NextResend += 100;
    }
  }
  uint8_t buffer[MaxPacket];
  // At most 256 datagrams are taken per call, so steady traffic cannot hold up the frame. The
  // socket is tested again before each read.
  for (int i = 0; i < 256 && Link.Socket >= 0; ++i) {
    NetAddress from{};
    const int n = SocketRecvFrom(Link.Socket, buffer, sizeof buffer, &from);
    if (n < 0) break;
    ReceiveTesselPacket(buffer, n, from);
  }
}

void SetSendHook(void (*hook)(const void* data, int size)) { SendHook = hook; }

}  // namespace Tessel

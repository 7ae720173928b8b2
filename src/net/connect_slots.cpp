/*
 * Opens TCP connections on worker threads and hands each finished one to the client table. The
 * main thread picks a free slot, StartClientConnect passes the parameters through one shared
 * block, and ClientConnect connects, sends the handshake and publishes the entry. The slot's
 * state, progress and error are atomics that both sides use, while IPClientLock guards the table.
 * A thread object outlives its thread and is joined by the slot's next start or by
 * JoinConnectThreads.
 */
#include "net/connect_slots.h"

#include <cstring>

#include "net/ip_clients.h"
#include "platform/clock.h"
#include "platform/net_sockets.h"
#include "platform/worker_thread.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

ConnectSlot ConnectSlots[ConnectSlotCount];
int (*SendConnectHandshake)(IPClientInfo& entry, int kind) = nullptr;

namespace {

// The parameters of the thread being started; copied by it before the
// starter goes on.
struct ConnectParameters {
  NetAddress To;
  int ConnIndex, SendHandshake, Kind;
};
ConnectParameters Parameters;
// 1 from the start of a thread until it has copied Parameters and begun its connect; the block is
// shared by all slots, so only one start may be under way.
std::atomic<int> ParametersWaiting{0};
WorkerThread* Threads[ConnectSlotCount];

int Cancelled(int slot) { return ConnectSlots[slot].State.load() == SLOT_CANCELLED; }

// Ends a failed attempt. A cancelled one leaves no error, and the slot goes free last, so whoever
// sees it free also sees the error.
void Finish(int slot, IPClientInfo& entry, int error) {
  {
    std::lock_guard<std::mutex> hold(IPClientLock);
    if (!Cancelled(slot)) ConnectSlots[slot].Error = (uint8_t)error;
  }
  FreeIPClientInfo(entry);
  ConnectSlots[slot].State = SLOT_FREE;
}

void ClientConnect(int slot) {
  IPClientInfo entry;
  InitIPClientInfo(entry);
  const ConnectParameters p = Parameters;
  int s = -1;
  int r = TcpConnectStart(p.To, &s);
  entry.Socket = s;
  ParametersWaiting = 0;
  if (s < 0) return Finish(slot, entry, CONNECT_ERROR_SOCKET);
  // The connect is polled in short slices so that a cancel is seen.
  while (r == 0 && !Cancelled(slot)) r = TcpConnectWait(s, 100);
  if (r < 0 || Cancelled(slot)) return Finish(slot, entry, CONNECT_ERROR_FAILED);
  std::unique_lock<std::mutex> hold(IPClientLock);
  if (Cancelled(slot) || IPClientCount >= MaxIPClients) {
    // Finish takes the same lock, and a std::mutex locked twice by one thread deadlocks.
    hold.unlock();
    return Finish(slot, entry, CONNECT_ERROR_FAILED);
  }
  ConnectSlots[slot].Progress = CONNECT_CONNECTED;
  entry.ConnIndex = p.ConnIndex;
  entry.TcpPeer = p.To;
  FormatIPv4(p.To.Ip, entry.AddressText);
  const int at = IPClientCount;
  // The entry sits one past the counted ones until IPClientCount is raised, so a failed handshake
  // can wipe it without the count ever having covered it.
  IPClients[at] = entry;
  if (p.SendHandshake && SendConnectHandshake && !SendConnectHandshake(IPClients[at], p.Kind)) {
    ConnectSlots[slot].Error = CONNECT_ERROR_HANDSHAKE;
    FreeIPClientInfo(IPClients[at]);
    std::memset(&IPClients[at], 0, sizeof(IPClientInfo));
    // 0 can be a valid socket number, so the zeroed entry needs -1.
    IPClients[at].Socket = -1;
    ConnectSlots[slot].State = SLOT_FREE;
    return;
  }
  IPClientCount = at + 1;  // published last
  ConnectSlots[slot].Progress = CONNECT_IN_TABLE;
  ConnectSlots[slot].State = SLOT_FREE;
}

void Log(const char* format, int value) {
  if (NetworkDebug) AddMessageInt(format, value, &LightGrey);
}

}  // namespace

int ParsePort(const char* text) {
  if (!text || !*text) return 0;
  long v = 0;
  for (const char* c = text; *c; ++c) {
    // Testing v before the multiplication bounds it at 655359, however long the text; 70000 leaves
    // the loop whole and fails the last test.
    if (*c < '0' || *c > '9' || v > 65535) return 0;
    v = v * 10 + (*c - '0');
  }
  return v >= 1 && v <= 65535 ? (int)v : 0;
}

int FindFreeThreadSlot() {
  for (int i = 0; i < ConnectSlotCount; ++i)
    if (ConnectSlots[i].State.load() == SLOT_FREE) return i;
  return -1;
}

int StartClientConnect(int slot, const char* address, const char* port, int connIndex, int sendHandshake, int kind) {
  if (slot < 0 || slot >= ConnectSlotCount || ConnectSlots[slot].State.load() != SLOT_FREE) return 0;
  JoinWorkerThread(Threads[slot]);  // an earlier thread of this slot has ended
  Threads[slot] = nullptr;
  ConnectSlot& s = ConnectSlots[slot];
  s.Progress = CONNECT_NONE;
  s.Error = CONNECT_ERROR_NONE;
  uint32_t ip = 0;
  const int portNumber = ParsePort(port);
  if (!ResolveIPv4(address, &ip) || !portNumber) {
    s.Error = CONNECT_ERROR_RESOLVE;
    return 0;
  }
  Parameters = ConnectParameters{NetAddress{ip, (uint16_t)portNumber}, connIndex, sendHandshake, kind};
  // Set before the thread exists, as the thread may set the slot free again at once.
  s.State = SLOT_RUNNING;
  Log("Thread slot %d", slot);
  ParametersWaiting = 1;
  Threads[slot] = StartWorkerThread(ClientConnect, slot);
  if (!Threads[slot]) {
    ParametersWaiting = 0;
    s.State = SLOT_FREE;
    return 0;
  }
  while (ParametersWaiting.load()) Sleep(1);
  return 1;
}

void CancelClientConnect(int slot) {
  if (slot < 0 || slot >= ConnectSlotCount) return;
  uint8_t running = SLOT_RUNNING;
  // Only a running slot changes: a free one marked cancelled would have no thread to free it.
  ConnectSlots[slot].State.compare_exchange_strong(running, SLOT_CANCELLED);
}

void ReportClientConnectError(int slot) {
  static const char* const texts[] = {nullptr,
                                      "ClientConnect : connect failed",
                                      "ClientConnect : WSAEventSelect failed",
                                      "ClientConnect : failed to send handshake",
                                      "ClientConnect : Cannot resolve address",
                                      "ClientConnect : Error opening socket"};
  if (slot < 0 || slot >= ConnectSlotCount) return;
  const int e = ConnectSlots[slot].Error;
  if (e >= 1 && e <= 5) AddErrorMessage(texts[e]);
}

void JoinConnectThreads() {
  // All are cancelled before the first join, so the threads wind down side by side.
  for (int i = 0; i < ConnectSlotCount; ++i) CancelClientConnect(i);
  for (int i = 0; i < ConnectSlotCount; ++i) {
    JoinWorkerThread(Threads[i]);
    Threads[i] = nullptr;
  }
}

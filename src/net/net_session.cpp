/*
 * Opens, polls and closes the sockets that serve the IPClients table. InitNetwork prepares the
 * shared state and, for a server, both listening sockets; a guest gets its UDP socket from
 * UDPConnect. From then on PollConnections passes stream bytes through ReassembleStream to
 * HandleTCPPacket, and PollUDP passes datagrams to ReceiveUDP. NetworkInitialised gates both
 * polls, and CloseNetwork clears it together with the sockets and the table.
 */
#include "net/net_session.h"

#include <cstring>

#include "frame/config_keys.h"
#include "frame/crc.h"
#include "frame/globals.h"
#include "net/car_positions.h"
#include "net/connect_slots.h"
#include "net/connection.h"
#include "net/guest_join.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

int NetworkInitialised = 0;
int IsHost = 1;
int ListenSocket = -1;
int UdpSocket = -1;
int JoinState = JS_NONE;
int UdpWorks = 0;
uint32_t LastUdpSend = 0;
uint8_t SessionIdCounter = 0;
void (*JoinMessageHandler)(int index, int length, const uint8_t* body) = nullptr;
void (*UdpHelloHandler)(const uint8_t* data, int n, const NetAddress& from) = nullptr;

namespace {

void Fail(const char* text) { AddErrorMessage(text); }

void CloseSocket(int& s) {
  SocketClose(s);
  s = -1;
}

// A received stream message: the entry may be freed by its handler.
void OnMessage(int index, int length, const uint8_t* body) { HandleTCPPacket(index, length, body); }

// Reads everything waiting on entry i; a close or a broken stream frees it.
void ReadEntry(int i) {
  uint8_t buffer[StreamBufferSize];
  for (;;) {
    IPClientInfo& e = IPClients[i];
    // A handler run in the previous pass may have freed the entry or marked it fatal, so both are
    // tested before each read.
    if (e.Socket < 0 || e.Fatal) return;
    const int n = SocketRecv(e.Socket, buffer, sizeof buffer);
    // Only the would-block error means that nothing more is waiting. A result of 0 is the peer's
    // orderly close and other errors are failures; both free the entry.
    if (n < 0 && SocketLastError() == SOCKERR_WOULDBLOCK) return;
    if (n <= 0) {
      if (n < 0) ReportNetworkError(-1, SocketLastError(), &e.LastError, 0);
      FreeIPClientInfo(e);
      return;
    }
    if (ReassembleStream(e, buffer, n, i, OnMessage)) {
      if (NetworkDebug) AddMessage("Stream error : length 0", &LightRed, -1);
      FreeIPClientInfo(IPClients[i]);
      return;
    }
  }
}

void AcceptWaiting() {
  for (;;) {
    NetAddress peer{};
    const int s = TcpAccept(ListenSocket, &peer);
    if (s < 0) return;
    AcceptJoiner(s, peer);
  }
}

}  // namespace

int GamePortNumber() {
  const int port = ParsePort(Config::GamePort);
  return port ? port : DefaultGamePort;
}

uint32_t GameBindAddress() {
  uint32_t ip = 0;
  // Text that starts with a digit but does not resolve also falls back to 0.
  if (Config::GameIP[0] >= '0' && Config::GameIP[0] <= '9' && ResolveIPv4(Config::GameIP, &ip)) return ip;
  return 0;
}

int SetupServerSocket() {
  const NetAddress at{GameBindAddress(), (uint16_t)GamePortNumber()};
  ListenSocket = TcpListen(at, 5);
  if (ListenSocket < 0) {
    Fail(SocketLastError() == SOCKERR_INVAL ? "SetupServerSocket : bind failed" : "SetupServerSocket : Error opening socket");
    return 0;
  }
  UdpSocket = UdpOpen(at);
  if (UdpSocket < 0) {
    Fail(SocketLastError() == SOCKERR_INVAL ? "SetupUDPSocket : bind failed" : "SetupUDPSocket : Error opening socket");
    // Without UDP the listener is closed again, so a failure leaves neither socket open.
    CloseSocket(ListenSocket);
    return 0;
  }
  return 1;
}

int InitNetwork(int server) {
  if (NetworkInitialised) return 1;
  // Entry 0 of a CRC table is 0 even when built, so entry 1 is the one that tells.
  if (!CrcTable[1]) BuildCrcTable();  // the password answers and car-data sums
  for (ConnectSlot& s : ConnectSlots) s.State = SLOT_FREE, s.Progress = CONNECT_NONE, s.Error = CONNECT_ERROR_NONE;
  RemoveAllIPClients();
  SessionIdCounter = (uint8_t)StepFrameRandom();
  ClearJoiners();
  IsHost = 1;
  JoinState = JS_NONE;
  JoinMessageHandler = HandleNewcomerPacket;
  UdpHelloHandler = HandleUdpHello;
  SendConnectHandshake = SendJoinHandshake;
  // A guest replaces the host defaults set just above. When the server's sockets fail,
  // NetworkInitialised stays 0, so a later call starts over.
  if (!server) IsHost = 0, JoinMessageHandler = HandleJoinMessage;
  else if (!SetupServerSocket()) {
    if (DedicatedMode == 2 || DedicatedMode == 3) AddErrorMessage("error");
    return 0;
  }
  UdpWorks = 0;
  LastUdpSend = GameTime;
  NetworkInitialised = 1;
  return 1;
}

int UDPConnect(const char* address, const char* port) {
  uint32_t ip = 0;
  const int portNumber = ParsePort(port);
  // Closed before the address is checked, so a new attempt does not leak the old socket and a bad
  // address also leaves UdpSocket at -1.
  CloseSocket(UdpSocket);
  if (!ResolveIPv4(address, &ip) || !portNumber) {
    AddMessage("UDPConnect : connect failed", &Grey, -1);
    return 0;
  }
  // Address and port 0 let the system choose the local end.
  UdpSocket = UdpOpen(NetAddress{0, 0});
  if (UdpSocket < 0) {
    AddMessage("UDPConnect : could not create socket", &Grey, -1);
    return 0;
  }
  if (UdpConnect(UdpSocket, NetAddress{ip, (uint16_t)portNumber}) != 1) {
    AddMessage("UDPConnect : connect failed", &Grey, -1);
    CloseSocket(UdpSocket);
    return 0;
  }
  return 1;
}

void CloseNetwork() {
  // Comes before the early return, so the connect threads are joined even when no network is open.
  JoinConnectThreads();
  if (!NetworkInitialised) return;
  CloseSocket(ListenSocket);
  CloseSocket(UdpSocket);
  ClearJoiners();
  RemoveAllIPClients();
  IsHost = 1;
  JoinState = JS_NONE;
  UdpWorks = 0;
  NetworkInitialised = 0;
}

int SendUDPToGuest(int index, const void* data, int n) {
  if (index < 0 || index >= IPClientCount || UdpSocket < 0) return 0;
  IPClientInfo& e = IPClients[index];
  if (!e.UdpPeer.Port) return 0;
  const int r = SocketSendTo(UdpSocket, data, n, e.UdpPeer);
  if (r <= 0 && NetworkDebug) ReportNetworkError(r, SocketLastError(), &e.LastError, 1);
  return r > 0;
}

int SendUDPToHost(const void* data, int n) {
  if (UdpSocket < 0) return 0;
  // Set whether or not the send succeeds, so after a failure the empty datagram of PollUDP still
  // waits its full interval.
  LastUdpSend = GameTime;
  // A refused datagram (nothing listening yet) is not fatal here.
  return SocketSend(UdpSocket, data, n) > 0;
}

int IsLiveOnlineHost() { return OnlineMode == ONLINE_HOST && ConnectionCount > 1; }

int CountJoinedConns() {
  const int n = IPClientCount;
  // With three entries and a guest under admission the result is 2.
  return JoinState > JS_ACCEPTED && n > 0 ? n - 1 : n;
}

int FindIPClientInfo(int connIndex) {
  for (int i = 0; i < IPClientCount; ++i)
    if (IPClients[i].ConnIndex == connIndex) return i;
  if (NetworkDebug) AddMessageInt("Could not find connection %d's client info", connIndex, &LightGrey);
  return -1;
}

void PollConnections() {
  if (!NetworkInitialised) return;
  SocketPoll list[MaxIPClients + 1];
  int n = 0;
  // The first count places of the list match the table indexes; the listener, when there is one,
  // comes last, at n - 1.
  const int count = IPClientCount;
  for (int i = 0; i < count; ++i) list[n++] = SocketPoll{IPClients[i].Socket, 0, 0, 0, 0};
  if (IsHost && ListenSocket >= 0) list[n++] = SocketPoll{ListenSocket, 0, 0, 0, 0};
  if (PollSockets(list, n, 0) <= 0) {
    // An idle or failed poll still serves the joiners and flushes the batches, so neither depends
    // on incoming data.
    if (IsHost) PollJoiners();
    return FlushConnBatches();
  }
  for (int i = 0; i < count; ++i)
    if (list[i].Socket >= 0 && (list[i].Readable || list[i].HangUp)) ReadEntry(i);
  // Accepting follows the reads, because a new entry has no place in the list polled above.
  if (IsHost && ListenSocket >= 0 && list[n - 1].Readable) AcceptWaiting();
  if (IsHost) PollJoiners();
  FlushConnBatches();
}

void PollUDP() {
  if (!NetworkInitialised || UdpSocket < 0) return;
  uint8_t data[512];
  for (;;) {
    NetAddress from{};
    const int n = SocketRecvFrom(UdpSocket, data, sizeof data, &from);
    if (n < 0) {
      // On a connected UDP socket the refusal of an earlier datagram is reported by a later
      // receive; it ends this poll without a log line.
      if (SocketLastError() == SOCKERR_WOULDBLOCK || SocketLastError() == SOCKERR_REFUSED) break;
      if (NetworkDebug) ReportNetworkError(-1, SocketLastError(), nullptr, 1);
      break;
    }
    ReceiveUDP(data, n, from);
  }
  // After more than 2000 of GameTime without a send the guest sends an empty datagram. That sets
  // LastUdpSend, so the next one waits as long again.
  if (IsHost) RelayPositions();
  else if (UdpWorks && GameTime - LastUdpSend > 2000) SendUDPToHost(data, 0);
}

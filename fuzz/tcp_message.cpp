// Fuzzes the game-phase messages and datagrams a computer receives: the first
// byte picks host or guest and the sending entry, the next one how many bytes
// form the TCP stream (cut into messages and handled as blocks, single
// packets, packets through the host and positions); the rest is one datagram
// from a known or an unknown address. The table and the rings stay in range.
#include <cstring>

#include "frame/crc.h"
#include "frame/globals.h"
#include "fuzz_support.h"
#include "net/car_positions.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/ip_clients.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "race/race.h"

namespace {

void Handle(int index, int length, const uint8_t* body) { HandleTCPPacket(index, length, body); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 8192) return 0;
  BuildCrcTable();
  const int host = data[0] & 1;
  OnlineMode = host ? ONLINE_HOST : ONLINE_GUEST;
  IsHost = host;
  GameState = 2;
  InitGameSession(4, host ? 0 : 1);
  for (int i = 0; i < 4; ++i) Connections[i].UCID = (uint8_t)(i + 1), Connections[i].NumToForward = 3;
  Race race;
  CurrentRace = &race;
  for (int i = 0; i < 4; ++i) {
    PlayerInfo p{};
    p.Connection = (uint8_t)i;
    p.PlayerId = (uint8_t)(i + 1);
    race.AddPlayer(p);
  }
  for (int i = 0; i < 3; ++i) {
    InitIPClientInfo(IPClients[i]);
    IPClients[i].Active = 1;
    IPClients[i].ConnIndex = host ? i + 1 : 0;
    IPClients[i].TcpPeer = NetAddress{IPv4Loopback, (uint16_t)(5000 + i)};
  }
  IPClientCount = 3;
  const int entry = (data[0] >> 1) % 3;
  const size_t streamBytes = data[1] * 16u < size - 2 ? data[1] * 16u : size - 2;
  ReassembleStream(IPClients[entry], data + 2, (int)streamBytes, entry, Handle);
  const uint8_t* datagram = data + 2 + streamBytes;
  const int n = (int)(size - 2 - streamBytes);
  ReceiveUDP(datagram, n, NetAddress{IPv4Loopback, (uint16_t)(n & 1 ? 5001 : 9)});
  RelayPositions();
  FUZZ_CHECK(IPClientCount >= 0 && IPClientCount <= MaxIPClients);
  FUZZ_CHECK(ConnectionCount >= 0 && ConnectionCount <= MaxConnections);
  for (int i = 0; i < ConnectionCount; ++i) FUZZ_CHECK(Connections[i].RingUsed >= 0 && Connections[i].RingUsed <= RingSize);
  while (ConnectionCount > 0 && (int32_t)(NetStepClock - Connections[0].BlocksReceived) < 0 && NetStepClock < 200) ProcessIncoming();
  RemoveAllIPClients();
  CurrentRace = nullptr;
  InitGameSession(0, 0);
  OnlineMode = ONLINE_NONE;
  IsHost = 1;
  GameState = 1;
  return 0;
}

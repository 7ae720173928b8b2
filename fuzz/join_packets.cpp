// Fuzzes the join phase: the first byte picks the host's side (the joiner
// queue, the UDP hello and the newcomer's packets) or the guest's (join-phase
// bodies and start-state packets in a join state the second byte picks);
// the rest is a sequence of messages (a length byte and the body, a selector
// byte first on the host). Sends go nowhere; the queue, the table, the race
// and every text stay in bounds.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "frame/config_keys.h"
#include "frame/crc.h"
#include "frame/globals.h"
#include "fuzz_support.h"
#include "net/bans.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/guest_join.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "race/race.h"

namespace {

int Sink(int, const void*, int n) { return n; }

int FakeSocket() { return open("/dev/null", O_RDWR | O_CLOEXEC); }

void HostSide(const uint8_t* data, size_t size) {
  OnlineMode = ONLINE_HOST;
  IsHost = 1;
  InitGameSession(1, 0);
  Connections[0].UCID = 1;
  for (int i = 0; i < 3; ++i) AcceptJoiner(FakeSocket(), NetAddress{IPv4Loopback, (uint16_t)(4000 + i)});
  size_t at = 0;
  while (at + 2 <= size) {
    const int selector = data[at], n = data[at + 1];
    at += 2;
    if (n == 0 || at + (size_t)n > size) break;
    const uint8_t* body = data + at;
    at += (size_t)n;
    if (selector == 0xFF) {
      HandleUdpHello(body, n, NetAddress{IPv4Loopback, 7000});
    } else if (selector == 0xFE) {
      if (IPClientCount > 0) HandleTCPPacket(IPClientCount - 1, n, body);
    } else if (selector == 0xFD) {
      SendGuestList();
    } else if (selector == 0xFC) {
      if (n >= 60) HandleNewUser(body, n, 0);  // as at the step, which holds it to its size
    } else if (JoinerCount > 0) {
      HandleJoinerPacket(selector % JoinerCount, n, body);
    }
    FUZZ_CHECK(JoinerCount >= 0 && JoinerCount <= MaxJoiners);
    FUZZ_CHECK(IPClientCount >= 0 && IPClientCount <= MaxIPClients);
    FUZZ_CHECK(JoinState >= JS_NONE && JoinState <= JS_ERROR);
  }
  PollJoiners();
  ClearJoiners();
}

void GuestSide(int state, const uint8_t* data, size_t size) {
  OnlineMode = ONLINE_NONE;
  IsHost = 0;
  InitGameSession(0, 1);
  InitIPClientInfo(IPClients[0]);
  IPClients[0].Socket = FakeSocket();
  IPClients[0].Active = 1;
  IPClientCount = 1;
  std::memset(&Join, 0, sizeof Join);
  static const int States[] = {11, 17, 20, 24, 25};
  Join.State = States[state % 5];
  Join.Slot = -1;
  if (Join.State >= 24) CurrentRace = new Race;
  size_t at = 0;
  while (at + 1 <= size && !Join.Cancel) {
    const int n = data[at++];
    if (n == 0 || at + (size_t)n > size) break;
    HandleJoinMessage(0, n, data + at);
    at += (size_t)n;
    FUZZ_CHECK(ConnectionCount >= 0 && ConnectionCount <= MaxConnections);
    FUZZ_CHECK(Join.State >= 0 && Join.State <= 25);
    FUZZ_CHECK(memchr(Join.Track, 0, sizeof Join.Track) && memchr(Join.HostName, 0, sizeof Join.HostName));
    if (CurrentRace) FUZZ_CHECK(CurrentRace->SlotCount >= 0 && CurrentRace->SlotCount <= Race::MaxSlots);
  }
  delete CurrentRace;
  CurrentRace = nullptr;
  RemoveAllIPClients();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int once = [] {
    MakeFuzzProgramFolder("kivora_join", nullptr, 0);
    return 1;
  }();
  (void)once;
  if (size < 2 || size > 4096) return 0;
  BuildCrcTable();
  StreamSend = Sink;
  NetworkDebug = data[0] & 2;
  Config::MaxConns = 8;
  Config::GamePass[0] = (data[0] & 4) ? 'p' : 0, Config::GamePass[1] = 0;
  Config::GameAdmin[0] = 0;
  Config::MPRules = 0x7FFFF, Config::MPFlags = 35;
  GameTime = 100000;
  if (data[0] & 1) HostSide(data + 1, size - 1);
  else GuestSide(data[1], data + 2, size - 2);
  OnlineMode = ONLINE_NONE;
  IsHost = 1;
  JoinState = JS_NONE;
  InitGameSession(1, 0);
  return 0;
}

// The host's network work for a frame of a 24-computer game (23 guests on
// real 127.0.0.1 TCP sockets): every guest's empty block arrives and is
// forwarded to the 22 others, then the host's own block goes to all 23.
// Reported: CPU per frame and the TCP payload bytes a second each guest
// receives at 100 frames a second (blocks only; without TCP/IP headers, and
// with 40 bytes of them for each of the two sends a guest gets a frame: the
// blocks forwarded while polling, then the host's own). Car positions by UDP at "Packs Per
// Sec " 4 add per guest: up 4 x (68 + 28) bytes a second, down 23 x 4 records
// packed 3 to a datagram: 92 x 68 + 31 x 28 bytes a second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/ip_clients.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "platform/net_sockets.h"

namespace {

enum { Guests = 23, FramesPerSecond = 100 };

int Far[Guests];

void Connect() {
  const int listener = TcpListen(NetAddress{IPv4Loopback, 0}, 32);
  NetAddress at{};
  SocketLocalAddress(listener, &at);
  RemoveAllIPClients();
  for (int i = 0; i < Guests; ++i) {
    if (TcpConnectStart(at, &Far[i]) == 0) TcpConnectWait(Far[i], 2000);
    int near = -1;
    while (near < 0) {
      SocketPoll p{listener, 0, 0, 0, 0};
      PollSockets(&p, 1, 100);
      near = TcpAccept(listener, nullptr);
    }
    SocketSetReceiveBuffer(Far[i], 1 << 20);
    IPClientInfo& e = IPClients[i];
    InitIPClientInfo(e);
    e.Socket = near;
    e.Active = 1;
    e.ConnIndex = i + 1;
    IPClientCount = i + 1;
  }
  SocketClose(listener);
}

long Drain() {
  long total = 0;
  uint8_t buffer[65536];
  for (int i = 0; i < Guests; ++i)
    for (int n; (n = SocketRecv(Far[i], buffer, sizeof buffer)) > 0;) total += n;
  return total;
}

void BM_HostFrame(benchmark::State& state) {
  OnlineMode = ONLINE_HOST;
  IsHost = 1;
  NetworkInitialised = 1;
  GameTime = 1000;
  InitGameSession(Guests + 1, 0);
  for (int i = 0; i <= Guests; ++i) Connections[i].UCID = (uint8_t)(i + 1), Connections[i].NumToForward = Guests;
  Connect();
  long bytes = 0, frames = 0;
  uint8_t block[5] = {0, 0, 0, 0, 0};
  for (auto _ : state) {
    GameTime += 10;
    UpdateNetTime();
    block[1] = (uint8_t)NetTime, block[2] = (uint8_t)(NetTime >> 8);
    for (int g = 0; g < Guests; ++g) HandleTCPPacket(g, 5, block);
    SendGameBlock(1);
    while (NetStepClock + 40 < NetTime && AllConnsStarted()) ProcessIncoming();
    state.PauseTiming();
    bytes += Drain();
    ++frames;
    state.ResumeTiming();
  }
  const double perGuestSecond = (double)bytes / (double)frames / Guests * FramesPerSecond;
  const double headersSecond = 2.0 * FramesPerSecond * 40.0;
  state.counters["block_bytes_per_guest_s"] = perGuestSecond;
  state.counters["block_kbit_per_guest_s"] = perGuestSecond * 8.0 / 1000.0;
  state.counters["with_tcp_ip_headers_kbit_s"] = (perGuestSecond + headersSecond) * 8.0 / 1000.0;
  state.counters["positions_down_kbit_s"] = (92.0 * 68.0 + 31.0 * 28.0) * 8.0 / 1000.0;
  state.counters["positions_up_kbit_s"] = 4.0 * (68.0 + 28.0) * 8.0 / 1000.0;
  RemoveAllIPClients();
  for (int s : Far) SocketClose(s);
  InitGameSession(0, 0);
  NetworkInitialised = 0;
  OnlineMode = ONLINE_NONE;
}
BENCHMARK(BM_HostFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();

// A host and three guests as separate processes on 127.0.0.1, each running
// the network's own code over real sockets, the guests joining through the
// host's admission one at a time, their streams (and datagrams) through a
// relay with delay, jitter and a one-second stall: events queued at random on
// every computer (and host-only packets tried by guests) from the step the
// host names once all have joined must act at the same step everywhere, and
// every computer's sync records must agree.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "net/connect_slots.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/guest_join.h"
#include "net/ip_clients.h"
#include "net/lag_watch.h"
#include "net/net_session.h"
#include "net/network_frame.h"
#include "net/online_session.h"
#include "platform/clock.h"
#include "platform/net_sockets.h"
#include "race/race.h"
#include "ui/message_lines.h"

namespace {

enum { Computers = 4, Steps = 600, EventType = 64, StartMark = 0xEE };

uint64_t Digest = 1469598103934665603ull;
int Events[Computers] = {};
int SyncChecks = 0;
int MostBehind = 0;  // steps the clock ran ahead of the blocks
uint32_t FirstStep = 0xFFFFFFFFu, LastStep = 0xFFFFFFFFu;  // the counted steps, from the host's start packet

void Fold(const void* p, int n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (int i = 0; i < n; ++i) Digest = (Digest ^ b[i]) * 1099511628211ull;
}

void OnStart(const uint8_t*, int, int) {
  FirstStep = NetStepClock + 1;
  LastStep = FirstStep + Steps;
}

int Counted() { return NetStepClock >= FirstStep && NetStepClock < LastStep; }

void OnEvent(const uint8_t* p, int n, int conn) {
  if (conn == 0 && p[3] == StartMark) return OnStart(p, n, conn);
  if (!Counted()) return;
  const uint32_t step = NetStepClock;
  Fold(&step, 4), Fold(&conn, 4), Fold(p, n);
  if (conn >= 0 && conn < Computers) ++Events[conn];
}

void OnSync(uint32_t step, const uint8_t* record) {
  if (step < FirstStep || step >= LastStep) return;
  Fold(&step, 4), Fold(record, SyncRecordSize);
  ++SyncChecks;
}

// The message lines so far, for a failure's report.
std::string Lines() {
  std::string all;
  for (const MessageLine& m : ShownMessages)
    if (m.Text[0]) all += std::string(" / ") + m.Text;
  return all;
}

uint32_t Last = 0, JoinedAt = 0;
// The game clock runs on the real one; packet 34 may raise it.
void Tick() {
  const uint32_t now = TimeGetTime();
  GameTime += now - Last;
  Last = now;
}

void InstallHandlers() {
  SetGamePacketHandler(EventType, OnEvent);
  SyncDigestHook = OnSync;
}

int Frames(uint32_t until, std::mt19937& random, int own) {
  while ((int32_t)(TimeGetTime() - until) < 0) {
    Tick();
    UpdateNetTime();
    NetworkFrameStart(0);
    if (ExitRequest) return 0;
    if (random() % 4 == 0 && FirstStep != 0xFFFFFFFFu) {
      uint8_t event[4] = {EventType, (uint8_t)random(), (uint8_t)random(), (uint8_t)own};
      QueueGamePacket(event, 4);
    }
    // Guests try what only the host may do: it must act nowhere.
    if (own && random() % 50 == 0) {
      const uint8_t delay[4] = {12, 90, 0, 0};
      QueueGamePacket(delay, 4);
    }
    if (!own && random() % 60 == 0) {
      const uint8_t delay[4] = {12, (uint8_t)(random() % 4), 0, 0};
      QueueGamePacket(delay, 4);
    }
    while ((int32_t)(NetStepClock - (NetTime - (uint32_t)NetDelay)) < 0 && AllConnsStarted()) ProcessIncoming();
    const int behind = (int)(NetTime - (uint32_t)NetDelay - NetStepClock);
    if (NetStepClock > 0 && behind > MostBehind) MostBehind = behind;
    NetworkFrameEnd();
    Sleep(1 + random() % 9);
  }
  return 1;
}

// One computer's whole run; the result line goes to the pipe.
std::string RunComputer(int own, int port, int relayPort) {
  char portText[8], relayText[8];
  std::snprintf(portText, sizeof portText, "%d", port);
  std::snprintf(relayText, sizeof relayText, "%d", relayPort);
  std::snprintf(Config::GamePort, sizeof Config::GamePort, "%s", portText);
  std::mt19937 random(1234u + (unsigned)own * 77u);
  Last = TimeGetTime();
  GameTime = 1000;
  const uint32_t begin = TimeGetTime(), giveUp = begin + 40000;
  std::snprintf(Config::PlyName, sizeof Config::PlyName, "Computer %d", own);
  NetworkDebug = getenv("KIVORA_NET_DEBUG") != nullptr;
  Config::MaxConns = Computers;  // "Max Conns " counts the host
  if (own == 0) {
    OnlineMode = ONLINE_HOST;
    if (!InitNetwork(1)) return "no server";
    InitGameSession(1, 0);
    CurrentRace = new Race;  // the guests make theirs when they join
    Connections[0].UCID = (uint8_t)NewPlayerId();
    OwnConnectionName(Connections[0].Name);
    InstallHandlers();
    // The guests join one at a time while the host's steps run.
    while (ConnectionCount < Computers) {
      if (!Frames(TimeGetTime() + 20, random, own)) return "session ended";
      if ((int32_t)(TimeGetTime() - giveUp) > 0) return std::string("guests never came") + Lines();
    }
    JoinedAt = TimeGetTime() - begin;
    const uint8_t start[4] = {EventType, 0, 0, StartMark};
    QueueGamePacket(start, 4);
    NextSyncCheck = NetStepClock + 200;
  } else {
    // Each guest waits its turn, so that admissions follow one another.
    Sleep(300 + 900 * (uint32_t)(own - 1));
    Tick();
    int tries = 0;
    for (;;) {
      if (!StartJoin("127.0.0.1", relayText, "")) return "join refused locally";
      while (JoinFrame(TimeGetTime())) {
        Tick();
        Sleep(1);
      }
      if (Join.Done) {
        JoinedAt = TimeGetTime() - begin;
        break;
      }
      if (++tries == 20 || (int32_t)(TimeGetTime() - giveUp) > 0) return std::string("join failed: ") + Join.Error + Lines();
      Sleep(1000);  // a refused joiner's entry is closed 2 s after its text
    }
    InstallHandlers();
  }  // Run until every computer must have passed the last step, then a little
  // longer so that the others get their blocks.
  while (LastStep == 0xFFFFFFFFu || NetStepClock < LastStep + 60) {
    if (!Frames(TimeGetTime() + 50, random, own)) return "session ended";
    if ((int32_t)(TimeGetTime() - giveUp) > 0) return "steps stalled at " + std::to_string(NetStepClock) + " of " + std::to_string(LastStep) + " joined " + std::to_string(JoinedAt) + Lines();
  }
  Frames(TimeGetTime() + 1500, random, own);
  char line[200];
  std::snprintf(line, sizeof line, "%016llx events %d %d %d %d checks %d delay-refused %d|%d", (unsigned long long)Digest, Events[0],
                Events[1], Events[2], Events[3], SyncChecks, NetDelay < 90, MostBehind);
  CloseNetwork();
  delete CurrentRace;
  CurrentRace = nullptr;
  return line;
}

int FreePort() {
  const int s = TcpListen(NetAddress{IPv4Loopback, 0}, 1);
  NetAddress at{};
  SocketLocalAddress(s, &at);
  SocketClose(s);
  return at.Port;
}

// The relay between the guests and the host: every byte waits a seeded
// delay with jitter (order kept), and one guest's streams stall for a
// second both ways, which holds every computer's steps until it catches up.
struct Relay {
  struct Chunk {
    uint32_t Due;
    std::string Bytes;
  };
  struct Direction {
    int From, To;
    std::deque<Chunk> Waiting;
    uint32_t LastDue = 0;
  };
  int Listener, HostPort;
  std::vector<Direction> Directions;
  // Datagrams pass straight through: one upstream socket per guest address.
  int Datagrams = -1;
  std::vector<std::pair<NetAddress, int>> Upstream;
  std::mt19937 Random{99};
  uint32_t StallFrom = 0, StallTo = 0;

  Relay(int listener, int hostPort) : Listener(listener), HostPort(hostPort) {
    NetAddress at{};
    SocketLocalAddress(listener, &at);
    Datagrams = UdpOpen(NetAddress{IPv4Loopback, at.Port});
  }

  void PumpDatagrams() {
    char buffer[512];
    NetAddress from{};
    int n;
    while (Datagrams >= 0 && (n = SocketRecvFrom(Datagrams, buffer, sizeof buffer, &from)) >= 0) {
      int up = -1;
      for (auto& u : Upstream)
        if (u.first.Ip == from.Ip && u.first.Port == from.Port) up = u.second;
      if (up < 0) Upstream.push_back({from, up = UdpOpen(NetAddress{IPv4Loopback, 0})});
      SocketSendTo(up, buffer, n, NetAddress{IPv4Loopback, (uint16_t)HostPort});
    }
    for (auto& u : Upstream)
      while ((n = SocketRecvFrom(u.second, buffer, sizeof buffer, &from)) >= 0) SocketSendTo(Datagrams, buffer, n, u.first);
  }

  void Accept() {
    const int guest = TcpAccept(Listener, nullptr);
    if (guest < 0) return;
    int host = -1;
    if (TcpConnectStart(NetAddress{IPv4Loopback, (uint16_t)HostPort}, &host) == 0) TcpConnectWait(host, 2000);
    Directions.push_back(Direction{guest, host, {}, 0});
    Directions.push_back(Direction{host, guest, {}, 0});
  }

  void Pump(uint32_t now) {
    for (size_t i = 0; i < Directions.size(); ++i) {
      Direction& d = Directions[i];
      char buffer[4096];
      int n;
      while ((n = SocketRecv(d.From, buffer, sizeof buffer)) > 0) {
        uint32_t due = now + 15 + Random() % 20;
        if (i < 2 && (int32_t)(now - StallFrom) >= 0 && (int32_t)(now - StallTo) < 0) due = StallTo;
        if ((int32_t)(due - d.LastDue) < 0) due = d.LastDue;
        d.LastDue = due;
        d.Waiting.push_back(Chunk{due, std::string(buffer, (size_t)n)});
      }
      while (!d.Waiting.empty() && (int32_t)(now - d.Waiting.front().Due) >= 0) {
        Chunk& c = d.Waiting.front();
        const int sent = SocketSend(d.To, c.Bytes.data(), (int)c.Bytes.size());
        if (sent <= 0) break;
        c.Bytes.erase(0, (size_t)sent);
        if (c.Bytes.empty()) d.Waiting.pop_front();
      }
    }
  }

  void Run(const pid_t* children) {
    const uint32_t start = TimeGetTime();
    StallFrom = start + 6500, StallTo = StallFrom + 1000;  // once every guest has joined
    for (;;) {
      int running = 0;
      for (int k = 0; k < Computers; ++k) {
        siginfo_t info{};
        running += waitid(P_PID, (id_t)children[k], &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
      }
      if (!running || TimeGetTime() - start > 60000) break;
      Accept();
      Pump(TimeGetTime());
      PumpDatagrams();
      Sleep(1);
    }
    for (Direction& d : Directions) SocketClose(d.From);
    for (auto& u : Upstream) SocketClose(u.second);
    SocketClose(Datagrams);
    SocketClose(Listener);
  }
};

// One run of the four computers and the relay: each computer's result line.
void RunOnce(std::string* lines, size_t* relayDirections) {
  const int port = FreePort();
  const int relayListener = TcpListen(NetAddress{IPv4Loopback, 0}, 8);
  NetAddress relayAt{};
  SocketLocalAddress(relayListener, &relayAt);
  int pipes[Computers][2];
  pid_t children[Computers];
  for (int k = 0; k < Computers; ++k) {
    ASSERT_EQ(pipe(pipes[k]), 0);
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) {
      SocketClose(relayListener);
      const std::string line = RunComputer(k, port, relayAt.Port);
      if (write(pipes[k][1], line.c_str(), line.size()) < 0) _exit(2);
      _exit(0);
    }
    close(pipes[k][1]);
  }
  Relay relay(relayListener, port);
  relay.Run(children);
  *relayDirections = relay.Directions.size();
  for (int k = 0; k < Computers; ++k) {
    char buffer[256];
    ssize_t n;
    while ((n = read(pipes[k][0], buffer, sizeof buffer)) > 0) lines[k].append(buffer, (size_t)n);
    close(pipes[k][0]);
    int status = 0;
    waitpid(children[k], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "computer " << k << ": " << lines[k];
  }
}

TEST(Lockstep, FourComputersActOnTheSameEventsAtTheSameSteps) {
  std::string lines[Computers];
  size_t relayDirections = 0;
  // The game port is picked free but may be taken before the host binds it
  // (by another test's socket): then the run repeats on another.
  for (int attempt = 0; attempt < 3; ++attempt) {
    for (std::string& line : lines) line.clear();
    RunOnce(lines, &relayDirections);
    if (lines[0] != "no server") break;
  }
  // A guest refused while another joins tries again through the relay.
  EXPECT_GE(relayDirections, 2u * (Computers - 1)) << "every guest went through the relay";
  for (int k = 0; k < Computers; ++k) RecordProperty("computer" + std::to_string(k), lines[k]);
  if (getenv("KIVORA_NET_DEBUG"))
    for (int k = 0; k < Computers; ++k) std::fprintf(stderr, "computer %d: %s\n", k, lines[k].c_str());
  int behind[Computers] = {};
  for (int k = 0; k < Computers; ++k) {
    const size_t bar = lines[k].find('|');
    if (bar != std::string::npos) behind[k] = std::atoi(lines[k].c_str() + bar + 1), lines[k].resize(bar);
  }
  for (int k = 0; k < Computers; ++k) {
    EXPECT_EQ(lines[k], lines[0]) << "computer " << k;
    EXPECT_GE(behind[k], 30) << "the stall held computer " << k << "'s steps";
    int a, b, c, d, checks, refused;
    ASSERT_EQ(std::sscanf(lines[k].c_str(), "%*x events %d %d %d %d checks %d delay-refused %d", &a, &b, &c, &d, &checks, &refused), 6)
        << lines[k];
    EXPECT_TRUE(a > 0 && b > 0 && c > 0 && d > 0) << "events from every computer: " << lines[k];
    EXPECT_GE(checks, 1) << lines[k];
    EXPECT_EQ(refused, 1) << "a guest's network delay never acts";
  }
}

}  // namespace

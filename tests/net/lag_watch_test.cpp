// The host's watch: the sync check naming the parts that differ, the network
// delay following the lag frames, a newcomer's time synchronisation, and
// the guest's watch over its host; opening and closing the network.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "net/connect_slots.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/lag_watch.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "platform/clock.h"
#include "race/race.h"
#include "socket_pair.h"
#include "test_support/last_message.h"
#include "ui/message_lines.h"

namespace {

// Packets the hook sees with index -1, the ones meant for the next game block. The hook is a
// lambda without captures, so its results have to live outside the rig, and each rig empties them
// first.
std::vector<std::vector<uint8_t>> Queued;

// A two-connection session in which connection 0 is the host and connection 1 the guest, seen from
// whichever side the mode picks. One socket pair stands for the link to the other computer, and
// pair.Far is that computer's end. The session is global state, so the destructor puts it back for
// the next test.
struct WatchRig {
  SocketPair pair;
  Race race;
  explicit WatchRig(int mode = ONLINE_HOST) {
    RemoveAllIPClients();
    ClearMessages();
    Queued.clear();
    OnlineMode = mode;
    IsHost = mode == ONLINE_HOST;
    GameTime = 1000;
    InitGameSession(2, mode == ONLINE_HOST ? 0 : 1);
    // UCIDs are the connection index plus one, so a packet that names the guest carries 2, not 1.
    for (int i = 0; i < 2; ++i) Connections[i].UCID = (uint8_t)(i + 1);
    std::snprintf(Connections[1].Name, 24, "Guest");
    const int e = pair.AddEntry();
    // The only table entry belongs to the other computer: the guest's connection on a host, the
    // host's on a guest.
    IPClients[e].ConnIndex = mode == ONLINE_HOST ? 1 : 0;
    CurrentRace = &race;
    OnlinePacketHook = [](int index, const void* data, int length) {
      const uint8_t* p = static_cast<const uint8_t*>(data);
      if (index == -1) Queued.emplace_back(p, p + length);
    };
  }
  // Runs before the members are destroyed, so the table entries and CurrentRace are dropped while
  // the sockets and the race they refer to still exist.
  ~WatchRig() {
    OnlinePacketHook = nullptr;
    CurrentRace = nullptr;
    RemoveAllIPClients();
    InitGameSession(0, 0);
    OnlineMode = ONLINE_NONE;
    IsHost = 1;
    GameTime = 0;
  }
  // Runs one packet as part of a connection's block.
  static void InBlock(int conn, const uint8_t* packet, int n) {
    // A block is a run of packets, each behind its own length byte: an 8-byte request becomes 9
    // bytes starting with 8. The buffer fits the longest packet a length byte can describe, 255
    // bytes.
    uint8_t block[256];
    block[0] = (uint8_t)n;
    std::memcpy(block + 1, packet, (size_t)n);
    ProcessGameBlock(conn, n + 1, block);
  }
  // The guest's copies of packet 43: (reason, text).
  std::vector<std::pair<int, std::string>> Texts() {
    // Steps through the stream by length byte, so other packets in between are skipped. The reason
    // is the third byte after the length byte's position and the text starts at the sixth. Reading
    // consumes the data, so a second call returns just what was sent since.
    std::vector<std::pair<int, std::string>> out;
    uint8_t buffer[4096];
    const int n = SocketPair::Read(pair.Far, buffer, sizeof buffer, 200);
    for (int at = 0; at < n; at += 1 + buffer[at])
      if (buffer[at + 1] == MSG_SINGLE && buffer[at + 2] == 43) out.push_back({buffer[at + 3], (const char*)buffer + at + 6});
    return out;
  }
};

TEST(LagWatch, TheSyncCheckNamesEveryPartThatDiffers) {
  WatchRig rig;
  const uint8_t request[8] = {36};
  // The first check: the guest's wind differs while it is still joining.
  NetStepClock = NextSyncCheck;
  RunSyncCheck(GameBlock.Bytes, 6);
  ASSERT_FALSE(Queued.empty());
  EXPECT_EQ(Queued.back()[0], 36) << "the request goes in the block";
  // The host answers its own request as connection 0 before the guest's reply comes in.
  WatchRig::InBlock(0, request, 8);
  // The host and the guest share one race here, so the guest's difference exists only while its
  // record is built. It is undone before the reply is handled, and the host compares against a
  // wind of 0.
  rig.race.Wind = 2;
  uint8_t reply[SyncRecordSize];
  BuildSyncRecord(reply);
  rig.race.Wind = 0;
  WatchRig::InBlock(1, reply, SyncRecordSize);
  auto texts = rig.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].first, 2) << "a joining guest's copy";
  EXPECT_EQ(texts[0].second, "\x9b Guest^1 : JOOS - WIND");
  // An agreeing answer passes the first check; a later difference is OOS.
  NetStepClock = NextSyncCheck;
  RunSyncCheck(GameBlock.Bytes, 6);
  WatchRig::InBlock(0, request, 8);
  BuildSyncRecord(reply);
  WatchRig::InBlock(1, reply, SyncRecordSize);
  EXPECT_TRUE(rig.Texts().empty());
  NetStepClock = NextSyncCheck;
  RunSyncCheck(GameBlock.Bytes, 6);
  WatchRig::InBlock(0, request, 8);
  // The guest's record claims one player with id 9 while the host has none, so the count and the
  // per-player parts differ together.
  rig.race.SlotCount = 1;
  rig.race.Slots[0].Info.PlayerId = 9;
  BuildSyncRecord(reply);
  rig.race.SlotCount = 0;
  WatchRig::InBlock(1, reply, SyncRecordSize);
  texts = rig.Texts();
  ASSERT_EQ(texts.size(), 1u);
  // Reason 3 marks a guest that had already passed a check, where the joining guest got 2. A guest
  // turns these same two numbers into different closing lines, tested further down.
  EXPECT_EQ(texts[0].first, 3);
  EXPECT_EQ(texts[0].second, "\x9b Guest^1 : OOS - COUNT PLY COL SET");
  // The same reply again, with no check waiting for it, is reported and not compared.
  WatchRig::InBlock(1, reply, SyncRecordSize);
  EXPECT_STREQ(LastMessageText(), "Guest^8 - Unexpected Sync Reply");
}

TEST(LagWatch, TheNetworkDelayFollowsTheFramesThatFellBehind) {
  WatchRig rig;
  // Out of 400 frames, 26 lagging ones raise the delay by one step and 4 lower it by one, while 5
  // to 25 leave it alone. The last two cases sit at the ends of the range: 0 goes no lower and 100
  // no higher.
  const struct {
    int laggingFrames, delay, sent;
  } cases[] = {{26, 3, 4}, {25, 3, -1}, {5, 3, -1}, {4, 3, 2}, {0, 0, -1}, {400, 100, -1}};
  for (const auto& c : cases) {
    Queued.clear();
    NetDelay = c.delay;
    for (int f = 0; f < 400; ++f) {
      // Counted before the call, so MonitorLag sees this frame's lag at once. The count must start
      // afresh after 400 frames, or the 26 of the first case would add to the 25 of the second and
      // raise the delay again.
      if (f < c.laggingFrames) ++LagFrames;
      MonitorLag();
    }
    if (c.sent < 0) {
      EXPECT_TRUE(Queued.empty()) << c.laggingFrames << " at " << c.delay;
    } else {
      ASSERT_EQ(Queued.size(), 1u) << c.laggingFrames;
      EXPECT_EQ(Queued[0][0], 12);
      EXPECT_EQ(Queued[0][1], c.sent);
    }
  }
}

TEST(LagWatch, AHostFarBehindRestartsEveryone) {
  WatchRig rig;
  // Connection 0 is the host itself. At 4001 it only announces the restart and keeps its guest; at
  // 4101 it drops the guest and asks to leave.
  Connections[0].Lag = 4001;
  MonitorLag();
  auto texts = rig.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].second, "\x9b HOST^1 : Emergency Restart");
  EXPECT_EQ(ConnectionCount, 2);
  MonitorLag();
  EXPECT_TRUE(rig.Texts().empty()) << "said once";
  Connections[0].Lag = 4101;
  MonitorLag();
  EXPECT_EQ(ConnectionCount, 1);
  EXPECT_EQ(ExitRequest, 2);
  // The delay the host sets is held to 100 steps.
  const uint8_t delay[4] = {12, 200, 0, 0};
  WatchRig::InBlock(0, delay, 4);
  EXPECT_EQ(NetDelay, 100);
}

TEST(LagWatch, TimeSyncPutsTheNewcomerOnTheHostsStep) {
  WatchRig rig(ONLINE_GUEST);
  // The step is little-endian at offset 4: 0x1388 is 5000. At 10 ms a step that is 50000 ms, and
  // the 8000 ms on top give a game time of 58000 and a clock start of 8000.
  const uint8_t sync[12] = {34, 0, 0, 0, 0x88, 0x13, 0, 0, 7, 0, 0, 0};  // step 5000, base 7
  HandleGuestPacket(sync, 12, 0);
  EXPECT_EQ(GameTime, 58000u) << "raised to the step plus 8 s";
  EXPECT_EQ(NetClockStart, 8000u);
  EXPECT_EQ(NetStepClock, 5000u);
  // The host's blocks are counted from the named step, as if the newcomer had received all the
  // earlier ones.
  EXPECT_EQ(Connections[0].BlocksReceived, 5000u);
  EXPECT_EQ(ReplayBase, 7u);
  HandleGuestPacket(sync, 11, 0);  // short: dropped
  EXPECT_EQ(NetStepClock, 5000u);
}

TEST(LagWatch, AGuestLosesItsHostWhenItsBlocksStopOrItsStreamFails) {
  const struct {
    int reason;
    const char* line;
  } cases[] = {{3, "Lost synchronisation with host"}, {2, "Initial synchronisation failed"}, {0, "Lost connection to host"}};
  for (const auto& c : cases) {
    WatchRig rig(ONLINE_GUEST);
    EXPECT_EQ(CheckHostConnection(), 0);
    // The guest's own count runs 2001 steps, just over 20 s, ahead of the host's, which is still
    // 0. HostTextReason then picks the line shown.
    Connections[1].BlocksReceived = 2001;
    HostTextReason = c.reason;
    EXPECT_EQ(CheckHostConnection(), 1);
    EXPECT_STREQ(LastMessageText(), c.line);
  }
}

TEST(LagWatch, ASilentGuestIsAnnouncedAndLeavesAtTheNextStep) {
  WatchRig rig;
  // The guest is 1601 steps behind the host, about 16 s.
  Connections[0].BlocksReceived = 1700;
  Connections[1].BlocksReceived = 99;
  WatchConnections();
  EXPECT_TRUE(IPClients[0].Fatal);
  EXPECT_STREQ(LastMessageText(), "Guest^8 timed out");
  ASSERT_EQ(Queued.size(), 1u);
  // The host queues packet 63 with the guest's UCID. Until a step is processed the guest is only
  // marked as leaving and still counts as a connection.
  EXPECT_EQ(Queued[0], (std::vector<uint8_t>{63, 2, 0, 0}));
  EXPECT_TRUE(Connections[1].Leaving);
  NetStepClock = 50;
  ProcessIncoming();
  EXPECT_EQ(ConnectionCount, 1);
  EXPECT_EQ(IPClientCount, 0) << "its table entry went with it";
}

TEST(LagWatch, ActionsWaitWhileTheHostSaysAGuestIsConnecting) {
  WatchRig rig(ONLINE_GUEST);
  const uint8_t connecting[8] = {32}, failed[8] = {33};
  WatchRig::InBlock(1, connecting, 8);
  EXPECT_EQ(CheckBusyForAction("change track"), 0) << "only the host says so";
  WatchRig::InBlock(0, connecting, 8);
  EXPECT_EQ(CheckBusyForAction("change track"), 1);
  EXPECT_STREQ(LastMessageText(), "Can't change track - a player is connecting");
  WatchRig::InBlock(0, failed, 8);
  EXPECT_STREQ(LastMessageText(), "New guest failed to connect");
  EXPECT_EQ(CheckBusyForAction("change track"), 0);
  // A guest that leaves takes its players out and says bye to the host.
  PlayerInfo own{};
  // The player must sit on the guest's own connection, index 1, for RequestLeave to take it out.
  own.Connection = 1;
  own.PlayerId = 4;
  rig.race.AddPlayer(own);
  RequestLeave();
  EXPECT_EQ(rig.race.SlotCount, 0);
  uint8_t got[16];
  // A length byte of 5, then the bye, packet 25, with the leaver's UCID 2.
  ASSERT_EQ(SocketPair::Read(rig.pair.Far, got, sizeof got), 6);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 6), (std::vector<uint8_t>{5, MSG_SINGLE, 25, 2, 0, 0}));
}

TEST(LagWatch, AGuestTakesByesOnlyFromItsHost) {
  WatchRig rig(ONLINE_GUEST);
  // Starts over with three connections, so the UCIDs the rig gave have to be set again.
  InitGameSession(3, 1);
  for (int i = 0; i < 3; ++i) Connections[i].UCID = (uint8_t)(i + 1);
  // Guest 3 passes a bye naming guest 3's neighbour through the host: no effect.
  const uint8_t passedOn[] = {MSG_VIA_HOST, 3, MSG_SINGLE, 25, 1, BYE_LOST, 0};
  // The bye names UCID 1, which is the host's connection. It arrives over the host's link, but the
  // wrapper shows that guest 3 sent it.
  HandleTCPPacket(0, sizeof passedOn, passedOn);
  EXPECT_EQ(Connections[0].Removed, 0);
  const uint8_t fromHost[] = {MSG_SINGLE, 25, 3, BYE_LOST, 0};
  HandleTCPPacket(0, sizeof fromHost, fromHost);
  EXPECT_EQ(Connections[2].Removed, 1);
}

// A ring that cannot take another block: the host drops that guest for
// everyone; a guest has lost step with its host.
TEST(LagWatch, AFullRingDropsTheGuestEverywhereOrLosesTheHost) {
  const uint8_t block[201] = {200, 9};
  for (int mode : {ONLINE_HOST, ONLINE_GUEST}) {
    WatchRig rig(mode);
    const int other = mode == ONLINE_HOST ? 1 : 0;
    int taken = 0;
    while (RingPushBlock(other, block + 1, 200) && taken < 100) ++taken;
    // Each push takes 201 bytes, the length byte included: 40 blocks fill 8040 of 8192 and the
    // remaining 152 cannot take another. The refused push is what marks the entry fatal.
    EXPECT_EQ(taken, 8192 / 201);
    EXPECT_TRUE(IPClients[0].Fatal);
    EXPECT_EQ(Connections[other].Leaving, 0) << "not dropped by this computer alone";
    if (mode == ONLINE_HOST) {
      WatchConnections();
      EXPECT_STREQ(LastMessageText(), "Lost connection to Guest");
      ASSERT_EQ(Queued.size(), 1u);
      EXPECT_EQ(Queued[0][0], 63) << "every computer removes it at the same step";
    } else {
      EXPECT_EQ(CheckHostConnection(), 1);
      EXPECT_STREQ(LastMessageText(), "Lost synchronisation with host");
    }
  }
}

TEST(NetworkOpen, AHostOnAPortInUseSaysSoAndStaysClosed) {
  ClearMessages();
  // Port 0 lets the system choose a free port. The socket stays open so that InitNetwork finds
  // that port taken.
  const int taken = TcpListen(NetAddress{0, 0}, 1);
  NetAddress at{};
  SocketLocalAddress(taken, &at);
  std::snprintf(Config::GamePort, sizeof Config::GamePort, "%d", at.Port);
  EXPECT_EQ(InitNetwork(1), 0);
  EXPECT_STREQ(LastMessageText(), "SetupServerSocket : bind failed");
  EXPECT_EQ(NetworkInitialised, 0);
  SocketClose(taken);
  // Free again: the host listens, a guest connects on a thread, and closing
  // the network leaves no socket or thread behind.
  ASSERT_EQ(InitNetwork(1), 1);
  char port[8];
  std::snprintf(port, sizeof port, "%d", at.Port);
  ASSERT_TRUE(StartClientConnect(0, "127.0.0.1", port, 0, 0, 0));
  // The connect finishes on its own thread and the accept needs polling, so both are awaited, with
  // a limit so that a failure cannot hang the test.
  for (int tries = 0; tries < 500 && (IPClientCount < 1 || JoinerCount < 1); ++tries) {
    PollConnections();
    Sleep(2);
  }
  EXPECT_EQ(IPClientCount, 1) << "the guest's entry";
  EXPECT_EQ(JoinerCount, 1) << "the accepted one waits in the joiner queue";
  CloseNetwork();
  EXPECT_EQ(IPClientCount, 0);
  EXPECT_EQ(JoinerCount, 0);
  EXPECT_EQ(ListenSocket, -1);
  EXPECT_EQ(UdpSocket, -1);
  std::snprintf(Config::GamePort, sizeof Config::GamePort, "63392");
  ASSERT_EQ(InitNetwork(0), 1);
  // Names under .invalid are reserved and never resolve.
  EXPECT_EQ(UDPConnect("no such host name.invalid", "1"), 0);
  EXPECT_EQ(UDPConnect("127.0.0.1", "0"), 0);
  EXPECT_EQ(UDPConnect("127.0.0.1", "63392"), 1);
  CloseNetwork();
}

}  // namespace

// The host's admission driven by scripted guests over real 127.0.0.1
// sockets: each speaks the join-phase bytes itself and checks what the host
// answers, refuses or closes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/crc.h"
#include "frame/globals.h"
#include "net/bans.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/guest_join.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/tcp_packets.h"
#include "platform/clock.h"
#include "platform/net_sockets.h"
#include "race/race.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Puts the bytes together low byte first, so the result does not depend on the byte order of the
// machine; Put32 is its inverse.
uint32_t Get32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> 8 * i);
}

std::vector<Bytes> Queued;  // game packets the host queued
// Keeps a copy of what comes with index -1, since the data may not outlive the call; other indexes
// are ignored.
void Watch(int index, const void* data, int length) {
  if (index == -1) Queued.push_back(Bytes((const uint8_t*)data, (const uint8_t*)data + length));
}

// What a scripted guest heard: whole bodies, and whether the host closed.
struct Heard {
  // Bodies are stored without the length byte that precedes them on the wire.
  std::vector<Bytes> Bodies;
  int Closed = 0;
  // A rejection is known by its size alone. The length is bounded because a text may fill all 32
  // bytes without a terminator.
  std::string Text() const {  // the 32-byte rejection, if that was heard
    for (const Bytes& b : Bodies)
      if (b.size() == 32) return std::string((const char*)b.data(), strnlen((const char*)b.data(), 32));
    return "";
  }
};

// Host and guests share one thread: the host moves on only while Pump or Listen polls it, so a
// test must call one of them after sending before it checks the host's state.
class Admission : public ::testing::Test {
 protected:
  TempProgramFolder folder;
  int port = 0;
  std::vector<int> clients;
  // Bytes received but not yet a whole body, by the same index as clients, so a body split across
  // two Listen calls is not lost. Neither vector is ever shortened; a closed guest's socket
  // becomes -1 and the indexes stay valid.
  std::vector<Bytes> partial;

  void SetUp() override {
    ClearMessages();
    Queued.clear();
    Config::MaxConns = 8;
    Config::GamePass[0] = Config::GameAdmin[0] = 0;
    Config::ConnToMaster = 0;
    Config::MPRules = 0x7FFFF;
    Config::MPFlags = 35;
    std::snprintf(Config::GameName, sizeof Config::GameName, "Test host");
    std::snprintf(Config::PlyName, sizeof Config::PlyName, "Guest");
    WelcomeText[0] = 0;
    // The bans are globals, so those added by one test would refuse the guests of the next.
    IPBanCount = UserBanCount = 0;
    NetworkDebug = 1;
    // Listening on port 0 lets the system pick a free port, which is then released for the host to
    // open. Something else may take it in between, hence up to five attempts.
    for (int attempt = 0; attempt < 5; ++attempt) {
      const int s = TcpListen(NetAddress{IPv4Loopback, 0}, 1);
      NetAddress at{};
      SocketLocalAddress(s, &at);
      SocketClose(s);
      port = at.Port;
      std::snprintf(Config::GamePort, sizeof Config::GamePort, "%d", port);
      if (InitNetwork(1)) break;
    }
    ASSERT_TRUE(NetworkInitialised);
    OnlineMode = ONLINE_HOST;
    InitGameSession(1, 0);
    CurrentRace = new Race;
    Connections[0].UCID = (uint8_t)NewPlayerId();
    std::snprintf(Connections[0].Name, 24, "Host");
    // Hooked last, so packets queued during the set-up do not count as the host's answers.
    OnlinePacketHook = Watch;
  }
  void TearDown() override {
    OnlinePacketHook = nullptr;
    for (int s : clients) SocketClose(s);
    CloseNetwork();
    delete CurrentRace;
    CurrentRace = nullptr;
    OnlineMode = ONLINE_NONE;
    NetworkDebug = 0;
    InitGameSession(1, 0);
  }

  // Returns the index into clients and partial, not the socket. It polls until the host's joiner
  // count changes; when the host turns the guest away without listing it, the loop simply runs out
  // after 200 rounds.
  int Connect() {
    int s = -1;
    if (TcpConnectStart(NetAddress{IPv4Loopback, (uint16_t)port}, &s) == 0) TcpConnectWait(s, 2000);
    clients.push_back(s);
    partial.emplace_back();
    const int before = JoinerCount;
    for (int i = 0; i < 200 && JoinerCount == before; ++i) Pump(1);
    return (int)clients.size() - 1;
  }
  // Polls at least once even for 0 ms. The signed difference keeps the comparison right when the
  // 32-bit millisecond clock wraps.
  void Pump(int ms) {
    const uint32_t until = TimeGetTime() + (uint32_t)ms;
    do {
      PollConnections();
      PollUDP();
      Sleep(1);
    } while ((int32_t)(TimeGetTime() - until) < 0);
  }
  // Puts the length byte before the body, so n must not exceed 255: a 20-byte handshake goes out
  // as 21 bytes.
  void Send(int c, const uint8_t* body, int n) {
    uint8_t framed[256];
    framed[0] = (uint8_t)n;
    std::memcpy(framed + 1, body, (size_t)n);
    ASSERT_EQ(SocketSend(clients[c], framed, n + 1), n + 1);
  }
  // A length of 0 sends the size BuildHandshake reports for this kind; another value overrides it.
  void Handshake(int c, int kind, uint32_t answer, int length = 0) {
    uint8_t h[HandshakeUser];
    const int n = BuildHandshake(h, kind, answer);
    Send(c, h, length ? length : n);
  }
  // Polls the host for up to ms and collects what the guest got.
  Heard Listen(int c, int ms = 300) {
    // Returns early only on a close, otherwise it waits the full time. That is what lets a test
    // read an empty Bodies as silence from the host.
    Heard heard;
    const uint32_t until = TimeGetTime() + (uint32_t)ms;
    Bytes& buffer = partial[(size_t)c];
    while ((int32_t)(TimeGetTime() - until) < 0 && !heard.Closed) {
      PollConnections();
      PollUDP();
      uint8_t data[4096];
      const int n = SocketRecv(clients[c], data, sizeof data);
      // Zero is taken as the host's close and a negative value as nothing to read yet. Bytes that
      // came before the close were already stored by earlier rounds.
      if (n == 0) heard.Closed = 1;
      if (n > 0) buffer.insert(buffer.end(), data, data + n);
      // A body is taken out once its length byte and all it announces are there: the 44-byte track
      // answer needs 45 bytes in the buffer. One read may complete several bodies, hence the loop.
      while (!buffer.empty() && buffer.size() >= (size_t)buffer[0] + 1) {
        heard.Bodies.push_back(Bytes(buffer.begin() + 1, buffer.begin() + 1 + buffer[0]));
        buffer.erase(buffer.begin(), buffer.begin() + 1 + buffer[0]);
      }
      if (n <= 0) Sleep(1);
    }
    return heard;
  }
  // A guest through the track step and the OK: JS_ACCEPTED.
  void UpToOk(int c) {
    // Works only on a host without passwords and welcome text: a password would bring a 4-byte
    // challenge first, a text would make the track answer longer. A failed ASSERT leaves just this
    // helper, and the calling test runs on.
    Handshake(c, JOIN_REQUEST, 0);
    const Heard track = Listen(c);
    ASSERT_EQ(track.Bodies.size(), 1u);
    ASSERT_EQ(track.Bodies[0].size(), 44u);
    Handshake(c, JOIN_READY, 0);
    const Heard ok = Listen(c);
    ASSERT_EQ(ok.Bodies.size(), 1u);
    ASSERT_EQ(ok.Bodies[0].size(), 2u);
    EXPECT_EQ(JoinState, JS_ACCEPTED);
  }
  // The UDP hello from a socket of our own: the 16-byte challenge comes back.
  uint32_t Hello(int* udp) {
    *udp = UdpOpen(NetAddress{IPv4Loopback, 0});
    // The challenge is not read here. It arrives on the guest's TCP connection, where the caller
    // picks it up with Listen; the caller also closes the UDP socket.
    const uint8_t hello[4] = {'K', 'V', 'O', 0};
    SocketSendTo(*udp, hello, 4, NetAddress{IPv4Loopback, (uint16_t)port});
    return 0;
  }
};

TEST(CarData, TheShippedBlocksAreUnchangedAndTheChallengeMovesTheSums) {
  uint32_t zero[4], other[4];
  ComputeCarDataCRCs(0, zero);
  ComputeCarDataCRCs(0x12345678u, other);
  EXPECT_EQ(IsCarDataModified(), 0) << std::hex << zero[0] << " " << zero[1] << " " << zero[2];
  // The challenge must change all three sums, or a guest could send the same reply to any
  // challenge. The fourth word is not a sum and stays 0.
  for (int i = 0; i < 3; ++i) EXPECT_NE(zero[i], other[i]) << "car " << i;
  EXPECT_EQ(zero[3], 0u);
}

TEST(PrivateAddresses, OnlyLocalNetworksAndTheLoopbackHost) {
  const struct {
    const char* Text;
    int Private;
  } cases[] = {{"10.0.0.1", 1},      {"172.16.0.1", 1}, {"172.31.255.255", 1}, {"172.32.0.1", 0}, {"192.168.1.20", 1},
               {"192.169.0.1", 0},   {"127.0.0.1", 1},  {"127.0.0.2", 0},      {"8.8.8.8", 0},    {"10.0.0", 0},
               {"10.0.0.1 x", 0},    {"300.1.1.1", 0},  {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(IsPrivateAddress(c.Text), c.Private) << c.Text;
}

// One handshake and what the host does with it.
TEST_F(Admission, HandshakesAreAnsweredRefusedOrClosed) {
  // Closes means no body at all before the close, Rejects a 32-byte text, and Answers exactly one
  // body of the given size with the connection still open.
  enum { Closes, Rejects, Answers };
  const struct {
    const char* What;
    // Length is the number of bytes sent, whatever BuildHandshake made; At and Value then
    // overwrite one byte of it.
    int Kind, Length, At, Value;  // a byte changed (At -1 none)
    int Outcome;
    const char* Text;
    size_t Answer;
  } cases[] = {
      {"13 bytes", JOIN_REQUEST, 13, -1, 0, Closes, "", 0},
      {"another release", JOIN_REQUEST, 20, 0, 3, Rejects, "Host is a different version", 0},
      {"another series", JOIN_REQUEST, 20, 1, 4, Rejects, "Host is a different version", 0},
      {"wrong game code", JOIN_REQUEST, 20, 6, 0, Closes, "", 0},
      {"wrong protocol byte", JOIN_REQUEST, 20, 4, 28, Rejects, "Host is a different version", 0},
      {"join in the short form", JOIN_REQUEST, 12, -1, 0, Rejects, "Host is a different version", 0},
      {"ready before the track", JOIN_READY, 20, -1, 0, Closes, "", 0},
      {"unknown kind", 9, 12, -1, 0, Closes, "", 0},
      {"name query", JOIN_NAME_QUERY, 12, -1, 0, Answers, "", 36},
      {"ping", JOIN_PING, 12, -1, 0, Answers, "", 12},
      {"join request", JOIN_REQUEST, 20, -1, 0, Answers, "", 44},
      {"LAN join with user name", JOIN_WITH_USER, 52, -1, 0, Answers, "", 44},
      {"user name not terminated", JOIN_WITH_USER, 52, 35, 'x', Closes, "", 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.What);
    const int c = Connect();
    uint8_t h[HandshakeUser];
    BuildHandshake(h, t.Kind, 0);
    if (t.At >= 0) h[t.At] = (uint8_t)t.Value;
    // The name field covers bytes 12 to 35, so 35 is its last byte. All 24 are filled, since a
    // zero earlier in the field would still end the name.
    if (t.At == 35) std::memset(h + 12, 'x', 24);
    Send(c, h, t.Length);
    const Heard heard = Listen(c);
    if (t.Outcome == Closes) {
      EXPECT_TRUE(heard.Closed);
      EXPECT_TRUE(heard.Bodies.empty());
    } else if (t.Outcome == Rejects) {
      EXPECT_EQ(heard.Text(), t.Text);
    } else {
      ASSERT_EQ(heard.Bodies.size(), 1u);
      EXPECT_EQ(heard.Bodies[0].size(), t.Answer);
      EXPECT_FALSE(heard.Closed);
    }
    SocketClose(clients[c]);
    clients[c] = -1;
    // Gives the host time to notice the close, so the thirteen cases do not pile up in its list of
    // joiners.
    Pump(5);
  }
  // Even the answered join requests stop at the track step, which does not yet claim the single
  // place for a joining guest.
  EXPECT_EQ(JoinState, JS_NONE);
}

TEST_F(Admission, NameAndPingRepliesDescribeTheHost) {
  // Set to show that a name query is answered without the password and merely flags that one is
  // needed.
  Config::GamePass[0] = 'p', Config::GamePass[1] = 0;
  const int c = Connect();
  Handshake(c, JOIN_NAME_QUERY, 0);
  Heard heard = Listen(c);
  ASSERT_EQ(heard.Bodies.size(), 1u);
  const Bytes& name = heard.Bodies[0];
  EXPECT_EQ(name[0], 1) << "the host itself";
  EXPECT_EQ(name[1], 8) << "Max Conns";
  EXPECT_TRUE(name[2] & 8) << "a game password is set";
  EXPECT_STREQ((const char*)name.data() + 4, "Test host");
  // Sent on the same connection, which the name query must have left open.
  Handshake(c, JOIN_PING, 0);
  heard = Listen(c);
  ASSERT_EQ(heard.Bodies.size(), 1u);
  EXPECT_EQ(heard.Bodies[0][4], 'V');
  // The value SetUp gave Config::MPRules, carried low byte first from byte 8.
  EXPECT_EQ(Get32(heard.Bodies[0].data() + 8), 0x7FFFFu) << "the allowed cars";
}

TEST_F(Admission, PasswordsAnswerTheChallenge) {
  const struct {
    const char* Game;
    const char* Admin;
    const char* Answer;
    // The lowest bit of the challenge tells the guest whether a game password is required. With
    // just an admin password it is 0, and a wrong answer still gets the track, only without admin
    // rights, as in the last row.
    int Odd;
    size_t Reply;  // 44 the track, 32 a refusal
    int IsAdmin;
  } cases[] = {
      {"secret", "", "secret", 1, 44, 0}, {"secret", "", "wrong", 1, 32, 0}, {"secret", "", "", 1, 32, 0},
      {"secret", "boss", "boss", 1, 44, 1}, {"", "boss", "boss", 0, 44, 1}, {"", "boss", "other", 0, 44, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(std::string(t.Game) + "/" + t.Admin + " answered " + t.Answer);
    std::snprintf(Config::GamePass, sizeof Config::GamePass, "%s", t.Game);
    std::snprintf(Config::GameAdmin, sizeof Config::GameAdmin, "%s", t.Admin);
    const int c = Connect();
    // The first request draws the challenge. The second, on the same connection, carries a CRC of
    // the password started from that challenge, so the password itself is not sent.
    Handshake(c, JOIN_REQUEST, 0);
    Heard heard = Listen(c);
    ASSERT_EQ(heard.Bodies.size(), 1u);
    ASSERT_EQ(heard.Bodies[0].size(), 4u);
    const uint32_t challenge = Get32(heard.Bodies[0].data());
    EXPECT_EQ((int)(challenge & 1), t.Odd);
    Handshake(c, JOIN_REQUEST, CrcAddString(challenge, t.Answer));
    heard = Listen(c);
    ASSERT_EQ(heard.Bodies.size(), 1u);
    EXPECT_EQ(heard.Bodies[0].size(), t.Reply);
    if (t.Reply == 32) EXPECT_EQ(heard.Text(), "Wrong password");
    int admin = 0;
    // Looks through the whole list, so a joiner left from an earlier case would count too. The
    // admin of the fifth case must be gone before the sixth, which expects none; the close and
    // Pump below see to that.
    for (int i = 0; i < JoinerCount; ++i) admin |= Joiners[i].Admin;
    EXPECT_EQ(admin, t.IsAdmin);
    SocketClose(clients[c]);
    clients[c] = -1;
    Pump(5);
  }
}

TEST_F(Admission, ChallengesAreNotPredictable) {
  Config::GamePass[0] = 'p', Config::GamePass[1] = 0;
  uint32_t seen[2];
  for (uint32_t& s : seen) {
    const int c = Connect();
    Handshake(c, JOIN_REQUEST, 0);
    const Heard heard = Listen(c);
    ASSERT_EQ(heard.Bodies.size(), 1u);
    s = Get32(heard.Bodies[0].data());
  }
  // The lowest bit is 1 in both, as a game password is set, so the difference has to lie in the
  // other bits.
  EXPECT_NE(seen[0], seen[1]);
}

TEST_F(Admission, AWelcomeTextGoesWithTheTrack) {
  std::snprintf(WelcomeText, sizeof WelcomeText, "Welcome to the test");
  const int c = Connect();
  Handshake(c, JOIN_REQUEST, 0);
  const Heard heard = Listen(c);
  ASSERT_EQ(heard.Bodies.size(), 1u);
  // The 44 bytes of the plain track answer followed by a text field of 200 bytes.
  ASSERT_EQ(heard.Bodies[0].size(), 244u);
  EXPECT_STREQ((const char*)heard.Bodies[0].data() + 44, "Welcome to the test");
}

TEST_F(Admission, TheSeventhJoinerIsClosedAtOnce) {
  for (int i = 0; i < MaxJoiners; ++i) Connect();
  EXPECT_EQ(JoinerCount, MaxJoiners);
  // The count cannot rise any more, so Connect uses up all its rounds here before it returns.
  const int seventh = Connect();
  EXPECT_TRUE(Listen(seventh, 200).Closed);
  EXPECT_EQ(JoinerCount, MaxJoiners);
}

TEST_F(Admission, OneGuestAtATimePastTheOk) {
  const int first = Connect();
  UpToOk(first);
  const int second = Connect();
  // The second guest is accepted as a joiner and refused only at its request, because the first
  // one holds JoinState from its OK onwards.
  Handshake(second, JOIN_REQUEST, 0);
  EXPECT_EQ(Listen(second).Text(), "A player is already connecting");
  // The first one leaves before its hello: the next may join.
  SocketClose(clients[first]);
  clients[first] = -1;
  // The host learns of the close by polling; until then JoinState still belongs to the first
  // guest.
  Pump(20);
  EXPECT_EQ(JoinState, JS_NONE);
  const int third = Connect();
  UpToOk(third);
}

TEST_F(Admission, TheHelloAndTheCarDataMoveTheGuestIntoTheTable) {
  const int c = Connect();
  // A reply before the challenge closes the joiner.
  {
    // This guest has the track but has not said it is ready. Its 16 bytes have the size of a real
    // car data reply, so it is the stage that makes the host close it, while c stays connected and
    // unaffected.
    const int early = Connect();
    Handshake(early, JOIN_REQUEST, 0);
    Listen(early);
    const uint8_t reply[16] = {};
    Send(early, reply, 16);
    EXPECT_TRUE(Listen(early).Closed);
  }
  UpToOk(c);
  // A hello from another address is not the joiner's... (every test address
  // is 127.0.0.1, so the other check is the second hello).
  int udp = -1;
  Hello(&udp);
  Heard heard = Listen(c);
  ASSERT_EQ(heard.Bodies.size(), 1u);
  ASSERT_EQ(heard.Bodies[0].size(), 16u);
  // The challenge is the last of the four words in the body.
  const uint32_t challenge = Get32(heard.Bodies[0].data() + 12);
  uint8_t datagram[8];
  // Listen has already polled the host's UDP side, so the answer should be waiting here.
  EXPECT_EQ(SocketRecvFrom(udp, datagram, sizeof datagram, nullptr), 4) << "KVO answer";
  const uint8_t hello[4] = {'K', 'V', 'O', 0};
  SocketSendTo(udp, hello, 4, NetAddress{IPv4Loopback, (uint16_t)port});
  EXPECT_TRUE(Listen(c).Bodies.empty()) << "a second hello is ignored";
  // Wrong sums: refused.
  uint32_t sums[4];
  ComputeCarDataCRCs(challenge, sums);
  uint8_t reply[16];
  for (int i = 0; i < 4; ++i) Put32(reply + 4 * i, sums[i]);
  // One flipped bit in the first sum is enough for a refusal; the other three words are correct.
  reply[0] ^= 1;
  Send(c, reply, 16);
  EXPECT_EQ(Listen(c).Text(), "Cars don't match host cars");
  SocketClose(udp);
}

TEST_F(Admission, AListedGuestGetsTheStartStateAndEntersWithItsOwnUCID) {
  const int c = Connect();
  UpToOk(c);
  int udp = -1;
  Hello(&udp);
  Heard heard = Listen(c);
  ASSERT_EQ(heard.Bodies.size(), 1u);
  uint32_t sums[4];
  ComputeCarDataCRCs(Get32(heard.Bodies[0].data() + 12), sums);
  uint8_t reply[16];
  for (int i = 0; i < 4; ++i) Put32(reply + 4 * i, sums[i]);
  Send(c, reply, 16);
  // Run for its polling, so that the host takes in the reply; what the guest hears is not checked.
  Listen(c, 100);
  EXPECT_EQ(JoinState, JS_LISTED);
  ASSERT_EQ(IPClientCount, 1);
  // The index equals the count, which is one past the last connection in use.
  EXPECT_EQ(IPClients[0].ConnIndex, ConnectionCount) << "the newcomer, not yet a connection";
  ASSERT_FALSE(Queued.empty());
  EXPECT_EQ(Queued.back()[0], 32) << "everyone hears that a guest is connecting";
  // Called by hand because these tests poll the sockets but run no game steps, and JoinState would
  // otherwise stay at JS_LISTED.
  SendGuestList();  // at the step of packet 32
  heard = Listen(c);
  ASSERT_EQ(heard.Bodies.size(), 1u);
  ASSERT_EQ(heard.Bodies[0].size(), 68u);
  EXPECT_EQ(heard.Bodies[0][32], 0) << "no guests before it";
  EXPECT_EQ(JoinState, JS_GUEST_LIST);
  // The start state: with no players or results, the connections and the
  // start information come at once.
  const uint8_t next[5] = {MSG_SINGLE, 22};
  Send(c, next, 5);
  heard = Listen(c);
  ASSERT_EQ(heard.Bodies.size(), 2u);
  EXPECT_EQ(heard.Bodies[0][0], 7);
  EXPECT_EQ(heard.Bodies[1][0], 19);
  // The start information tells the guest its own UCID in byte 1, and the name packet below has to
  // carry that same number in byte 2.
  const int ucid = heard.Bodies[1][1];
  EXPECT_NE(ucid, Connections[0].UCID);
  // A name packet naming another UCID is refused.
  uint8_t name[37] = {MSG_SINGLE, 24, (uint8_t)(ucid + 1)};
  // Copies no terminator; the zeros that fill the rest of the array end the name.
  std::memcpy(name + 5, "Guest", 5);
  // Emptied so that the check below sees only what the name packet caused.
  Queued.clear();
  Send(c, name, 37);
  heard = Listen(c);
  ASSERT_FALSE(heard.Bodies.empty());
  EXPECT_EQ(heard.Bodies[0][1], 43);
  EXPECT_STREQ((const char*)heard.Bodies[0].data() + 5, "Name is already used");
  EXPECT_TRUE(Queued.empty()) << "no new user";
  SocketClose(udp);
}

TEST_F(Admission, StagesTimeOut) {
  const struct {
    const char* What;
    int Kind;    // handshake first, -1 none
    // In milliseconds, just past the limit. The test moves GameTime instead of waiting: for 6001
    // it adds 5951, which must be too early, and then 100 more, which must be late enough.
    uint32_t Wait;
    const char* Line;
  } cases[] = {
      {"silent after accept", -1, 6001, "New guest timed out"},
      {"loading the track", JOIN_REQUEST, 12001, ""},
      {"refused", 99, 2001, ""},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.What);
    ClearMessages();
    const int c = Connect();
    if (t.Kind == 99) {
      // The host's own connection takes the only place. 99 is just a mark for this case and is not
      // sent as a kind. The refused guest is not cut off at once but keeps its connection for
      // about two seconds.
      Config::MaxConns = 1;  // full
      Handshake(c, JOIN_REQUEST, 0);
    } else if (t.Kind >= 0) {
      Handshake(c, t.Kind, 0);
    }
    Listen(c, 50);
    GameTime += t.Wait - 50;
    EXPECT_FALSE(Listen(c, 20).Closed) << "not yet";
    GameTime += 100;
    EXPECT_TRUE(Listen(c, 50).Closed);
    if (t.Line[0]) EXPECT_STREQ(LastMessageText(), t.Line);
    // Put back for the next case, which would otherwise meet a full host.
    Config::MaxConns = 8;
    EXPECT_EQ(JoinerCount, 0);
  }
}

TEST_F(Admission, BannedAddressesAndUserNamesAreRefused) {
  AddUserBan("Banned Guy", 1);
  const int c = Connect();
  uint8_t h[HandshakeUser];
  BuildHandshake(h, JOIN_WITH_USER, 0);
  std::memset(h + 12, 0, 24);
  // Differs from the banned name in case only, so the comparison has to ignore case.
  std::memcpy(h + 12, "BANNED guy", 10);
  Send(c, h, HandshakeUser);
  EXPECT_EQ(Listen(c).Text(), "Host refused connection");
  AddIPBan(IPv4Loopback, 0);
  const int d = Connect();
  // This guest has sent nothing: its address alone brings the refusal, whereas the name ban needed
  // the handshake.
  EXPECT_EQ(Listen(d).Text(), "Host refused connection") << "checked at accept";
}

}  // namespace

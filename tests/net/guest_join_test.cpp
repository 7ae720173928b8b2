// A joining guest against scripted hosts on 127.0.0.1: each script answers
// the guest's handshakes with the bytes of a hostile or unlucky host, and the
// join must end in its text with nothing half-joined left.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/crc.h"
#include "frame/globals.h"
#include "net/connection.h"
#include "net/guest_join.h"
#include "net/host_admission.h"
#include "net/ip_clients.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "platform/clock.h"
#include "platform/net_sockets.h"
#include "race/race.h"
#include "world/world.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Writes the low byte first whatever the machine's own order: 0x1235 becomes 35 12 00 00 in hex.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> 8 * i);
}

// The host's end: a listener, the accepted guest and a datagram socket on
// the same port.
struct ScriptedHost {
  int Listener = -1, Guest = -1, Datagrams = -1, Port = 0;
  // Bytes received but not yet taken as a message. TCP keeps no message borders, so one read can
  // bring part of a message or more than one.
  Bytes Buffer;
  int Hellos = 0;
  uint32_t Skew = 0;  // added to the guest's frame time

  ScriptedHost() {
    Listener = TcpListen(NetAddress{IPv4Loopback, 0}, 2);
    NetAddress at{};
    SocketLocalAddress(Listener, &at);
    Port = at.Port;
    // Opened after the listener, whose port is chosen by the system and is known only now.
    Datagrams = UdpOpen(NetAddress{IPv4Loopback, (uint16_t)Port});
  }
  ~ScriptedHost() {
    SocketClose(Guest);
    SocketClose(Datagrams);
    SocketClose(Listener);
  }
  // Runs the guest's frames until a whole message from it arrives (or the
  // join ends); the message's body, empty when none came.
  Bytes Next(int ms = 2000) {
    const uint32_t until = TimeGetTime() + (uint32_t)ms;
    while ((int32_t)(TimeGetTime() - until) < 0) {
      // The guest runs in the same thread as the script, so it moves on only while frames are run
      // here. A frame that returns 0 means that the join has ended.
      if (!Frame()) return {};
      if (Guest < 0) Guest = TcpAccept(Listener, nullptr);
      if (Guest >= 0) {
        uint8_t data[512];
        const int n = SocketRecv(Guest, data, sizeof data);
        if (n > 0) Buffer.insert(Buffer.end(), data, data + n);
      }
      // The first byte counts the body after it, so a body of 16 bytes is complete at 17. Anything
      // behind it stays in the buffer for the next call.
      if (!Buffer.empty() && Buffer.size() >= (size_t)Buffer[0] + 1) {
        Bytes body(Buffer.begin() + 1, Buffer.begin() + 1 + Buffer[0]);
        Buffer.erase(Buffer.begin(), Buffer.begin() + 1 + Buffer[0]);
        return body;
      }
      Sleep(1);
    }
    return {};
  }
  int Frame() {
    uint8_t d[16];
    while (SocketRecvFrom(Datagrams, d, sizeof d, nullptr) == 4) ++Hellos;
    // Only the time given to JoinFrame is skewed. A script can so jump over a wait of 8 seconds
    // without sleeping, while the deadlines in this struct still go by real time.
    GameTime = TimeGetTime();
    return JoinFrame(TimeGetTime() + Skew);
  }
  void Send(const Bytes& body) {
    uint8_t framed[256];
    // One length byte limits a body to 255 bytes, which with that byte just fills the array.
    framed[0] = (uint8_t)body.size();
    std::memcpy(framed + 1, body.data(), body.size());
    ASSERT_EQ(SocketSend(Guest, framed, (int)body.size() + 1), (int)body.size() + 1);
  }
  // Frames until the join ends: its text.
  std::string End(int ms = 3000) {
    const uint32_t until = TimeGetTime() + (uint32_t)ms;
    while ((int32_t)(TimeGetTime() - until) < 0 && Frame()) Sleep(1);
    // Also returned when the time runs out first, so a join that hangs shows up as a wrong text in
    // the caller's comparison.
    return Join.Error;
  }
};

// A track message is 44 bytes: the configuration is in byte 1 and the name in the 32 bytes from
// 12. An empty name stands for a host on no track.
Bytes TrackInfo(const char* name, int config = 1) {
  Bytes b(44, 0);
  b[1] = (uint8_t)config;
  std::snprintf((char*)b.data() + 12, 32, "%s", name);
  return b;
}

// A guest list is 68 bytes: the host's name comes first, the number of guests is in byte 32 and
// the track name starts at 36. The track has to agree with the one from the track step.
Bytes GuestList(int guests, const char* track) {
  Bytes b(68, 0);
  std::snprintf((char*)b.data(), 32, "Host");
  b[32] = (uint8_t)guests;
  b[33] = 1;
  std::snprintf((char*)b.data() + 36, 32, "%s", track);
  return b;
}

class GuestJoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(Config::PlyName, sizeof Config::PlyName, "Guest");
    delete CurrentWorld;
    CurrentWorld = nullptr;
  }
  // Runs after every test here, so each ending must leave no race, no network and no online mode.
  // The network is closed after the checks, as closing it earlier could hide what a join left
  // behind.
  void TearDown() override {
    EXPECT_EQ(Join.State, 0);
    EXPECT_EQ(CurrentRace, nullptr) << "nothing half-joined";
    EXPECT_EQ(NetworkInitialised, 0);
    EXPECT_EQ(OnlineMode, ONLINE_NONE);
    CloseNetwork();
  }
  // Through the track step with a host on no track, the OK and the challenge:
  // state 20, the car-data reply read.
  void UpToGuestList(ScriptedHost& host) {
    // An assertion that fails in this helper leaves only the helper; the calling test goes on and
    // fails at its own text.
    ASSERT_EQ(host.Next().size(), (size_t)HandshakeUser);
    host.Send(TrackInfo(""));
    ASSERT_EQ(host.Next().size(), (size_t)HandshakeTicket) << "the ready handshake";
    host.Send(Bytes{0, 0});
    while (Join.State != 20 && host.Frame()) Sleep(1);
    Bytes challenge(16, 0);
    // Fills the last four of the challenge's 16 bytes. It is sent only after state 20 is reached,
    // the state in which the guest waits for it.
    Put32(challenge.data() + 12, 0xABCD0000u);
    host.Send(challenge);
    ASSERT_EQ(host.Next().size(), 16u) << "the car-data reply";
  }
};

TEST_F(GuestJoinTest, ALocalJoinNeedsALanAddress) {
  // The address is public, so the join is refused before any host is needed.
  EXPECT_EQ(StartJoin("8.8.8.8", "63392", ""), 0);
  EXPECT_STREQ(Join.Error, "You must enter a valid local network IP address");
}

TEST_F(GuestJoinTest, HostilePacketsEndTheJoinWithTheirText) {
  // The guest tells the bodies apart by their size: 4 bytes ask for a password, 32 are a refusal
  // text and 44 are track information. A body of 13 bytes fits none of them.
  const struct {
    const char* What;
    std::function<void(ScriptedHost&)> Script;
    const char* Text;
  } cases[] = {
      {"password required, none entered",
       [](ScriptedHost& h) {
         h.Next();
         Bytes request(4, 0);
         Put32(request.data(), 0x1235u);
         h.Send(request);
       },
       "Private host requires password"},
      {"a refusal",
       [](ScriptedHost& h) {
         h.Next();
         Bytes text(32, 0);
         std::snprintf((char*)text.data(), 32, "Host is full");
         h.Send(text);
       },
       "Host is full"},
      {"a track not in the table",
       [](ScriptedHost& h) {
         h.Next();
         h.Send(TrackInfo("Nowhere Ring"));
       },
       "Unknown track"},
      {"a configuration out of range",
       [](ScriptedHost& h) {
         h.Next();
         // The track name is a known one here, so it is configuration 0 alone that makes the join
         // fail.
         h.Send(TrackInfo("Gravenmoor", 0));
       },
       "Unknown track"},
      {"a body of a size no step knows",
       [](ScriptedHost& h) {
         h.Next();
         h.Send(Bytes(13, 0));
       },
       "Unexpected size packet"},
      {"the host goes away",
       [](ScriptedHost& h) {
         h.Next();
         SocketClose(h.Guest);
         // The socket is closed already; without this the destructor would close the same number
         // again, which may belong to another socket by then.
         h.Guest = -2;
       },
       "Did not receive track info"},
      {"the host says nothing",
       [](ScriptedHost& h) {
         h.Next();
         while (Join.State != 11 && h.Frame()) Sleep(1);
         // The jump comes after state 11 is reached, so that it counts against the wait for the
         // track information and not against an earlier step.
         h.Skew = 8001;
       },
       "Did not receive track info"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.What);
    // A new host for each case gives a new port and an empty buffer, so nothing from one script
    // reaches the next.
    ScriptedHost host;
    char port[8];
    std::snprintf(port, sizeof port, "%d", host.Port);
    ASSERT_TRUE(StartJoin("127.0.0.1", port, ""));
    t.Script(host);
    EXPECT_EQ(host.End(), t.Text);
    EXPECT_EQ(Join.State, 0);
    EXPECT_EQ(CurrentRace, nullptr);
  }
}

TEST_F(GuestJoinTest, HostileGuestListsAndStartStates) {
  const struct {
    const char* What;
    std::function<void(ScriptedHost&)> Script;
    const char* Text;
  } cases[] = {
      {"23 earlier guests", [](ScriptedHost& h) { h.Send(GuestList(23, "")); }, "Number of guests out of bounds"},
      {"another track", [](ScriptedHost& h) { h.Send(GuestList(1, "Gravenmoor")); }, "Unknown track error"},
      {"a packet of no start state",
       [](ScriptedHost& h) {
         // A valid list without guests comes first, because the guest must accept it before it
         // asks for the start states.
         h.Send(GuestList(0, ""));
         h.Next();  // the guest asks for the first piece
         Bytes failed(8, 0);
         failed[0] = 33;
         h.Send(failed);
       },
       "UNEXPECTED PACKET (33)"},
      {"a start information for a connection it did not list",
       [](ScriptedHost& h) {
         h.Send(GuestList(1, ""));
         h.Next();
         Bytes start(16, 0);
         // The first byte is the type, which the error text shows, and 7 names a connection that
         // was not in the list.
         start[0] = 19, start[1] = 7;
         h.Send(start);
       },
       "UNEXPECTED PACKET (19)"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.What);
    ScriptedHost host;
    char port[8];
    std::snprintf(port, sizeof port, "%d", host.Port);
    ASSERT_TRUE(StartJoin("127.0.0.1", port, ""));
    UpToGuestList(host);
    t.Script(host);
    EXPECT_EQ(host.End(), t.Text);
  }
}

TEST_F(GuestJoinTest, TheHelloRepeatsUntilTheChallenge) {
  ScriptedHost host;
  char port[8];
  std::snprintf(port, sizeof port, "%d", host.Port);
  ASSERT_TRUE(StartJoin("127.0.0.1", port, ""));
  ASSERT_FALSE(host.Next().empty());
  host.Send(TrackInfo(""));
  ASSERT_FALSE(host.Next().empty());
  host.Send(Bytes{0, 0});
  while (Join.State != 20 && host.Frame()) Sleep(1);
  const uint32_t start = TimeGetTime();
  // Frames must go on running, since the hellos are sent from them. In 1100 ms they fall at about
  // 0, 251, 502, 753 and 1004, which makes five; the bounds below leave one either way for timing.
  while (TimeGetTime() - start < 1100) {
    host.Frame();
    Sleep(5);
  }
  EXPECT_GE(host.Hellos, 4) << "the first and one every 251 ms";
  EXPECT_LE(host.Hellos, 6);
  // Then 8 s without the guest information end it.
  host.Skew = 8001;
  EXPECT_EQ(host.End(), "Did not receive guest info");
}

}  // namespace

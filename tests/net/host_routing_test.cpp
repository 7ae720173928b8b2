// The host as hub on real 127.0.0.1 sockets: guests' blocks reach every other
// guest once, packets for a guest that left bring the sender a bye, the
// sender rules as a table, and car positions found by owner and relayed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/globals.h"
#include "net/car_positions.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/ip_clients.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/sender_rules.h"
#include "net/tcp_packets.h"
#include "physics/car.h"
#include "physics/pos_packet.h"
#include "race/race.h"
#include "socket_pair.h"

namespace {

// Plays the host in one process: the rig builds a session of four connections, gives three of them
// real sockets and adds a race with four players. Tests then push packets in through the receive
// functions or call a host function directly. What comes out is read at the far ends of the
// sockets as length-prefixed messages, or seen in the connection, client and race tables. Those
// tables are globals, so one rig may live at a time and its destructor has to put them back.
// Positions arrive by UDP and leave by UDP for a guest whose port is known, by TCP otherwise.
PlayerInfo Player(int conn, int id) {
  PlayerInfo p{};
  std::snprintf(p.Name, sizeof p.Name, "P%d", id);
  p.Connection = (uint8_t)conn;
  p.Kind = PlayerInfo::RemoteHuman;
  p.PlayerId = (uint8_t)id;
  return p;
}

// A host with three guests (connections 1..3, table entries 0..2) and a race
// whose players 5 and 8 are connection 1's, 6 connection 2's, 7 the host's.
struct HostRig {
  SocketPair pairs[3];
  Race race;
  Car* cars[4];  // owned by the race
  HostRig() {
    RemoveAllIPClients();
    OnlineMode = ONLINE_HOST;
    IsHost = 1;
    NetworkInitialised = 1;
    InitGameSession(4, 0);
    // The UCIDs 10 to 13 differ from the indices 0 to 3, so a test can tell which of the two a
    // packet carries: connection 2 is 12 on the wire.
    for (int i = 0; i < 4; ++i) Connections[i].UCID = (uint8_t)(10 + i), Connections[i].NumToForward = 3;
    for (int i = 0; i < 3; ++i) {
      const int e = pairs[i].AddEntry();
      IPClients[e].ConnIndex = i + 1;
      IPClients[e].TcpPeer = NetAddress{IPv4Loopback, (uint16_t)(40000 + i)};
    }
    const int ids[4][2] = {{1, 5}, {2, 6}, {0, 7}, {1, 8}};
    for (int i = 0; i < 4; ++i) {
      race.Slots[i].Info = Player(ids[i][0], ids[i][1]);
      cars[i] = new Car;
      race.Slots[i].Car = cars[i];
      // Connection 0 is the host itself, so only player 7's car counts as local.
      cars[i]->RemoteCar = ids[i][0] != 0;
      // Elements 0, 4 and 8 are the diagonal of the 3 by 3 matrix: the car stands unturned, which
      // gives EncodePosPacket a proper rotation to encode.
      cars[i]->Orientation.m[0] = cars[i]->Orientation.m[4] = cars[i]->Orientation.m[8] = 1.0f;
    }
    race.SlotCount = 4;
    CurrentRace = &race;
  }
  ~HostRig() {
    // The race is a member and dies with the rig, so the global pointer to it has to be cleared
    // here.
    CurrentRace = nullptr;
    RemoveAllIPClients();
    SocketClose(UdpSocket);
    UdpSocket = -1;
    NetworkInitialised = 0;
    OnlineMode = ONLINE_NONE;
    GameState = 1;
    InitGameSession(0, 0);
  }
  // Everything waiting at a guest's far end, as framed messages.
  static std::vector<std::vector<uint8_t>> Messages(int socket) {
    std::vector<std::vector<uint8_t>> out;
    uint8_t buffer[4096];
    // Each message is one length byte and that many bytes after it: 3 a b c 1 d gives {a, b, c}
    // and {d}. If nothing arrives, n is zero or less and the result stays empty.
    int n = SocketPair::Read(socket, buffer, sizeof buffer, 200), at = 0;
    while (n > 0 && at < n) {
      out.emplace_back(buffer + at + 1, buffer + at + 1 + buffer[at]);
      at += 1 + buffer[at];
    }
    return out;
  }
};

TEST(HostRouting, AGuestsBlockReachesEveryOtherGuestOnceAndNotItsSender) {
  HostRig rig;
  const uint8_t block[] = {0, 5, 0, 0, 0, 4, 9, 0, 0, 0};  // kind 0, time 5, lag 0, packet 9
  HandleTCPPacket(1, sizeof block, block);  // from connection 2
  // Forwarded blocks are gathered for each connection and go out with this flush; without it the
  // far ends could have nothing to read.
  FlushConnBatches();
  for (int i = 0; i < 3; ++i) {
    const auto got = HostRig::Messages(rig.pairs[i].Far);
    if (i == 1) {
      EXPECT_TRUE(got.empty()) << "never back to the sender";
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << i;
    // The host puts the sender's UCID before the block: 12 is connection 2 (10 + 2). That the
    // whole message is also 2 + 10 = 12 bytes long is chance.
    std::vector<uint8_t> expected = {MSG_VIA_HOST, 12};
    expected.insert(expected.end(), block, block + sizeof block);
    EXPECT_EQ(got[0], expected) << i;
  }
  EXPECT_EQ(Connections[2].BlocksReceived, 55u) << "stored, then padded to its time + 50";
}

TEST(HostRouting, APacketForAGuestThatLeftBringsTheSenderABye) {
  HostRig rig;
  Connections[3].Leaving = 1;
  // The second byte names the receiver by UCID, and 13 is connection 3, the one marked as leaving.
  const uint8_t viaHost[] = {MSG_VIA_HOST, 13, MSG_SINGLE, 9, 0, 0, 0};
  HandleTCPPacket(0, sizeof viaHost, viaHost);
  EXPECT_TRUE(HostRig::Messages(rig.pairs[2].Far).empty());
  const auto got = HostRig::Messages(rig.pairs[0].Far);
  ASSERT_EQ(got.size(), 1u);
  // The 13 is the UCID of the guest that left, not of the one being answered: entry 0, which sent
  // the packet, is 11.
  EXPECT_EQ(got[0], (std::vector<uint8_t>{MSG_SINGLE, 25, 13, 0, 0}));
}

TEST(HostRouting, RemovingAConnectionMovesTheLastIntoItsPlace) {
  HostRig rig;
  RemoveConn(1);
  EXPECT_EQ(ConnectionCount, 3);
  EXPECT_EQ(Connections[1].UCID, 13) << "the last connection took the place";
  EXPECT_EQ(IPClientCount, 2);
  EXPECT_EQ(IPClients[1].ConnIndex, 1) << "its table entry follows";
  // The two tables close their gaps differently. Connection 3 jumps into place 1, but the entries
  // shift down in order, so entry 0 now serves connection 2 and entry 1 the moved connection.
  EXPECT_EQ(IPClients[0].ConnIndex, 2);
  // With three connections left, 2 is the highest valid index; a player still marked 3 would point
  // past the end.
  for (int i = 0; i < rig.race.SlotCount; ++i) EXPECT_LT(rig.race.Slots[i].Info.Connection, 3) << i;
  EXPECT_EQ(rig.race.IndexOfPlayerId(5), -1) << "connection 1's players went with it";
  EXPECT_EQ(rig.race.IndexOfPlayerId(8), -1);
}

TEST(HostRouting, WhoMaySendWhatInABlock) {
  HostRig rig;
  // Players are checked by owner: connection 1 has 5 and 8, connection 2 has 6, and 99 is
  // nobody's. In kind 66 the player id is the second byte, in kind 11 the third and, for a swap,
  // the fourth too. So from connection 1 a swap of 5 with 6 is refused and one of 5 with 8 passes.
  const struct {
    std::vector<uint8_t> packet;
    int conn, allowed;
    const char* what;
  } cases[] = {
      {{12, 5, 0, 0}, 0, 1, "the host sets the network delay"},
      {{12, 5, 0, 0}, 1, 0, "a guest may not"},
      {{63, 11, 0, 0}, 2, 0, "a guest may not remove another connection"},
      {{66, 5, 1, 0}, 1, 1, "a penalty on its own player"},
      {{66, 6, 1, 0}, 1, 0, "not on another's player"},
      {{66, 6, 1, 0}, 0, 1, "the host names anyone"},
      {{66, 99, 1, 0}, 1, 0, "nor on a player that does not exist"},
      {{11, 0, 8, 0}, 1, 1, "removing its own player"},
      {{11, 1, 5, 6}, 1, 0, "swapping in another's player"},
      {{11, 1, 5, 8}, 1, 1, "swapping its own two"},
      {{9, 1, 0, 0}, 2, 1, "its own side flag"},
      {{71, 2, 10, 0}, 3, 1, "take-over names connections by nature"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaySendInBlock(c.packet.data(), (int)c.packet.size(), c.conn), c.allowed) << c.what;
}

// Records as a guest's computer sends them: id, time, the car at rest.
std::vector<uint8_t> Records(std::initializer_list<int> ids, uint16_t time, const Car& car) {
  std::vector<uint8_t> out;
  for (int id : ids) {
    uint8_t r[PosPacketSize];
    // The id comes from the list, not from the car, so one car serves for records of several
    // players, even another guest's.
    EncodePosPacket(car, time, (uint8_t)id, r);
    out.insert(out.end(), r, r + PosPacketSize);
  }
  return out;
}

TEST(HostRouting, PositionsAreFoundByOwnerAndRelayedToTheOtherGuests) {
  HostRig rig;
  GameState = 2;
  NetTime = 1000;
  // Port 0 lets the system choose; the number is read back below as the address the guests send
  // to.
  UdpSocket = UdpOpen(NetAddress{IPv4Loopback, 0});
  NetAddress host{};
  SocketLocalAddress(UdpSocket, &host);
  const int guestA = UdpOpen(NetAddress{IPv4Loopback, 0}), guestB = UdpOpen(NetAddress{IPv4Loopback, 0});
  NetAddress addressA{};
  SocketLocalAddress(guestA, &addressA);
  // Guest A (connection 1) sends its two players in one datagram; guest B
  // claims one of A's players and one of its own.
  const auto fromA = Records({5, 8}, 995, *rig.cars[0]);
  // The host has no UDP address for a guest yet and knows the sender by the ids inside: 5 and 8
  // both belong to connection 1, so the datagram's port becomes that guest's.
  SocketSendTo(guestA, fromA.data(), (int)fromA.size(), host);
  SocketPoll wait{UdpSocket, 0, 0, 0, 0};
  PollSockets(&wait, 1, 500);
  PollUDP();
  EXPECT_EQ(IPClients[0].UdpPeer.Port, addressA.Port) << "A's port learnt from its own players";
  EXPECT_EQ(rig.race.Slots[0].PendingFlag, 1);
  EXPECT_EQ(rig.race.Slots[3].PendingFlag, 1);
  for (int i : {1, 2}) {
    const auto got = HostRig::Messages(rig.pairs[i].Far);
    ASSERT_EQ(got.size(), 1u) << "to the guests without a UDP address by TCP";
    // One type byte and both records: the datagram is passed on as one message, its bytes
    // unchanged.
    EXPECT_EQ(got[0].size(), 1u + 2 * PosPacketSize);
    EXPECT_EQ(got[0][0], MSG_POSITIONS);
    EXPECT_EQ(std::memcmp(got[0].data() + 1, fromA.data(), fromA.size()), 0);
  }
  EXPECT_TRUE(HostRig::Messages(rig.pairs[0].Far).empty());
  const auto mixed = Records({5, 6}, 996, *rig.cars[0]);
  SocketSendTo(guestB, mixed.data(), (int)mixed.size(), host);
  PollSockets(&wait, 1, 500);
  // A's first datagram had set this flag. Cleared before the poll, it could only be set again by
  // the mixed datagram.
  rig.race.Slots[0].PendingFlag = 0;
  PollUDP();
  EXPECT_EQ(IPClients[1].UdpPeer.Port, 0) << "not every record was B's: dropped";
  EXPECT_EQ(rig.race.Slots[0].PendingFlag, 0);
  const auto fromB = Records({6}, 996, *rig.cars[0]);
  SocketSendTo(guestB, fromB.data(), (int)fromB.size(), host);
  PollSockets(&wait, 1, 500);
  PollUDP();
  uint8_t datagram[512];
  SocketPoll atA{guestA, 0, 0, 0, 0};
  PollSockets(&atA, 1, 500);
  // The size of one record also shows that the mixed datagram was not relayed to A: it would have
  // come first, with two.
  EXPECT_EQ(SocketRecvFrom(guestA, datagram, sizeof datagram, nullptr), PosPacketSize) << "A now gets positions by UDP";
  EXPECT_EQ(datagram[2], 6);
  // An older record of a player does nothing; a late one is not taken.
  rig.race.Slots[1].PendingFlag = 0;
  EXPECT_EQ(ApplyPosPacket(fromB.data(), 900, 2, "test"), 0);
  // 940 is behind both the 996 already taken for player 6 and the net time of 1000. It is given
  // B's learnt port, so its time and not its origin is what gets it refused.
  const auto late = Records({6}, 940, *rig.cars[0]);
  ReceiveUDP(late.data(), (int)late.size(), NetAddress{IPv4Loopback, IPClients[1].UdpPeer.Port});
  EXPECT_EQ(rig.race.Slots[1].PendingFlag, 0);
  SocketClose(guestA);
  SocketClose(guestB);
}

}  // namespace

// What the local player asks of an online game: its own cars on a host, and
// its changed name.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/join_request.h"
#include "net/net_session.h"
#include "net/online_session.h"
#include "net/player_updates.h"
#include "race/race.h"
#include "test_support/last_message.h"
#include "ui/message_lines.h"

namespace {

std::vector<std::vector<uint8_t>> Queued, ToHost;
// Sorts packets by the index they are sent with: -1 goes into the game block, -3 to the host.
// Other indexes are ignored.
void Watch(int index, const void* data, int length) {
  const uint8_t* p = (const uint8_t*)data;
  if (index == -1) Queued.push_back(std::vector<uint8_t>(p, p + length));
  if (index == -3) ToHost.push_back(std::vector<uint8_t>(p, p + length));
}

// A host session with one guest and one player on each connection. The host's player is added
// first and so takes slot 0, which the rename test relies on.
class OnlineRequests : public ::testing::Test {
 protected:
  Race race;
  void SetUp() override {
    ClearMessages();
    Queued.clear(), ToHost.clear();
    OnlineMode = ONLINE_HOST;
    IsHost = 1;
    InitGameSession(2, 0);
    std::snprintf(Connections[0].Name, 24, "Host");
    std::snprintf(Connections[1].Name, 24, "Guest");
    CurrentRace = &race;
    OnlinePacketHook = Watch;
    Add("Own", 0, PlayerInfo::LocalHuman, 1);
    Add("Taken", 1, PlayerInfo::RemoteHuman, 2);
  }
  // The race is a member of the fixture and dies after this, so CurrentRace must let go of it
  // here.
  void TearDown() override {
    OnlinePacketHook = nullptr;
    CurrentRace = nullptr;
    OnlineMode = ONLINE_NONE;
    Config::CarsPerHost = 0;
    InitGameSession(1, 0);
  }
  void Add(const char* name, int conn, int kind, int id) {
    PlayerInfo p{};
    std::snprintf(p.Name, sizeof p.Name, "%s", name);
    p.Connection = (uint8_t)conn;
    p.Kind = (uint8_t)kind;
    p.PlayerId = (uint8_t)id;
    race.AddPlayer(p);
  }
};

TEST_F(OnlineRequests, TheHostsOwnCarsAreHeldToCarsPerHost) {
  std::snprintf(Config::PlyName, sizeof Config::PlyName, "Second");
  // The host already has one car, so a limit of 1 leaves no room. With 2 the request goes out
  // although the race holds two players, since the guest's car does not count.
  Config::CarsPerHost = 1;
  SendJoinRequest();
  EXPECT_TRUE(ToHost.empty());
  EXPECT_STREQ(LastMessageText(), "Max host cars : 1");
  Config::CarsPerHost = 2;
  SendJoinRequest();
  // A host's own request takes the same route to the host as a guest's would.
  EXPECT_EQ(ToHost.size(), 1u);
}

TEST_F(OnlineRequests, ANameAnotherConnectionUsesIsRefused) {
  // Differs from the guest's player "Taken" only in case, which is still the same name.
  std::snprintf(Config::PlyName, sizeof Config::PlyName, "TAKEN");
  SendPlayerUpdate();
  EXPECT_STREQ(LastMessageText(), "Can't have the same name as another player");
  // Other packets may be queued, so only the name packet, type 6, is ruled out.
  for (const auto& p : Queued) EXPECT_NE(p[0], 6) << "nothing sent";
  std::snprintf(Config::PlyName, sizeof Config::PlyName, "Fresh");
  SendPlayerUpdate();
  ASSERT_FALSE(Queued.empty());
  EXPECT_EQ(Queued[0][0], 6);
  EXPECT_STREQ((const char*)Queued[0].data() + 4, "Fresh");
  // At its step the name reaches the connection and its player.
  HandlePlayerName(Queued[0].data(), 36, 0);
  // Sending alone leaves the name to the handler, which updates both the connection and the player
  // in slot 0.
  EXPECT_STREQ(Connections[0].Name, "Fresh");
  EXPECT_STREQ(race.Slots[0].Info.Name, "Fresh");
}

}  // namespace

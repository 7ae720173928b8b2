// The values the race and online code set on a car: driving aids from the
// player's options, penalties, the wrong-way counter, odometer reports, the
// progress record and skin requests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "car_fixture.h"
#include "frame/config_keys.h"
#include "net/bans.h"
#include "net/connection.h"
#include "net/ip_clients.h"
#include "net/missing_skins.h"
#include "net/online_session.h"
#include "race/player_info.h"
#include "race/race.h"
#include "test_support/temp_folder.h"

namespace {

struct Sent {
  int Index;
  std::vector<uint8_t> Bytes;
};
std::vector<Sent> Packets;
// The bytes are copied, because the pointer need not stay valid once the hook returns.
void Watch(int index, const void* data, int length) {
  Packets.push_back({index, std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + length)});
}

// Online as the host (or a guest), the car in slot 0, packets watched.
class OnlineCar : public ::testing::Test {
 protected:
  // The race only borrows the car. The hook goes in last, after the list is cleared, so a test
  // starts with no packets recorded.
  void SetUp() override {
    car = LoadCar(2);
    ASSERT_NE(car, nullptr);
    race.SlotCount = 1;
    race.Slots[0].Car = car.get();
    race.Slots[0].Info.PlayerId = 5;
    race.Slots[0].Info.Connection = 1;
    oldRace = CurrentRace;
    CurrentRace = &race;
    OnlineMode = ONLINE_HOST;
    ConnectionCount = 3;
    // The host's table: entry 0 serves connection 1, entry 1 connection 2.
    for (int i = 0; i < 2; ++i) {
      InitIPClientInfo(IPClients[i]);
      IPClients[i].ConnIndex = i + 1;
      IPClients[i].TcpPeer.Ip = 0x0200000Au + (uint32_t)i;
    }
    IPClientCount = 2;
    for (Connection& c : Connections) c.Leaving = 0;
    Packets.clear();
    OnlinePacketHook = Watch;
  }
  // The hook is removed before the clients, so nothing sent while they go is recorded. CurrentRace
  // must be put back before the fixture's own race is destroyed, or it would point to a dead
  // object.
  void TearDown() override {
    OnlinePacketHook = nullptr;
    OnlineMode = ONLINE_NONE;
    RemoveAllIPClients();
    for (Connection& c : Connections) c.Leaving = 0;
    ConnectionCount = 0;
    LoggedInToMaster = 0;
    Config::AutoKick = 0;
    CurrentRace = oldRace;
    race.Slots[0].Car = nullptr;  // the fixture owns the car
  }
  std::unique_ptr<Car> car;
  Race race;
  Race* oldRace{};
};

// Bit 1 asks for the cut and gets it only with an automatic clutch, which is bit 9; bit 2 is the
// blip and bit 3 automatic gears. One car serves every row, so each call must also clear what the
// row before turned on: row four sets the gears and row five expects them off.
TEST(CarPlayerOptions, TheOptionBitsSetTheDrivingAids) {
  auto car = LoadCar(2);
  ASSERT_NE(car, nullptr);
  const struct {
    uint16_t Flags;
    int Type;
    int Cut, Blip, Gears, Clutch, AntiLock;
  } cases[] = {
      {0, 2, 0, 0, 0, 0, 0},
      {1 << 1 | 1 << 2, 2, 0, 1, 0, 0, 0},       // no automatic clutch: no cut
      {1 << 1 | 1 << 9, 2, 1, 0, 0, 1, 0},
      {1 << 3, 2, 1, 1, 1, 1, 0},                // automatic gears take all three
      {1 << 6, 10, 1, 1, 0, 1, 1},               // so does the single-seater
      {0xFFFF, 2, 1, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    car->TypeIndex = c.Type;
    PlayerInfo player;
    player.Flags = c.Flags;
    car->SetPlayerOptions(&player);
    EXPECT_EQ(car->AutoCut, c.Cut) << c.Flags;
    EXPECT_EQ(car->AutoBlip, c.Blip) << c.Flags;
    EXPECT_EQ(car->AutoGears, c.Gears) << c.Flags;
    EXPECT_EQ(car->AutoClutch, c.Clutch) << c.Flags;
    EXPECT_EQ(car->AntiLock, c.AntiLock) << c.Flags;
  }
  // A setup change clears the aids; the player's options turn them on again.
  car->ApplySetup(1);
  EXPECT_EQ(car->AutoGears, 0);
  PlayerInfo player;
  player.Flags = 1 << 3;
  car->SetPlayerOptions(&player);
  EXPECT_EQ(car->AutoGears, 1);
  EXPECT_EQ(car->AutoClutch, 1);
  car->AddPenaltySeconds(3);
  car->AddPenaltySeconds(10);
  EXPECT_EQ(car->TimePenalty, 1300);
}

// One call adds 1 in first gear even at full throttle. In second gear it adds 6 above throttle
// 16384, 3 above 2048 and 1 otherwise.
TEST_F(OnlineCar, TheWrongWayCountWarnsItsGuestOncePerLevel) {
  const struct {
    int Gear;
    uint16_t Throttle;
    int Step;
  } steps[] = {{1, 65535, 1}, {2, 16385, 6}, {2, 16384, 3}, {2, 2049, 3}, {2, 2048, 1}};
  for (const auto& s : steps) {
    car->WrongWayCount = 0;
    car->Gear = s.Gear;
    car->Inputs.Values[CarInputs::Throttle] = s.Throttle;
    car->UpdateWrongWayCount();
    EXPECT_EQ(car->WrongWayCount, s.Step) << s.Gear << " " << s.Throttle;
  }
  // From 10 to 16: level 1 once.
  Config::AutoKick = 3;
  // At 6 a call the count goes 10, 16, 22: the first step crosses level 1, the second starts past
  // it and must not warn again.
  car->WrongWayCount = 10;
  car->Gear = 2;
  car->Inputs.Values[CarInputs::Throttle] = 65535;
  car->UpdateWrongWayCount();
  car->UpdateWrongWayCount();
  ASSERT_EQ(Packets.size(), 1u);
  EXPECT_EQ(Packets[0].Index, 0) << "the table entry of connection 1";
  // The second byte is the player id. The third stays 0 at level 1 although AutoKick is 3 already;
  // the setting is sent at level 2.
  EXPECT_EQ(Packets[0].Bytes, (std::vector<uint8_t>{'D', 5, 0, 0}));
  // Level 2 carries the autokick setting; level 3 goes to every guest and
  // asks for spectating.
  Packets.clear();
  car->WrongWayCount = 44;
  car->UpdateWrongWayCount();
  ASSERT_EQ(Packets.size(), 1u);
  EXPECT_EQ(Packets[0].Bytes, (std::vector<uint8_t>{'D', 5, 3, 0}));
  Packets.clear();
  // The step from 58 to 64 reaches level 3. Two warnings, for entries 0 and 1, and then the
  // spectate packet at index -1 make three.
  car->WrongWayCount = 58;
  car->UpdateWrongWayCount();
  ASSERT_EQ(Packets.size(), 3u);
  EXPECT_EQ(Packets[0].Index, 0);
  EXPECT_EQ(Packets[1].Index, 1);
  EXPECT_EQ(Packets[2].Index, -1);
  EXPECT_EQ(Packets[2].Bytes, (std::vector<uint8_t>{17, 9, 5, 0}));
  // The host's own car warns nobody.
  Packets.clear();
  // Connection 0 is the host itself, which has no entry in the client table to warn.
  race.Slots[0].Info.Connection = 0;
  car->WrongWayCount = 14;
  car->UpdateWrongWayCount();
  EXPECT_TRUE(Packets.empty());
}

TEST_F(OnlineCar, AutoKickAtTheThirdWarning) {
  TempProgramFolder folder;  // the bans file
  // Setting 1 drops the guest, 2 also bans its address, and 3 asks for spectating; 0 does none of
  // these.
  const struct {
    int Setting;
    int Leaves, Banned, Spectates;
  } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 1, 0}, {3, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Setting);
    Config::AutoKick = c.Setting;
    // Leaving, bans and packets carry over from row to row, so they are cleared first; otherwise
    // the guest dropped at setting 2 would still count as leaving at setting 3.
    Connections[1].Leaving = 0;
    IPBanCount = 0;
    Packets.clear();
    car->Gear = 2;
    car->Inputs.Values[CarInputs::Throttle] = 65535;
    car->WrongWayCount = 58;
    car->UpdateWrongWayCount();
    EXPECT_EQ(Connections[1].Leaving, c.Leaves);
    EXPECT_EQ(IsIPBanned(0x0200000Au), c.Banned);
    EXPECT_EQ(IsIPBanned(0x0200000Bu), 0) << "not the other guest";
    int spectate = 0;
    for (const auto& p : Packets) spectate |= p.Index == -1 && p.Bytes[0] == 17;
    EXPECT_EQ(spectate, c.Spectates);
  }
  IPBanCount = 0;
}

// Both counts have 16 fraction bits: 0x40000 is 4 m and fuel 0x25000 is sent as 2. One count that
// is large enough sends both, so a distance of 0x100 goes along as 0 m. A distance out of range is
// replaced by a mark, 0xFFFE when too long and 0xFFFF when negative.
TEST_F(OnlineCar, OdometerPacketsOfALocalPlayer) {
  OnlineMode = ONLINE_GUEST;
  LoggedInToMaster = 1;
  PlayerInfo player;
  const struct {
    int32_t Distance, Fuel;
    int Sent;
    uint8_t FuelByte;
    uint16_t Metres;
  } cases[] = {
      {0x3FFFF, 0x0FFFF, 0, 0, 0},          // too little of both: nothing goes
      {0x40000, 0, 1, 0, 4},
      {0x100, 0x25000, 1, 2, 0},
      {0x8000000, 0, 1, 0, 0xFFFE},          // more than 2048 m
      {(int32_t)0xFFFF0000u, 0, 1, 0, 0xFFFF},
  };
  for (const auto& c : cases) {
    Packets.clear();
    car->OdometerDistance = c.Distance;
    car->OdometerFuel = c.Fuel;
    car->SendOdometer(&player);
    // The counts are cleared even when nothing was sent, so small amounts are dropped and not
    // saved up for a later report.
    EXPECT_EQ(car->OdometerDistance, 0);
    EXPECT_EQ(car->OdometerFuel, 0);
    ASSERT_EQ((int)Packets.size(), c.Sent) << c.Distance;
    if (c.Sent) {
      EXPECT_EQ(Packets[0].Index, -3);
      EXPECT_EQ(Packets[0].Bytes, (std::vector<uint8_t>{48, c.FuelByte, (uint8_t)c.Metres, (uint8_t)(c.Metres >> 8)}));
    }
  }
  // A remote player's car, or without the master server: nothing, and the
  // counts stay.
  Packets.clear();
  player.Kind = 1;
  car->OdometerDistance = 0x50000;
  car->SendOdometer(&player);
  player.Kind = 0;
  LoggedInToMaster = 0;
  car->SendOdometer(&player);
  EXPECT_TRUE(Packets.empty());
  EXPECT_EQ(car->OdometerDistance, 0x50000);
}

TEST(CarProgress, TheProgressRecordSetsItsFields) {
  auto car = LoadCar(2);
  ASSERT_NE(car, nullptr);
  // Numbers are stored low byte first: 0x34, 0x12 is 0x1234 and 0x2C, 0x01 is 300. The 0xEE at
  // offset 3 belongs to no checked field and would show up in a read that is one byte off.
  const uint8_t record[16] = {0x9A, 3, 7, 0xEE, 0x34, 0x12, 0, 255, 0x2C, 0x01, 0, 0, 0x78, 0x56, 0x34, 0x12};
  car->SetCompletedSteps(record);
  EXPECT_EQ(car->ChecksumByte, 0x9A);
  EXPECT_EQ(car->LapState, 3);
  EXPECT_EQ(car->ProgressState, 7);
  EXPECT_EQ(car->LapsShown, 0x1234);
  EXPECT_EQ(car->LightFlash[0], 0);
  EXPECT_EQ(car->LightFlash[1], 255);
  EXPECT_EQ(car->Follower->Node, 300);
  EXPECT_EQ(car->ProgressWord, 0x12345678);
}

// A built-in scheme and the default helmet, in capitals or not, need no download. Keeping the skin
// leaves out the scheme but not the helmet; when both are wanted the scheme comes first.
TEST(CarSkins, OnlyOtherSchemesAndHelmetsAreRequested) {
  auto car = LoadCar(2);
  ASSERT_NE(car, nullptr);
  ASSERT_GE(car->ColourCount, 1);
  const struct {
    int Scheme;
    const char* Helmet;
    int KeepSkin;
    std::vector<std::string> Names;
  } cases[] = {
      {0, "DEFAULT", 0, {}},
      {-1, "default", 0, {"VNT_MYOWN"}},
      {-1, "STRIPES", 1, {"HEL_STRIPES"}},
      {-1, "STRIPES", 0, {"VNT_MYOWN", "HEL_STRIPES"}},
  };
  for (const auto& c : cases) {
    // The list of missing skins is shared, so names from the row before have to go first.
    ClearMissingSkins();
    car->OwnColours = car->ColourSchemes[0];
    strcpy(car->OwnColours.Name, "MYOWN");
    car->Colours = c.Scheme < 0 ? &car->OwnColours : &car->ColourSchemes[c.Scheme];
    car->SetHelmet(c.Helmet, 0);
    car->RequestSkinDownloads(c.KeepSkin);
    std::vector<std::string> names;
    for (int i = 0; i < MissingSkinCount(); ++i) names.emplace_back(MissingSkinName(i));
    EXPECT_EQ(names, c.Names) << c.Helmet;
  }
  ClearMissingSkins();
}

}  // namespace

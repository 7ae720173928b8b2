/*
 * Tests the race's player list and the forms in which a player travels: packets between
 * connections and records in a file. Player builds a bare record, and OnlineRig makes the program
 * a host with three connections, because the rules for adding players depend on the global online
 * mode and connection table. The last two tests go through the packet path instead: they set
 * CurrentRace, let ProcessIncoming change the race, and clear the pointer again before the race is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/binary_file.h"
#include "frame/crc.h"
#include "frame/globals.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car_tables.h"
#include "race/race.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"

namespace {

// Fields not given here are zero. A long name is cut to its field, and the three numbers are
// stored as bytes, so they must lie between 0 and 255.
PlayerInfo Player(const char* name, int conn, int kind, int id) {
  PlayerInfo p{};
  snprintf(p.Name, sizeof p.Name, "%s", name);
  p.Connection = (uint8_t)conn;
  p.Kind = (uint8_t)kind;
  p.PlayerId = (uint8_t)id;
  return p;
}

// Hosts for the length of one test. The destructor goes back to offline with no connections, since
// both are global and would change how later tests add players.
struct OnlineRig {
  explicit OnlineRig(int mode = ONLINE_HOST) {
    OnlineMode = mode;
    InitGameSession(3, 0);
    // The name matches the player bob added on connection 1, which the lookup of a connection's
    // user relies on.
    snprintf(Connections[1].UserName, sizeof Connections[1].UserName, "bob");
  }
  ~OnlineRig() {
    OnlineMode = ONLINE_NONE;
    InitGameSession(0, 0);
  }
};

TEST(RaceRecord, ConstructionLeavesOnlyTheDefaults) {
  Race race;
  EXPECT_EQ(race.RaceLength, 5);
  EXPECT_EQ(race.Wind, 1);
  EXPECT_EQ(race.SelectionRefresh, 4000);
  EXPECT_EQ(race.SlotCount, 0);
  EXPECT_EQ(race.StepCounter, 0u);
  // Index 23 is the last of the 24 slots.
  EXPECT_EQ(race.Slots[23].Car, nullptr);
}

// One long sequence in which each part starts from the list the part before it left, so inserting
// a step shifts the counts and indexes after it.
TEST(RaceRecord, AddUpdateRemoveAndLookUp) {
  OnlineRig online;
  Race race;
  ASSERT_NE(race.AddPlayer(Player("Ann", 0, PlayerInfo::LocalHuman, 1)), nullptr);
  // Passed as local although connection 1 is not the own one; AddPlayer sets the kind by the
  // connection.
  ASSERT_NE(race.AddPlayer(Player("bob", 1, PlayerInfo::LocalHuman, 2)), nullptr);
  // The ^1 in front is left out of the plain name, so this driver collides with "cy".
  ASSERT_NE(race.AddPlayer(Player("^1Cy", 1, PlayerInfo::LocalAI, 3)), nullptr);
  const struct {
    const char* what;
    int value, expected;
  } cases[] = {
      {"another connection's human becomes remote", race.Slots[1].Info.Kind, PlayerInfo::RemoteHuman},
      {"and its computer driver too", race.Slots[2].Info.Kind, PlayerInfo::RemoteAI},
      {"the own player is selected", race.SelectedPlayer, 0},
      {"first local human", race.FirstLocalHumanIndex(), 0},
      {"index of id 3", race.IndexOfPlayerId(3), 2},
      {"unknown id", race.IndexOfPlayerId(9), -1},
      {"by name, any case", (int)(race.FindPlayerByName("BOB") - race.Slots), 1},
      {"connection's user", (int)(race.FindConnectionPlayer(1) - race.Slots), 1},
      {"connection out of range", race.FindConnectionPlayer(3) == nullptr, 1},
      {"own user's name is not taken", race.IsNameTaken("bob", 1), 0},
      {"plain name taken by another connection", race.IsPlainNameTaken("cy", 0), 1},
      {"plain name of the same connection", race.IsPlainNameTaken("cy", 1), 0},
      {"local connection in", race.IsLocalConnectionIn(), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;

  // Updates: the same id takes the record (kinds by connection); new ids are
  // refused for a second human of a connection and a same-named driver.
  PlayerInfo renamed = Player("Ann2", 0, PlayerInfo::LocalHuman, 1);
  // Id 1 is already in slot 0, so the record is replaced there and no slot is added.
  race.UpdatePlayer(renamed);
  EXPECT_STREQ(race.Slots[0].Info.Name, "Ann2");
  EXPECT_EQ(race.Slots[0].Info.Kind, PlayerInfo::LocalHuman);
  race.UpdatePlayer(Player("bob", 1, PlayerInfo::LocalHuman, 2));
  EXPECT_EQ(race.Slots[1].Info.Kind, PlayerInfo::RemoteHuman);
  race.UpdatePlayer(Player("Dan", 1, PlayerInfo::LocalHuman, 4));
  race.UpdatePlayer(Player("^1CY", 1, PlayerInfo::LocalAI, 5));
  // Dan would be a second human on connection 1, and ^1CY differs from ^1Cy only in case, so
  // neither got a slot.
  EXPECT_EQ(race.SlotCount, 3);
  race.UpdatePlayer(Player("Eve", 1, PlayerInfo::LocalAI, 6));
  EXPECT_EQ(race.SlotCount, 4);
  EXPECT_NE(race.AddPlayer(Player("Fay", 1, PlayerInfo::LocalAI, 7)), nullptr) << "computer drivers fill the race";
  // Takes Fay out again, but her id 7 stays used for the rest of the test.
  race.RemovePlayer(race.SlotCount - 1);
  EXPECT_EQ(race.AddPlayer(Player("Gus", 0, PlayerInfo::LocalHuman, 8)) != nullptr, 1);
  EXPECT_EQ(race.AddPlayer(Player("Hal", 0, PlayerInfo::LocalHuman, 9)) != nullptr, 1);
  // Connection 0 already has Ann2, Gus and Hal.
  EXPECT_EQ(race.AddPlayer(Player("Ian", 0, PlayerInfo::LocalHuman, 10)), nullptr) << "a fourth human of a connection";
  EXPECT_STREQ(LastMessageText(), "Maximum 3 local players");

  // Removing: the selection follows its player; -1 and past the end do nothing.
  race.SelectedPlayer = 2;
  // Six players are in. The selected one moves from slot 2 to slot 1 when slot 0 goes, and the
  // selection must move with him.
  race.RemovePlayer(0);
  EXPECT_EQ(race.SelectedPlayer, 1);
  EXPECT_EQ(race.IndexOfPlayerId(3), 1);
  race.RemovePlayer(-1);
  race.RemovePlayer(race.SlotCount);
  EXPECT_EQ(race.SlotCount, 5);
  Connections[1].Marked = 1;
  while (race.SlotCount) race.RemovePlayer(race.SlotCount - 1);
  EXPECT_EQ(race.SelectedPlayer, 0);
  EXPECT_EQ(Connections[1].Marked, 0) << "an empty race clears every marker";
  // Ids 4 and 5 were only offered in refused updates and never entered the race, so 4 is the
  // lowest one free.
  EXPECT_EQ(NewPlayerId(), 4) << "the host keeps removed ids 1, 2, 3, 6, 7, 8 and 9 back";
}

TEST(RaceRecord, AFullRaceRefusesPlayersOnItsOwn) {
  Race offline;
  // All twelve share a name: AddPlayer itself does not refuse a duplicate.
  for (int i = 0; i < Race::OfflinePlayers; ++i) ASSERT_NE(offline.AddPlayer(Player("P", 0, PlayerInfo::LocalAI, i + 1)), nullptr);
  EXPECT_EQ(offline.AddPlayer(Player("Q", 0, PlayerInfo::LocalAI, 40)), nullptr) << "12 offline";
  OnlineRig online;
  // The rig's three connections are too few. At three humans each, 24 players fill connections 0
  // to 7, and the extra driver comes from the still empty connection 8, so only the full race can
  // refuse him.
  InitGameSession(9, 0);
  Race race;
  for (int i = 0; i < Race::MaxSlots; ++i) ASSERT_NE(race.AddPlayer(Player("P", i / 3, PlayerInfo::LocalHuman, i + 1)), nullptr);
  EXPECT_EQ(race.AddPlayer(Player("Q", 8, PlayerInfo::LocalAI, 40)), nullptr) << "24 online";
}

// The packet has 212 bytes: the player id at byte 1, the key word at 4 to 7, 84 plain bytes of the
// choice from 8, and the 120 enciphered bytes of the setup from 92.
TEST(RaceRecord, JoinPacketDeciphersOnlyWithTheSameSlotFieldsAndKeyWord) {
  RacePlayer sender{};
  sender.Info = Player("Driver^3X", 1, PlayerInfo::RemoteHuman, 12);
  sender.Info.Flags = 0x20A;
  sender.Info.DriverFigure = 4;
  snprintf(sender.Choice.CarName, sizeof sender.Choice.CarName, "%s", CarTable[3].Name);
  for (int i = 0; i < 120; ++i) reinterpret_cast<uint8_t*>(&sender.Choice.Setup)[i] = (uint8_t)(i * 7 + 1);
  // Clamping before packing means the receiver's own clamp changes nothing, so the two setups can
  // be compared byte for byte.
  CarSetup::Clamp(&sender.Choice.Setup);  // a received setup is clamped
  uint8_t packet[212] = {5};
  // The key word must be in place before PackCarChoice, because the enciphering depends on it.
  packet[4] = 0x78, packet[5] = 0x56, packet[6] = 0x34, packet[7] = 0x12;
  sender.PackCarChoice(packet);
  EXPECT_EQ(packet[1], 12);
  EXPECT_EQ(std::memcmp(packet + 8, &sender.Choice, 84), 0) << "the first 92 bytes travel in the clear";
  EXPECT_NE(std::memcmp(packet + 92, &sender.Choice.Setup, 120), 0);

  const struct {
    const char* what;
    void (*change)(RacePlayer&, uint8_t*);
    int same;
  } cases[] = {
      {"same fields", [](RacePlayer&, uint8_t*) {}, 1},
      {"name", [](RacePlayer& r, uint8_t*) { r.Info.Name[2] ^= 1; }, 0},
      {"flags", [](RacePlayer& r, uint8_t*) { r.Info.Flags ^= 1; }, 0},
      {"player id", [](RacePlayer& r, uint8_t*) { r.Info.PlayerId ^= 1; }, 0},
      {"driver figure", [](RacePlayer& r, uint8_t*) { r.Info.DriverFigure ^= 1; }, 0},
      {"key word", [](RacePlayer&, uint8_t* p) { p[5] ^= 1; }, 0},
  };
  for (const auto& c : cases) {
    RacePlayer receiver{};
    receiver.Info = sender.Info;
    uint8_t copy[212];
    // Each case works on its own copy, so a changed key word does not carry over to the next case.
    std::memcpy(copy, packet, sizeof copy);
    c.change(receiver, copy);
    receiver.StoreCarChoice(copy);
    EXPECT_EQ(std::memcmp(&receiver.Choice.Setup, &sender.Choice.Setup, 120) == 0, c.same) << c.what;
  }
  // Received texts are always terminated.
  std::memset(packet + 12, 'A', 32);
  RacePlayer receiver{};
  receiver.Info = sender.Info;
  receiver.StoreCarChoice(packet);
  EXPECT_EQ(std::strlen(receiver.Choice.CarName), 31u);
}

TEST(RaceRecord, CarDataCheckOfAGuestsCar) {
  // The table must be built before any check value is computed from it.
  BuildCrcTable();
  const uint32_t challenge = 0xA1B2C3D4;
  EXPECT_EQ(CarDataCheckValue(5, challenge), challenge) << "cars past index 2 send the challenge";
  const unsigned char* data = nullptr;
  int length = 0;
  GetCarDataBlock(1, &data, &length);
  ASSERT_GT(length, 4);
  // A copy is taken because the next step overwrites its first four bytes, and the car data itself
  // must stay as it is.
  std::vector<unsigned char> seeded(data, data + length);
  // The challenge goes in lowest byte first, so 0xA1B2C3D4 becomes D4 C3 B2 A1. The expected
  // answer is the checksum of the whole block with this start.
  seeded[0] = 0xD4, seeded[1] = 0xC3, seeded[2] = 0xB2, seeded[3] = 0xA1;
  EXPECT_EQ(CarDataCheckValue(1, challenge), Crc32Block(seeded.data(), length));
  EXPECT_NE(CarDataCheckValue(1, challenge), CarDataCheckValue(1, challenge + 1));
}

TEST(RaceRecord, PlayerRecordsWriteAndReadInEveryMode) {
  TempProgramFolder folder;
  folder.Write("data/keep.txt", "");
  RacePlayer slot{};
  slot.Info = Player("Writer", 2, PlayerInfo::LocalAI, 33);
  snprintf(slot.Info.HelmetSkin, sizeof slot.Info.HelmetSkin, "HELM");
  slot.Info.Strategy[1] = 55;
  snprintf(slot.Choice.CarName, sizeof slot.Choice.CarName, "%s", CarTable[0].Name);
  snprintf(slot.Choice.Colours.Name, sizeof slot.Choice.Colours.Name, "RED");
  // The values run from 200 down to 81 with no zero among them, so a stored setup cannot be
  // mistaken for one left out.
  for (int i = 0; i < 120; ++i) reinterpret_cast<uint8_t*>(&slot.Choice.Setup)[i] = (uint8_t)(200 - i);
  const uint32_t key[4] = {1, 2, 3, 4};
  for (int mode = 0; mode < 3; ++mode) {
    BinaryFile out;
    ASSERT_TRUE(out.Create(nullptr, "data\\player.bin", "KVOTST", 0, 1));
    slot.Write(out, mode, key);
    // Closed before it is opened again, so that everything written is in the file when it is read.
    ASSERT_TRUE(out.Close());
    BinaryFile in;
    ASSERT_TRUE(in.Open(nullptr, "data\\player.bin", "KVOTST", nullptr, nullptr, 1, 0));
    RacePlayer back{};
    // Read has to be told when the record was written in mode 1. Modes 0 and 1 return the setup
    // intact, while after mode 2 it is all zero.
    back.Read(in, 1, mode == 1, key);
    in.Close();
    EXPECT_STREQ(back.Info.Name, "Writer") << mode;
    EXPECT_EQ(back.Info.PlayerId, 33) << mode;
    EXPECT_EQ(back.Info.Strategy[1], 55) << mode;
    EXPECT_STREQ(back.Info.HelmetSkin, "HELM") << mode;
    EXPECT_STREQ(back.Choice.Colours.Name, "RED") << mode;
    uint8_t zero[120] = {};
    const void* expected = mode == 2 ? (const void*)zero : (const void*)&slot.Choice.Setup;
    EXPECT_EQ(std::memcmp(&back.Choice.Setup, expected, 120), 0) << mode;
  }
}

TEST(RaceRecord, JoinRequestsAreAnsweredAtOnceOffline) {
  BuildCrcTable();
  InitGameSession(1, 0);
  Race race;
  CurrentRace = &race;
  race.AddPlayer(Player("Ann", 0, PlayerInfo::LocalHuman, 1));
  uint8_t request[68] = {3};
  PlayerInfo ai = Player("ann", 0, PlayerInfo::LocalAI, 0);
  // The player record follows the packet's four leading bytes.
  std::memcpy(request + 4, &ai, sizeof ai);
  SendPacketToHost(request, sizeof request);
  EXPECT_STREQ(LastMessageText(), "Name is already used");
  // The name differs from Ann's only in case and is refused, so the block still has the fill of an
  // empty one.
  EXPECT_EQ(GameBlock.Fill, 6);
  snprintf(ai.Name, sizeof ai.Name, "Bea");
  std::memcpy(request + 4, &ai, sizeof ai);
  SendPacketToHost(request, sizeof request);
  ASSERT_EQ(GameBlock.Fill, 6 + 69) << "packet 4 with a new id";
  EXPECT_EQ(GameBlock.Bytes[7], 4);
  // The answer starts at byte 7 with its player record four bytes in, and the id lies 37 bytes
  // into that. Ann has id 1, so the new player gets 2.
  EXPECT_EQ(GameBlock.Bytes[7 + 4 + 37], 2);
  // The block runs at its step: the player is added.
  GameTime = 0;
  SendGameBlock(1);
  for (int i = 0; i < 60; ++i) ProcessIncoming();
  EXPECT_EQ(race.SlotCount, 2);
  EXPECT_EQ(race.IndexOfPlayerId(2), 1);
  // Adds ten drivers to the two present, which makes the twelve of a full offline race. Their ids,
  // 52 to 61, stay clear of 1 and 2.
  for (int i = 2; i < Race::OfflinePlayers; ++i) race.AddPlayer(Player("P", 0, PlayerInfo::LocalAI, 50 + i));
  snprintf(ai.Name, sizeof ai.Name, "Cal");
  std::memcpy(request + 4, &ai, sizeof ai);
  SendPacketToHost(request, sizeof request);
  EXPECT_STREQ(LastMessageText(), "Race is full");
  // The race is a local variable, so the global pointer must not outlive it.
  CurrentRace = nullptr;
  InitGameSession(0, 0);
}

TEST(RaceRecord, PlayersOfAConnectionThatIsGoneGoWithItAtTheNextStep) {
  InitGameSession(2, 0);
  Race race;
  CurrentRace = &race;
  race.AddPlayer(Player("Ann", 0, PlayerInfo::LocalHuman, 1));
  race.AddPlayer(Player("Bob", 1, PlayerInfo::LocalHuman, 2));
  // Only the flag is set here; the single ProcessIncoming call must drop both the connection and
  // its player.
  Connections[1].Leaving = 1;
  ProcessIncoming();
  EXPECT_EQ(ConnectionCount, 1);
  ASSERT_EQ(race.SlotCount, 1);
  EXPECT_STREQ(race.Slots[0].Info.Name, "Ann");
  CurrentRace = nullptr;
  InitGameSession(0, 0);
}

}  // namespace

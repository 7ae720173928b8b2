// Packet 74: a car's lap timing packed, read back and applied; packets for
// a player not in the race or a line past the checkpoints are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "net/progress_packet.h"
#include "physics/car.h"
#include "race/race.h"

namespace {

// The caller deletes the race. Its one player matters because ReadCarProgress refuses a packet
// whose player id is not in the race.
Race* RaceWithPlayer(int id) {
  Race* race = new Race;
  PlayerInfo p{};
  strcpy(p.Name, "Kim");
  p.PlayerId = (uint8_t)id;
  race->AddPlayer(p);
  return race;
}

}  // namespace

TEST(CarProgressPacket, PackedStateReadsBackAndReachesTheCar) {
  Car from;
  from.TimingState = 3;
  from.LastLineFinish = 0;
  // 513 is 2 x 256 + 1, so its two bytes differ and a swapped order would show up as 258.
  from.LapsDone = 513;
  from.PrevLapTime = 9123;
  // A negative step checks that the sign survives packing and reading.
  from.LapStartStep = -40;
  from.RaceTime = 123456789;
  CarProgressRecord r{};
  FillCarProgress(from, 7, &r);
  uint8_t packet[CarProgressPacketSize];
  PackCarProgress(r, packet);
  const uint8_t head[8] = {74, 7, 3, 0, 0, 0, 1, 2};  // 513 little-endian at 6
  EXPECT_EQ(memcmp(packet, head, 8), 0);

  Race* race = RaceWithPlayer(7);
  CarProgressRecord back{};
  ASSERT_EQ(ReadCarProgress(packet, sizeof packet, *race, 3, &back), 1);
  Car to;
  ApplyCarProgress(back, to);
  EXPECT_EQ(to.TimingState, 3);
  EXPECT_EQ(to.LastLineFinish, 0);
  EXPECT_EQ(to.LapsDone, 513);
  // The sending car never set LapsShown; applying the record fills it from LapsDone.
  EXPECT_EQ(to.LapsShown, 513);
  EXPECT_EQ(to.PrevLapTime, 9123);
  EXPECT_EQ(to.LapStartStep, -40);
  EXPECT_EQ(to.RaceTime, 123456789);
  delete race;
}

TEST(CarProgressPacket, RefusedPackets) {
  Race* race = RaceWithPlayer(7);
  CarProgressRecord r{7, 1, 1, 2, 100, 200, 300};
  uint8_t good[CarProgressPacketSize];
  PackCarProgress(r, good);
  // Each case changes one byte of a valid packet or shortens it. The last writes the type it
  // already has, so only the length of 19 is wrong.
  struct Case {
    const char* what;
    int offset, value, length;
  } cases[] = {
      {"a player not in the race", 1, 8, 20},
      {"line 0", 2, 0, 20},
      {"a line past the checkpoints", 2, 5, 20},
      {"another packet type", 0, 73, 20},
      {"too short", 0, 74, 19},
  };
  CarProgressRecord out{};
  // The unchanged packet must pass first, so that each refusal below comes from its one change.
  ASSERT_EQ(ReadCarProgress(good, 20, *race, 3, &out), 1);
  for (const Case& c : cases) {
    uint8_t p[CarProgressPacketSize];
    memcpy(p, good, sizeof p);
    p[c.offset] = (uint8_t)c.value;
    EXPECT_EQ(ReadCarProgress(p, c.length, *race, 3, &out), 0) << c.what;
  }
  good[2] = 4;
  EXPECT_EQ(ReadCarProgress(good, 20, *race, 3, &out), 1) << "checkpoints + 1 is the last line";
  delete race;
}

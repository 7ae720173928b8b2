// Fuzzes the handling of a received game packet block: the first byte picks
// the sending connection, the rest is the block's sub-packets, run with the
// handlers live on a race of three players. Every slot stays in range and
// every text of the slots stays terminated.
#include <cstdio>
#include <cstring>

#include "frame/crc.h"
#include "fuzz_support.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "race/race.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  BuildCrcTable();
  InitGameSession(3, 0);
  Race race;
  CurrentRace = &race;
  for (int i = 0; i < 3; ++i) {
    PlayerInfo p{};
    snprintf(p.Name, sizeof p.Name, "P%d", i);
    p.Connection = (uint8_t)i;
    p.PlayerId = (uint8_t)(i + 1);
    race.AddPlayer(p);
  }
  ProcessGameBlock(data[0] % 4, (int)size - 1, data + 1);
  FUZZ_CHECK(race.SlotCount >= 0 && race.SlotCount <= Race::MaxSlots);
  for (int i = 0; i < race.SlotCount; ++i) {
    const RacePlayer& s = race.Slots[i];
    FUZZ_CHECK(s.Car == nullptr);
    FUZZ_CHECK(memchr(s.Info.Name, 0, sizeof s.Info.Name) != nullptr);
    FUZZ_CHECK(memchr(s.Choice.CarName, 0, sizeof s.Choice.CarName) != nullptr);
    FUZZ_CHECK(memchr(s.Info.HelmetSkin, 0, sizeof s.Info.HelmetSkin) != nullptr);
  }
  CurrentRace = nullptr;
  InitGameSession(0, 0);
  return 0;
}

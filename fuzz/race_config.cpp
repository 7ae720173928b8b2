// The race configuration reader on a venue of three configurations and four
// light schemes. Whatever it reads leaves a race within its slots, with every
// text terminated; a file it accepts is written again and reads back to the
// same bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/config_keys.h"
#include "frame/file_helpers.h"
#include "fuzz_support.h"
#include "race/race.h"
#include "race/race_config.h"
#include "world/world.h"

static const char* const kNames[] = {"cfg.rac", "copy.rac", "again.rac"};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzProgramFolder("kivora_race_config", kNames, 3);
  std::snprintf(Config::MapName, sizeof Config::MapName, "Gravenmoor");
  Config::ConfigIndex = 1;
  Config::Flip = 0;
  Config::Lighting = 0;
  return 0;
}

static void CheckRace(const Race& race) {
  FUZZ_CHECK(race.SlotCount >= 0 && race.SlotCount <= MaxPlayers());
  FUZZ_CHECK(race.SelectedPlayer >= -1 && race.SelectedPlayer < (race.SlotCount ? race.SlotCount : 1));
  FUZZ_CHECK(memchr(race.Track, 0, sizeof race.Track));
  for (int i = 0; i < race.SlotCount; ++i) {
    const RacePlayer& p = race.Slots[i];
    FUZZ_CHECK(memchr(p.Info.Name, 0, sizeof p.Info.Name) && memchr(p.Info.Plate, 0, sizeof p.Info.Plate));
    FUZZ_CHECK(memchr(p.Info.HelmetSkin, 0, sizeof p.Info.HelmetSkin));
    FUZZ_CHECK(memchr(p.Choice.CarName, 0, sizeof p.Choice.CarName));
    FUZZ_CHECK(memchr(p.Choice.Colours.Name, 0, sizeof p.Choice.Colours.Name));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  WriteFuzzInput("cfg.rac", data, size);
  World world;
  world.ConfigCount = 3;
  world.LightSchemeCount = 4;
  CurrentWorld = &world;
  Race race;
  race.SelectedPlayer = -1;
  const int read = ReadRaceConfig(&race, "cfg.rac", nullptr);
  CheckRace(race);
  if (read) {
    FUZZ_CHECK(WriteRaceConfig(&race, "copy.rac", nullptr) == 1);
    Race again;
    FUZZ_CHECK(ReadRaceConfig(&again, "copy.rac", nullptr) == 1);
    FUZZ_CHECK(WriteRaceConfig(&again, "again.rac", nullptr) == 1);
    FUZZ_CHECK(CompareFiles("copy.rac", "again.rac") == 1);
  }
  CurrentWorld = nullptr;
  world.ConfigCount = 0;  // counts without loaded parts
  world.LightSchemeCount = 0;
  return 0;
}

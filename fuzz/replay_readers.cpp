// The single-player replay readers: the summary, the opening, the header
// with its players and layout, and the packets played step by step on a
// small world. Whatever they read leaves a race within its slots with every
// text terminated, and a refused file leaves no replay open.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "race/race.h"
#include "race/single_replay.h"
#include "world/world.h"

static const char* const kNames[] = {"data/spr/fuzz.spr", "data/spr", "data"};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzProgramFolder("kivora_replay_readers", kNames, 3);
  CreateDirectoryA("data");
  CreateDirectoryA("data\\spr");
  return 0;
}

static void CheckRace(const Race& race) {
  FUZZ_CHECK(race.SlotCount >= 0 && race.SlotCount <= Race::MaxSlots);
  FUZZ_CHECK(memchr(race.Track, 0, sizeof race.Track));
  for (int i = 0; i < race.SlotCount; ++i) {
    const RacePlayer& p = race.Slots[i];
    FUZZ_CHECK(memchr(p.Info.Name, 0, sizeof p.Info.Name) && memchr(p.Info.HelmetSkin, 0, sizeof p.Info.HelmetSkin));
    FUZZ_CHECK(memchr(p.Choice.CarName, 0, sizeof p.Choice.CarName));
    FUZZ_CHECK(!strchr(p.Choice.CarName, '\\') && !strchr(p.Choice.CarName, '/'));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  WriteFuzzInput("data/spr/fuzz.spr", data, size);
  ReplayInfo info;
  if (!ReadSPRInfo("fuzz", &info)) {
    FUZZ_CHECK(memchr(info.Track, 0, sizeof info.Track) && memchr(info.Version, 0, sizeof info.Version));
  }
  // A small world of the first venue, already loaded.
  World* world = new World;
  snprintf(world->TrackName, sizeof world->TrackName, "Gravenmoor");
  CurrentWorld = world;
  if (OpenSPRForPlayback(nullptr, "fuzz", 1) == 0 && ReadSPRHeader(nullptr) == 0) {
    FUZZ_CHECK(CurrentRace);
    CheckRace(*CurrentRace);
    for (uint32_t step = 0; step < 2048 && SPRPlaybackState() == 1; ++step) PlaySPRStep(step);
    CloseSPR();
  } else {
    FUZZ_CHECK(SPRPlaybackState() == 0);
  }
  delete CurrentRace;
  CurrentRace = nullptr;
  // A track load of another venue replaced the world.
  if (CurrentWorld == world) delete world;
  else delete CurrentWorld;
  CurrentWorld = nullptr;
  return 0;
}

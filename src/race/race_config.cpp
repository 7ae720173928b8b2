/*
 * Saves a race setup to a binary file and loads it back, checking it against the loaded world and
 * the current venue settings. Writer and reader walk the same sequence: eight option bytes, the
 * track name, the venue bytes, the player count with the record version, then one RacePlayer
 * record per slot, so a change to one needs the same change in the other. The reader stores values
 * as it goes, testing for the end of the file after each group, and a late failure therefore
 * leaves the earlier groups in the race. The world is switched to the file's configuration only
 * after the whole header has passed.
 */
#include "race/race_config.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "frame/binary_file.h"
#include "frame/config_keys.h"
#include "platform/message_box.h"
#include "race/race.h"
#include "world/world.h"

const char* const RaceConfigPath = "data\\misc\\cfg.rac";

static const char* kMagic = "KVOGSC";
static const int kFileVersion = 250;
static const int kPlayerVersion = 8;
static const char* kLoadPrefix = "Race load :";     // 3a_raceload
// Fail recognises this text by its address, so callers must pass this constant and not another
// string with the same words.
static const char* kCorrupted = "Corrupted file";  // 3a_corrupt

int WriteRaceConfig(const Race* race, const char* path, Screen* screen) {
  if (!race) return 0;
  BinaryFile f;
  if (!f.Create(screen, path, kMagic, 0, kFileVersion)) return 0;
  // The clamped count is both stored and used for the loop, so the count byte agrees with the
  // number of records that follow.
  const int count = race->SlotCount < 0 ? 0 : race->SlotCount > Race::MaxSlots ? Race::MaxSlots : race->SlotCount;
  // Bytes 2 and 3 are written as zero and ignored by the reader, which takes the race length from
  // index 4.
  const uint8_t options[8] = {race->QualifyingLength, race->StartDelay, 0, 0,
                              race->RaceLength, race->SkillLevel, race->Wind, race->HotLapOption};
  f.WriteBytes(options, sizeof options);
  f.WriteString(race->Track, 32);
  f.WriteByte(race->Configuration);
  f.WriteByte(race->Reversed);
  f.WriteByte(race->Weather);
  f.WriteByte(count);
  f.WriteByte(race->SelectedPlayer);
  f.WriteByte(0);
  f.WriteByte(0);
  f.WriteByte(kPlayerVersion);
  // Mode 0 writes the setups plain, which is why no key is needed.
  for (int i = 0; i < count; ++i) race->Slots[i].Write(f, 0, nullptr);
  // The single writes aren't tested; the result of closing the file stands for all of them.
  return f.Close();
}

// Shows and hands back one failure line; always 0.
static int Fail(Screen* screen, const char* reason, char* failure, int failureSize) {
  char text[128];
  if (reason == kCorrupted)
    snprintf(text, sizeof text, "%s", reason);
  else
    snprintf(text, sizeof text, "%s %s", kLoadPrefix, reason);
  if (failure && failureSize > 0) snprintf(failure, (size_t)failureSize, "%s", text);
  if (screen) MessageBoxA(nullptr, text, "", MB_OK | MB_ICONINFORMATION);
  return 0;
}

int ReadRaceConfig(Race* race, const char* path, Screen* screen, char* failure, int failureSize) {
  // Emptied first, so after a success the caller finds an empty text and not an old reason.
  if (failure && failureSize > 0) failure[0] = 0;
  if (!race) return 0;
  BinaryFile f;
  int reserved = 0, version = 0;
  // A null result means the file is open; otherwise it is the reason, which is shown with the path
  // and without the usual prefix.
  const char* opening = f.OpenStream(screen, path, kMagic, &reserved, &version, kFileVersion);
  if (opening) {
    char reason[100];
    snprintf(reason, sizeof reason, "%s %s", opening, path);
    if (failure && failureSize > 0) snprintf(failure, (size_t)failureSize, "%s", reason);
    if (screen) MessageBoxA(nullptr, reason, "", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  // Closes the file on every way out.
  struct Closer {
    BinaryFile& File;
    ~Closer() { File.Close(); }
  } closer{f};
  auto fail = [&](const char* reason) { return Fail(screen, reason, failure, failureSize); };
  if (version < kFileVersion) return fail("wrong version");
  World* world = CurrentWorld;
  if (!world) return fail("no track");

  uint8_t options[8];
  f.ReadBytes(options, sizeof options);
  char track[32];
  f.ReadBytes(track, sizeof track);
  // Tested before anything is stored, so a file that ends within the options or track name leaves
  // the race untouched.
  if (f.PastEnd) return fail(kCorrupted);
  race->QualifyingLength = options[0];
  race->StartDelay = options[1];
  race->RaceLength = options[4];
  race->SkillLevel = options[5];
  race->Wind = options[6];
  race->HotLapOption = options[7];
  std::memcpy(race->Track, track, sizeof track);
  race->Track[sizeof race->Track - 1] = 0;
  if (strcasecmp(race->Track, Config::MapName) != 0) return fail("wrong track");

  const int configuration = f.ReadByte();
  const int reversed = f.ReadByte();
  const int weather = f.ReadByte();
  if (f.PastEnd) return fail(kCorrupted);
  race->Configuration = configuration;
  race->Reversed = reversed;
  race->Weather = weather;
  // Configurations count from 1 and light schemes from 0: with 3 of each, configuration 3 passes
  // while scheme 3 is refused.
  if (configuration == 0 || configuration > world->ConfigCount) return fail("config oob");
  if (reversed > 1) return fail(kCorrupted);
  if (weather >= world->LightSchemeCount) return fail("lighting oob");
  // Values that exist in this world must still equal the current settings, or the setup belongs to
  // another venue.
  if (configuration != Config::ConfigIndex || reversed != Config::Flip || weather != Config::Lighting)
    return fail("wrong settings");

  const int count = f.ReadByte();
  const int selected = f.ReadByte();
  f.ReadByte();
  f.ReadByte();
  const int playerVersion = f.ReadByte();
  if (f.PastEnd) return fail(kCorrupted);
  // An unknown record layout can't be read, so the race is left with no players at all.
  if (playerVersion != 7 && playerVersion != 8) {
    race->DeleteCars();
    race->SlotCount = 0;
    race->SelectedPlayer = 0;
    return fail("wrong version");
  }
  // The slots hold at most the players of a race on this computer.
  if (count > MaxPlayers()) return fail(kCorrupted);

  world->SetConfig(configuration, reversed);
  race->DeleteCars();
  race->SlotCount = 0;
  // A selection beyond the players becomes -1: with 3 players, 2 is kept and 3 is not.
  race->SelectedPlayer = selected < count ? selected : -1;
  for (int i = 0; i < count; ++i) {
    RacePlayer& slot = race->Slots[i];
    // Kept so that a record cut short can be undone, since Read writes straight into the slot.
    const PlayerInfo info = slot.Info;
    const CarChoice choice = slot.Choice;
    // Version 7 records have the layout of version 8.
    slot.Read(f, kPlayerVersion, 0, nullptr);
    if (f.PastEnd) {
      // A record cut short is not kept.
      slot.Info = info;
      std::memcpy(static_cast<void*>(&slot.Choice), &choice, sizeof choice);
      // The selected player may be among those never reached: with 4 selected and only two records
      // read, the selection becomes -1.
      if (race->SelectedPlayer >= race->SlotCount) race->SelectedPlayer = -1;
      return fail(kCorrupted);
    }
    // The human's description is taken afresh from the current settings; only the car choice of
    // the record is kept.
    if (slot.Info.Kind == PlayerInfo::LocalHuman) PlayerInfo::SetLocal(&slot.Info, nullptr);
    // Raised after each whole record, so the count covers complete players even when a later one
    // fails.
    race->SlotCount = i + 1;
  }
  // DrawRaceOverlay shows "car error" while this is zero.
  race->CarsLoaded = 1;
  return 1;
}

// Reading a single-player replay: its summary, opening it for playback, the
// header with the players, and the packets of each step.
#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "net/missing_skins.h"
#include "physics/car.h"
#include "platform/files.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/replay_layout.h"
#include "race/single_replay.h"
#include "race/spr_format.h"
#include "screens/track_screen.h"
#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/track_table.h"
#include "world/world.h"

namespace {

// The open, the header and the step functions all read from this one stream, each going on where
// the last stopped, so they must run in that order.
BinaryFile Playback;
// 0 nothing open, 1 file open and being read, 2 ended by its end packet, 3 stopped by a checksum
// that differs, 4 stopped at damage. The file is open only in state 1.
int State = 0;  // SPRPlaybackState
int Revision = SprRevision;
const Race* RevisionRace = nullptr;
Race* BuiltRace = nullptr;  // the race made by the open, until the header is read
// The player count read by the open; the header uses it for the start positions and the slots.
int PendingCount = 0;
char KeyName[32];
// The head of the next packet not yet played. It is read one packet ahead, so the payload that
// belongs to it is still unread in the file.
uint8_t Head[4];  // step low, step high, code, value

// Built byte by byte, so neither alignment nor the machine's byte order matters: bytes 1, 2, 0, 0
// give 513.
uint32_t Word(const char* p) {
  const uint8_t* b = (const uint8_t*)p;
  return b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

// The built-in car data are those the program was made with.
int IsCarDataModified() { return 0; }

// Clears the global pointer before the delete, so CurrentRace is not left pointing at freed
// memory. Once the header has handed the race over, BuiltRace is null and nothing happens.
void DropBuiltRace() {
  if (BuiltRace && CurrentRace == BuiltRace) CurrentRace = nullptr;
  delete BuiltRace;
  BuiltRace = nullptr;
}

// Every open or header failure: the file closed, a race made for it deleted.
int Refuse(Screen* screen, const char* first, const char* second) {
  // The return value is 1 throughout, so a caller can refuse and return in one statement. State 0
  // also makes PlaySPRStep do nothing.
  Playback.Close();
  State = 0;
  DropBuiltRace();
  ShowReplayFailure(screen, first, second);
  return 1;
}

void ReadHead() {
  for (uint8_t& b : Head) b = (uint8_t)Playback.ReadByte();
}

// Only 16 bits of the step are stored, low byte first: 0x34, 0x12 is step 0x1234.
int HeadStep() { return Head[0] | Head[1] << 8; }

// Playback stops where the file cannot be followed; the view stays.
void EndAtDamage(const char* text) {
  // Unlike Refuse this keeps the race, since the cars are already on the track. A null text ends
  // the playback without a message.
  if (text) AddMessage(text, &LightRed, -1);
  Playback.Close();
  State = 4;
  HaltReplay();
}

// 0 on success, else the reason; the revision into *revision.
const char* CheckRevision(BinaryFile& f, int version, int* revision) {
  *revision = f.ReadByte();
  // Running out of data is tested first, because the byte returned then says nothing about the
  // revision.
  if (f.PastEnd) return ReplayFileDamaged;
  if (*revision > SprRevision) return ReplayLaterVersion;
  // Revisions 7 and 8 pass if the file version is at least 250; revision 9 was refused above as
  // later, 6 is refused here.
  if (*revision < SprOldestRevision || version < SprFileVersion) return ReplayObsolete;
  return nullptr;
}

// Gives hundredths of a second; the fourth byte is stepped over. Bytes 1, 23, 45 give 6000 + 2300
// + 45 = 8345.
int32_t ReadTime(BinaryFile& f) {
  const int m = f.ReadByte(), s = f.ReadByte(), h = f.ReadByte();
  f.ReadByte();
  return m * 6000 + s * 100 + h;
}

int SetupLooksDeciphered(const CarSetup& s) {
  // The bytes are combined with OR, so a single set bit in one of them makes the result non-zero.
  int zero = s.Zero10 | s.Zero11 | s.Zero18;
  for (const AxleSetup& a : s.Axles) zero |= a.Zero27 | a.Zero30 | a.Zero31;
  return zero == 0;
}

}  // namespace

// The name's bytes count even after its terminator, so callers must pass the field as stored in
// the file and not a copied string.
void BuildSPRKey(const char name[32], int32_t seed, uint16_t flags, int32_t lastTime, uint32_t length,
                 uint32_t key[4]) {
  const uint32_t mix[4] = {(uint32_t)seed, flags, (uint32_t)lastTime, length};
  for (int i = 0; i < 4; ++i) key[i] = Word(name + 4 * i) ^ mix[i];
}

uint32_t SPRIntegrityWord(const uint32_t key[4], const char carName[32]) {
  return key[0] ^ key[1] ^ key[2] ^ key[3] ^ Word(carName) ^ Word(carName + 4) ^ (uint32_t)IsCarDataModified();
}

const Race* SprRevisionRace() { return RevisionRace; }
int SPRPlaybackRevision() { return Revision; }
int SPRPlaybackState() { return State; }

// States 2 to 4 have closed their file already and are kept, so the reason a playback ended can
// still be asked for after this call.
void CloseSPRPlayback() {
  if (State == 1) Playback.Close();
  if (State == 1) State = 0;
  DropBuiltRace();
}

// Works on its own BinaryFile, so listing replays does not disturb a playback in progress. Returns
// null on success, else the reason.
const char* ReadSPRInfo(const char* name, ReplayInfo* info) {
  std::memset(info, 0, sizeof *info);
  char path[96];
  snprintf(path, sizeof path, SprPathFormat, name ? name : "");
  BinaryFile f;
  int reserved, version;
  if (const char* failure = f.OpenStream(nullptr, path, SprMagic, &reserved, &version, SprFileVersion))
    return failure;
  int revision;
  const char* failure = CheckRevision(f, version, &revision);
  if (!failure) {
    // The fields have no tags, so those not wanted must still be read to keep the following ones
    // in place.
    f.ReadByte();
    f.ReadByte();  // start delay
    f.ReadByte();  // qualifying minutes
    info->RaceLength = (uint8_t)f.ReadByte();
    f.ReadByte();  // skill
    info->Wind = (uint8_t)f.ReadByte();
    info->HotLapOption = (uint8_t)f.ReadByte();
    f.ReadBytes(info->Version, 16);
    f.ReadBytes(info->Track, 32);
    // Two fields of 32 bytes taken in one read: the name used for the key and the car name.
    char names[64];
    f.ReadBytes(names, sizeof names);
    info->Configuration = (uint8_t)f.ReadByte();
    info->Reversed = (uint8_t)f.ReadByte();
    info->Weather = (uint8_t)f.ReadByte();
    info->PlayerCount = (uint8_t)f.ReadByte();
    // The fields are fixed in size and may fill up without a terminator.
    info->Version[15] = info->Track[31] = 0;
    if (f.PastEnd) failure = ReplayFileDamaged;
  }
  f.Close();
  // A failure halfway leaves no partly filled summary behind.
  if (failure) std::memset(info, 0, sizeof *info);
  return failure;
}

// Returns 0 when ReadSPRHeader may follow, 1 when the failure has been shown. The track is chosen
// here, before the players are read, because the header compares start positions with the loaded
// world.
int OpenSPRForPlayback(Screen* screen, const char* name, int newRace) {
  CloseSPRPlayback();
  // Tested before the file is opened, as a track load may be started further down. Nothing needs
  // undoing yet, so Refuse is not used.
  if (CurrentWorld && CurrentWorld->IsLoading()) {
    ShowReplayFailure(screen, "Still loading track", nullptr);
    return 1;
  }
  char path[96];
  snprintf(path, sizeof path, SprPathFormat, name ? name : "");
  int reserved, version;
  if (const char* failure = Playback.OpenStream(screen, path, SprMagic, &reserved, &version, SprFileVersion))
    return Refuse(screen, failure, path);
  State = 1;
  int revision;
  // The path is added only for a damaged file; the version messages stand alone.
  if (const char* failure = CheckRevision(Playback, version, &revision))
    return Refuse(screen, failure, failure == ReplayFileDamaged ? path : nullptr);
  SetCurrentReplay(ReplayKindSPR, name);
  if (newRace) {
    // From here until the header succeeds this race belongs to the playback, and a refusal or a
    // close deletes it.
    BuiltRace = new Race;
    CurrentRace = BuiltRace;
  }
  Race* race = CurrentRace;
  if (!race) return Refuse(screen, ReplayFileDamaged, path);
  BinaryFile& f = Playback;
  f.ReadByte();
  const uint8_t startDelay = (uint8_t)f.ReadByte();
  const uint8_t qualifying = (uint8_t)f.ReadByte();
  const uint8_t length = (uint8_t)f.ReadByte();
  const uint8_t skill = (uint8_t)f.ReadByte();
  const uint8_t wind = (uint8_t)f.ReadByte();
  const uint8_t hotLap = (uint8_t)f.ReadByte();
  char text[32];
  f.ReadBytes(text, 16);
  char track[32];
  f.ReadBytes(track, 32);
  track[31] = 0;
  f.ReadBytes(KeyName, 32);
  char carName[32];
  f.ReadBytes(carName, 32);
  const int config = f.ReadByte(), reversed = f.ReadByte(), weather = f.ReadByte();
  PendingCount = f.ReadByte();
  if (f.PastEnd) return Refuse(screen, ReplayFileDamaged, path);
  const int row = FindTrackInfo(track, nullptr);
  if (row < 0) return Refuse(screen, "Could not open file :", track);
  // The count later indexes the race's start positions and slots, so it is bounded before it can
  // be used.
  if (PendingCount > Race::MaxSlots) return Refuse(screen, "Not enough start positions", nullptr);
  race->StartDelay = startDelay;
  race->QualifyingLength = qualifying;
  race->RaceLength = length;
  // The bytes are unsigned, so only the upper end needs a limit: a skill of 9 becomes 4, a wind of
  // 5 becomes 2.
  race->SkillLevel = skill > 4 ? 4 : skill;
  race->Wind = wind > 2 ? 2 : wind;
  race->HotLapOption = hotLap;
  // With a session running, the configuration and the loaded world are left alone here.
  if (!TheSession) {
    snprintf(Config::MapName, sizeof Config::MapName, "%s", TrackTable[row].Name);
    Config::ConfigIndex = config;
    Config::Flip = reversed;
    Config::Lighting = weather;
    // A full load is needed only for another track or after a failed load; otherwise changing the
    // configuration and the lighting is enough.
    if (!CurrentWorld || strcasecmp(CurrentWorld->TrackName, Config::MapName) || CurrentWorld->LoadFailed) {
      LoadSelectedTrack();
    } else {
      CurrentWorld->SetConfig(config, reversed);
      CurrentWorld->LightSchemeIndex = weather;
    }
  }
  if (!CurrentWorld) return Refuse(screen, "Could not open file :", track);
  snprintf(race->Track, sizeof race->Track, "%s", TrackTable[row].Name);
  race->Configuration = config;
  race->Reversed = reversed;
  race->Weather = weather;
  // Stored last, so a refused open does not change the revision reported before.
  Revision = revision;
  return 0;
}

// Goes on from the byte where the open stopped, so it needs state 1 and can run once per open. On
// success the race is handed over and the first packet head is waiting.
int ReadSPRHeader(Screen* screen) {
  Race* race = CurrentRace;
  if (State != 1 || !race) return Refuse(screen, ReplayFileDamaged, nullptr);
  BinaryFile& f = Playback;
  const uint16_t flags = (uint16_t)f.ReadShort();
  const int bestLapNumber = f.ReadByte();
  const int timeCount = f.ReadByte();
  int32_t times[4], last = 0;
  for (int32_t& t : times) {
    t = ReadTime(f);
    // The last time that is not zero goes into the key: 3000, 6100, 0, 0 gives 6100.
    if (t) last = t;
  }
  if (race->HotLapOption) {
    race->BestLap.Lap = bestLapNumber;
    race->BestLap.SplitCount = timeCount > 4 ? 4 : timeCount;
    for (int i = 0; i < 4; ++i) race->BestLap.Splits[i] = times[i];
  }
  SaveAIKnowledge();
  // The open skips this while a session runs, so the world is matched here, before its start
  // positions are compared.
  if (CurrentWorld && (CurrentWorld->ConfigIndex != race->Configuration || CurrentWorld->Reversed != race->Reversed))
    CurrentWorld->SetConfig(race->Configuration, race->Reversed);
  f.ReadInt();
  f.ReadInt();
  char own[32];
  f.ReadBytes(own, sizeof own);
  const int32_t seed = f.ReadInt();
  const long fileLength = f.Length();
  uint32_t key[4];
  BuildSPRKey(KeyName, seed, flags, last, (uint32_t)fileLength, key);
  f.ReadInt();  // the integrity word is not compared
  char skins[SprSkinListSize];
  f.ReadBytes(skins, sizeof skins);
  // Names from an earlier replay must not stay in the list.
  ClearMissingSkins();
  for (int i = 0; i < MaxMissingSkins; ++i) {
    char* skin = skins + i * MissingSkinNameSize;
    // Ends each entry within its own space, so the searches below cannot run on into the next one.
    skin[MissingSkinNameSize - 1] = 0;
    // Only plain file names; those present now are not missing.
    if (!skin[0] || strpbrk(skin, "\\/:*?\"<>|") || strstr(skin, "..")) continue;
    char path[64];
    snprintf(path, sizeof path, "data\\skins\\%s.jpg", skin);
    if (!FileExists(path)) AddMissingSkin(skin);
  }
  f.ReadInt();
  race->WorldSeed = f.ReadInt();
  if (f.PastEnd) return Refuse(screen, ReplayFileDamaged, nullptr);
  const World* world = CurrentWorld;
  const int hasGrid = world && (world->GetStartCount() > 1 || world->Grid);
  if (hasGrid && world->GetStartCount() < PendingCount) return Refuse(screen, "Not enough start positions", nullptr);
  // A race that is reused must have the same number of slots, or none yet; one built by the open
  // is exempt.
  if (race->SlotCount != PendingCount && race->SlotCount && race != BuiltRace)
    return Refuse(screen, ReplayFileDamaged, nullptr);
  for (int i = 0; i < PendingCount; ++i) {
    int32_t p[3];
    for (int32_t& v : p) v = f.ReadInt();
    // Starts at zero, and a point still at zero counts as no known position: the comparison is
    // skipped and the file's position accepted. Others must match to the last bit.
    FixedVec point{};
    float heading;
    if (world) world->GetStartPosition(&point, &heading, i);
    if ((point.x || point.y || point.z) && (point.x != p[0] || point.y != p[1] || point.z != p[2]))
      return Refuse(screen, "Track start positions do not match", nullptr);
    for (int k = 0; k < 3; ++k) race->StartPositions[i][k] = p[k];
  }
  race->SlotCount = PendingCount;
  for (int i = 0; i < PendingCount; ++i) {
    RacePlayer& slot = race->Slots[i];
    slot.Read(f, Revision, seed != 0, key);
    // With seed 0 the setup is cleared, so it passes the test of its zero bytes and is then
    // clamped like the others.
    if (seed == 0) std::memset(static_cast<void*>(&slot.Choice.Setup), 0, sizeof slot.Choice.Setup);
    // Under a key of another file length (a cut or changed file) the
    // deciphered setup is noise: its zero bytes show it.
    if (!SetupLooksDeciphered(slot.Choice.Setup)) return Refuse(screen, ReplayFileDamaged, nullptr);
    CarSetup::Clamp(&slot.Choice.Setup);
    // Names that reach paths must be plain file names.
    if (strpbrk(slot.Info.HelmetSkin, "\\/:*?\"<>|") || strstr(slot.Info.HelmetSkin, ".."))
      slot.Info.HelmetSkin[0] = 0;
    // A bad name does not refuse the replay: the colours fall back to DEFAULT, while the helmet
    // and car names are emptied.
    if (strpbrk(slot.Choice.Colours.Name, "\\/:*?\"<>|") || strstr(slot.Choice.Colours.Name, ".."))
      std::strcpy(slot.Choice.Colours.Name, "DEFAULT");
    if (strpbrk(slot.Choice.CarName, "\\/:*?\"<>|") || strstr(slot.Choice.CarName, ".."))
      slot.Choice.CarName[0] = 0;
  }
  if (f.PastEnd || !ReadReplayLayout(f, Revision)) return Refuse(screen, ReplayFileDamaged, nullptr);
  // PlaySPRStep expects a head to be loaded already, so the first one is read here.
  ReadHead();
  if (f.PastEnd) {
    // A recording cut off before its first packet: it ends where it starts.
    const uint8_t end[4] = {0, 0, SprEnd, 0};
    // PlaySPRStep accepts an end packet for step 0 at whatever step it is called.
    std::memcpy(Head, end, sizeof Head);
  }
  RevisionRace = race;
  BuiltRace = nullptr;  // the caller's session owns it now
  return 0;
}

// Must be called for each step in turn. A packet is played only when its step equals this one, so
// after a skipped step its head would block the rest until the 16-bit count came round.
void PlaySPRStep(uint32_t step) {
  if (State != 1) return;
  Race* race = CurrentRace;
  if (!race) return;
  BinaryFile& f = Playback;
  // Cut to the 16 bits a packet holds: step 65537 is compared as 1.
  const int now = (int)(step & 0xFFFF);
  while (Head[2] != SprEnd && HeadStep() == now) {
    switch (Head[2]) {
      case SprCheck: {
        const uint32_t value = (uint32_t)f.ReadInt();
        if (f.PastEnd) return EndAtDamage(nullptr);
        // Compares the race as it stands now, so packets of this step that come earlier in the
        // file have already taken effect.
        if (value != Race::StateChecksum()) {
          State = 3;
          Playback.Close();
          HaltReplay();
          return;
        }
        break;
      }
      case SprMessage: {
        char line[SprMessageSize];
        f.ReadBytes(line, sizeof line);
        line[sizeof line - 1] = 0;
        if (f.PastEnd) return EndAtDamage(nullptr);
        AddMessage(line, &White, -1);
        PlayInterfaceSound(1);
        break;
      }
      case SprControls: {
        const int slot = Head[3];
        // A slot outside the race gives no car, but its groups are still read so that the next
        // head is found.
        Car* car = slot < race->SlotCount ? CarInSlot(*race, slot) : nullptr;
        int groups = 1;
        for (int g = 0; g < groups; ++g) {
          const int n = f.ReadByte();
          const int index = f.ReadByte();
          const int value = f.ReadByte() | f.ReadByte() << 8;
          if (f.PastEnd) return EndAtDamage(nullptr);
          // The first group's leading byte tells how many groups of four bytes follow in all, with
          // 0 taken as 1. In later groups that byte is ignored.
          if (g == 0) groups = n > 0 ? n : 1;
          // Tested before the index is used to write into the car's inputs.
          if (index > SprMaxControl) return EndAtDamage("Unknown SPR packet type");
          if (car) car->Inputs.Values[index] = (uint16_t)value;
        }
        break;
      }
      default: return EndAtDamage("Unknown SPR packet type");
    }
    ReadHead();
    if (f.PastEnd) return EndAtDamage(nullptr);
  }
  // An end packet for step 500 waits until step 500; one for step 0 ends the playback at once.
  if (Head[2] == SprEnd && (HeadStep() == 0 || HeadStep() == now)) {
    // The end of the replay: the cars stop where they stand, the view stays.
    Playback.Close();
    State = 2;
    HaltReplay();
  }
}

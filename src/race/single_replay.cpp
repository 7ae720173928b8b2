// Recording a single-player replay and keeping it under a name.
#include "race/single_replay.h"

#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "net/missing_skins.h"
#include "physics/car.h"
#include "platform/files.h"
#include "race/race.h"
#include "race/replay_layout.h"
#include "race/spr_format.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "world/track_table.h"

int RecordingSPR = 0;
const char* const TempSPRName = "temp_spr";

namespace {

BinaryFile Recording;
// Only CloseSPR raises it; a new recording or a successful rename clears it, so one file is kept
// under a name at most once.
int Finished = 0;         // the temporary replay was completed whole
// Compared with CurrentRace at the end: if another race has taken its place, the head cannot be
// completed and the file is dropped.
const Race* RecordedRace = nullptr;

// The last local human, whose name and car head the file; -1 when none.
int HeadPlayer(const Race& race) {
  int found = -1;
  for (int i = 0; i < race.SlotCount; ++i)
    if (race.Slots[i].Info.Kind == PlayerInfo::LocalHuman) found = i;
  return found;
}

// Takes hundredths of a second and writes minutes, seconds, hundredths and a zero byte: 7534
// becomes 1, 15, 34, 0. Negative times count as zero.
void WriteTime(BinaryFile& f, int32_t t) {
  if (t < 0) t = 0;
  f.WriteByte(t / 6000);
  f.WriteByte(t / 100 % 60);
  f.WriteByte(t % 100);
  f.WriteByte(0);
}

// Offsets 128-191; the stored times give the key's time word.
int32_t WriteSummary(BinaryFile& f, const Race& race, int head) {
  // Both branches below lead to the same 64 bytes in all (8 of fields, 16 of times, 8 of zeros, 32
  // of name), so the race block stays at 192.
  f.WriteByte(race.Configuration);
  f.WriteByte(race.Reversed);
  f.WriteByte(race.Weather);
  f.WriteByte(race.SlotCount);
  const RacePlayer* player = head >= 0 ? &race.Slots[head] : nullptr;
  f.WriteShort(player ? player->Info.Flags : 0);
  int32_t last = 0;
  if (race.HotLapOption) {
    const int count = race.BestLap.SplitCount < 0 ? 0 : race.BestLap.SplitCount > 4 ? 4 : race.BestLap.SplitCount;
    f.WriteByte(race.BestLap.Lap);
    f.WriteByte(count);
    for (int i = 0; i < 4; ++i) {
      const int32_t t = i < count ? race.BestLap.Splits[i] : 0;
      WriteTime(f, t);
      // The last split above zero is returned for the key: 2000, 4100, 6250 gives 6250.
      if (t > 0) last = t;
    }
  } else {
    const Car* car = player ? CarInSlot(race, head) : nullptr;
    const int32_t best = car && car->BestLap > 0 ? car->BestLap : 0;
    f.WriteByte(0);
    f.WriteByte(best ? 1 : 0);
    WriteTime(f, best);
    f.WriteBytes("\0\0\0\0\0\0\0\0\0\0\0\0", 12);
    last = best;
  }
  f.WriteInt(0);
  f.WriteInt(0);
  char own[32];
  StripColourCodes(own, player ? player->Info.Name : "", sizeof own);
  CopyStringPadded(own, own, sizeof own);
  f.WriteBytes(own, sizeof own);
  return last;
}

// Offset 192 to the end of the player records: seed, integrity word, skin
// list, world seed, start places, players (setups as the mode says).
void WriteRaceBlock(BinaryFile& f, const Race& race, int32_t seed, uint32_t integrity, int mode,
                    const uint32_t key[4]) {
  f.WriteInt(seed);
  f.WriteInt((int)integrity);
  char skins[SprSkinListSize] = {};
  for (int i = 0; i < MissingSkinCount() && i < MaxMissingSkins; ++i)
    CopyStringPadded(skins + i * MissingSkinNameSize, MissingSkinName(i), MissingSkinNameSize);
  f.WriteBytes(skins, sizeof skins);
  f.WriteInt(0);
  f.WriteInt(race.WorldSeed);
  for (int i = 0; i < race.SlotCount; ++i) {
    const int grid = race.Slots[i].GridNumber;
    // A grid number outside the table falls back to the slot's own index.
    const int32_t* p = grid >= 0 && grid < Race::MaxSlots ? race.StartPositions[grid] : race.StartPositions[i];
    for (int k = 0; k < 3; ++k) f.WriteInt(p[k]);
  }
  for (int i = 0; i < race.SlotCount; ++i) race.Slots[i].Write(f, mode, key);
}

// Every packet opens with these four bytes. Only the low 16 bits of the step are kept, so step
// 65541 is stored as 5.
void WriteHead(int code, int value) {
  const Race* race = CurrentRace;
  Recording.WriteShort(race ? (int)(race->StepCounter & 0xFFFF) : 0);
  Recording.WriteByte(code);
  Recording.WriteByte(value);
}

}  // namespace

int SPRFinished() { return Finished; }

void StartSPRRecording() {
  if (RecordingSPR) CloseSPR();
  // Cleared after the close above, which may have set it for the old recording whose file is about
  // to be replaced.
  Finished = 0;
  const Race* race = CurrentRace;
  if (!race) return;
  // CreateDirectoryA makes one level at a time, so the parent comes first; an existing folder
  // merely fails the call.
  CreateDirectoryA("data");
  CreateDirectoryA("data\\spr");
  char path[64];
  snprintf(path, sizeof path, SprPathFormat, TempSPRName);
  if (!Recording.CreateInPlace(path, SprMagic, 0, SprFileVersion)) {
    AddMessage("Could not create SPR file", &LightRed, -1);
    return;
  }
  BinaryFile& f = Recording;
  f.WriteByte(race == SprRevisionRace() ? SPRPlaybackRevision() : SprRevision);
  f.WriteByte(0);
  f.WriteByte(race->StartDelay);
  f.WriteByte(race->SessionState == 2 ? race->QualifyingLength : 0);
  f.WriteByte(race->RaceLength);
  f.WriteByte(race->SkillLevel);
  f.WriteByte(race->Wind);
  f.WriteByte(race->HotLapOption);
  f.WriteString(VersionText, 16);
  f.WriteString(race->Track, 32);
  // The names wait for the end; what stands at the start is written now, so
  // that a recording cut off still plays (seed 0, setups zero).
  f.WritePadding(64);
  WriteSummary(f, *race, HeadPlayer(*race));
  const uint32_t noKey[4] = {};
  WriteRaceBlock(f, *race, 0, 0, 2, noKey);
  WriteReplayLayout(f, race->RaceLength);
  // The head reaches the file at once; the packets go through the buffer.
  if (!f.Flush()) {
    // Closed before the delete, which an open handle can block.
    f.Close();
    DeleteFileA(path);
    AddMessage("Could not create SPR file", &LightRed, -1);
    return;
  }
  RecordedRace = race;
  // Raised last: until the head has reached the file, the packet writers return without writing.
  RecordingSPR = 1;
}

void WriteSPRControls(int slot, const uint8_t* triples, int count) {
  if (!RecordingSPR || count <= 0 || !triples) return;
  WriteHead(SprControls, slot);
  for (int i = 0; i < count; ++i) {
    // The first entry carries the count and the rest 0: three triples make 4 + 12 = 16 bytes with
    // count bytes 3, 0, 0.
    Recording.WriteByte(i == 0 ? count : 0);
    Recording.WriteByte(triples[3 * i]);
    Recording.WriteByte(triples[3 * i + 1]);
    Recording.WriteByte(triples[3 * i + 2]);
  }
}

void WriteSPRMessage(const char* text) {
  if (!RecordingSPR) return;
  WriteHead(SprMessage, 0);
  char line[SprMessageSize];
  CopyStringPadded(line, text ? text : "", sizeof line);
  Recording.WriteBytes(line, sizeof line);
}

void WriteSPRCheck(uint32_t checksum) {
  if (!RecordingSPR) return;
  WriteHead(SprCheck, 0);
  Recording.WriteInt((int)checksum);
  // Every 2.56 s what was recorded reaches the file: a recording cut off
  // by a crash keeps all but the last seconds.
  Recording.Flush();
}

// The end packet, then the header completed: names, summary, the key and
// the setups enciphered under it.
static int CompleteRecording() {
  BinaryFile& f = Recording;
  const Race* race = CurrentRace == RecordedRace ? CurrentRace : nullptr;
  WriteHead(SprEnd, 0);
  // Taken after the end packet and before seeking back, so it is the whole file's length, which
  // goes into the key. The rewritten head must take exactly the room it took at the start, or it
  // would run over the first packets.
  const long length = f.Tell();
  if (!race || length < 0) return 0;
  const int head = HeadPlayer(*race);
  char name[32] = {}, carName[32] = {};
  if (head >= 0) {
    StripColourCodes(name, race->Slots[head].Info.Name, sizeof name);
    CopyStringPadded(carName, race->Slots[head].Choice.CarName, sizeof carName);
  }
  CopyStringPadded(name, name, sizeof name);
  if (!f.Seek(SprNameOffset)) return 0;
  f.WriteBytes(name, sizeof name);
  f.WriteBytes(carName, sizeof carName);
  // The summary goes before the key, which is built from the time it returns.
  const int32_t lastTime = WriteSummary(f, *race, head);
  int32_t seed;
  do seed = StepFrameRandom();
  while (seed == 0);  // seed 0 marks setups left plain
  uint32_t key[4];
  BuildSPRKey(name, seed, head >= 0 ? race->Slots[head].Info.Flags : 0, lastTime, (uint32_t)length, key);
  const uint32_t integrity = SPRIntegrityWord(key, carName);
  WriteRaceBlock(f, *race, seed, integrity, 1, key);
  // The writes above are not checked one by one; a failed one shows here.
  return !f.WriteFailed;
}

int CloseSPR() {
  CloseSPRPlayback();
  // With nothing recording, Finished keeps its value, so a completed file can still be renamed
  // after further calls.
  if (!RecordingSPR) return 0;
  RecordingSPR = 0;
  const int complete = CompleteRecording();
  // Closed even when incomplete, so that the delete below meets no open handle.
  const int closed = Recording.Close();
  RecordedRace = nullptr;
  Finished = complete && closed;
  if (!Finished) {
    // An incomplete replay is never kept.
    char path[64];
    snprintf(path, sizeof path, SprPathFormat, TempSPRName);
    DeleteFileA(path);
  }
  return Finished;
}

void BuildSPRAutoName(char* out) {
  out[0] = 0;
  const Race* race = CurrentRace;
  if (!race) return;
  const int head = HeadPlayer(*race);
  char player[32] = "";
  if (head >= 0) {
    char reduced[32];
    StripColourCodes(reduced, race->Slots[head].Info.Name, sizeof reduced);
    // Without markup: the carets and their letters go.
    int n = 0;
    // At most 24 characters are kept; a caret drops with the character after it, while one at the
    // very end stays.
    for (const char* p = reduced; *p && n < 24; ++p) {
      if (*p == '^' && p[1]) {
        ++p;
        continue;
      }
      player[n++] = *p;
    }
    player[n] = 0;
  }
  char track[16];
  GetTrackShortName(track, sizeof track, race->Track, race->Configuration, race->Reversed);
  const Car* car = head >= 0 ? CarInSlot(*race, head) : nullptr;
  int n = snprintf(out, ReplayNameSize, "%s_%s", player, track);
  // snprintf returns the length it wanted, which may pass the buffer, so n is tested before each
  // further append.
  if (car && n < ReplayNameSize) n += snprintf(out + n, ReplayNameSize - n, "_%.4s", car->CarCode);
  int32_t best = 0;
  if (race->HotLapOption && race->BestLap.Lap > 0) {
    const int count = race->BestLap.SplitCount;
    // A split count outside 1 to 4 gives no time, and the name then falls back to the status text.
    best = count >= 1 && count <= 4 ? race->BestLap.Splits[count - 1] : 0;
  }
  if (n >= ReplayNameSize) return;
  // A best time of 7534 is appended as _11534: 1 minute, 15 seconds, 34 hundredths.
  if (best > 0) snprintf(out + n, ReplayNameSize - n, "_%d%02d%02d", best / 6000, best / 100 % 60, best % 100);
  else if (car && car->StatusText && car->StatusText[0]) snprintf(out + n, ReplayNameSize - n, "_%s", car->StatusText);
}

int SaveSPRAs(const char* name, int replace) {
  if (!Finished) {
    AddMessagePair("Could not rename SPR -", ReplayUnknownError, &LightRed);
    return 0;
  }
  char saved[ReplayNameSize];
  const char* failure = MoveReplayToName(SprPathFormat, TempSPRName, name, replace, saved);
  // On failure Finished stays 1, so the same file can be offered another name.
  if (failure) {
    AddMessagePair("Could not rename SPR -", failure, &LightRed);
    return 0;
  }
  Finished = 0;
  // The name stored can differ from the one asked for, so saved is what becomes current.
  SetCurrentReplay(ReplayKindSPR, saved);
  AddMessagePair("Saved SP replay -", saved, &LightYellow);
  return 1;
}

int SaveSPRAuto() {
  char name[ReplayNameSize];
  BuildSPRAutoName(name);
  return SaveSPRAs(name, 0);
}

// Fuzzes the player profile, the computer-driver names and the function-key
// messages readers. A file that reads gives text fields ended inside their
// fields, file names that are plain names and flags of 0 or 1, and saves back
// to the same values; a file that does not read changes nothing.
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "frame/config_keys.h"
#include "fuzz_support.h"
#include "input/control_assignments.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screens/driver_names.h"
#include "screens/fkey_messages.h"
#include "screens/player_profile.h"

// Sets up a scratch program folder once, then gives every input to three independent checks. Each
// check fills a buffer with a pattern, keeps a copy and calls its reader: after a refusal the
// buffer must equal the copy, otherwise its fields are tested. Accepted values go into the
// program's globals, are saved, wiped and loaded again, and must match byte for byte.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const char* const names[] = {"data/misc/Fuzz.ply", "data/misc/drv.nam", "data/misc/fkeys.msg"};
  MakeFuzzProgramFolder("kivora_profile_fuzz", names, 3);
  CreateDirectoryA("data");
  CreateDirectoryA("data\\misc");
  // Files go before folders and misc before data, since rmdir removes only empty folders. The
  // lambda can use names without a capture because the array is static.
  atexit([] {
    for (const char* name : names) unlink(NativePath(name).c_str());
    rmdir(NativePath("data\\misc").c_str());
    rmdir(NativePath("data").c_str());
  });
  snprintf(Config::PlyName, sizeof Config::PlyName, "Fuzz");
  return 0;
}

// The length test comes first, so IsPlainFileName sees only a terminated name. A 16-byte field
// with no zero byte gives 16 < 16 and fails.
static int PlainOrEmpty(const char* name, size_t size) {
  return strnlen(name, size) < size && (!name[0] || IsPlainFileName(name));
}

static void FuzzProfile(const uint8_t* data, int size) {
  PlayerProfileRecord record;
  // A nonzero fill shows up a reader that clears the record before refusing the file.
  memset(&record, 0x33, sizeof record);
  const PlayerProfileRecord before = record;
  if (!PlayerProfile::ReadImage(data, size, &record)) {
    FUZZ_CHECK(memcmp(&record, &before, sizeof record) == 0);
    return;
  }
  FUZZ_CHECK(PlainOrEmpty(record.HelmetSkin, sizeof record.HelmetSkin));
  for (const PlayerCarRecord& c : record.Cars)
    FUZZ_CHECK(PlainOrEmpty(c.SchemeName, sizeof c.SchemeName) && PlainOrEmpty(c.EngineName, sizeof c.EngineName));
  FUZZ_CHECK(record.Options[OPT_HORN_TYPE] >= 0 && record.Options[OPT_HORN_TYPE] <= 4);
  FUZZ_CHECK(record.Options[OPT_GEAR_MODE] >= 0 && record.Options[OPT_GEAR_MODE] <= 2);
  for (int i : {OPT_SEQ_AUTO_CLUTCH, OPT_SHIFTER_CUT, OPT_BRAKE_HELP_WHEEL_JS, OPT_PRESSURE_DISPLAY})
    FUZZ_CHECK(record.Options[i] == 0 || record.Options[i] == 1);
  // Saved and read again: the same values.
  PlayerProfile::Current = record;
  // These settings also live in globals outside the record, so they are set to match it before
  // Save; otherwise they could still hold an earlier input's values.
  WheelShiftKind = record.Options[OPT_GEAR_MODE];
  OtherAutoShift = record.Options[OPT_AUTO_GEAR_SHIFT];
  FUZZ_CHECK(PlayerProfile::Save() == 1);
  memset(&PlayerProfile::Current, 0, sizeof PlayerProfile::Current);
  FUZZ_CHECK(PlayerProfile::Load(0) == 1);
  // The record began as 0x33 bytes and Current as zeros, so a byte that both reads leave untouched
  // differs here.
  FUZZ_CHECK(memcmp(&PlayerProfile::Current, &record, sizeof record) == 0);
}

static void FuzzNames(const uint8_t* data, int size) {
  AINameEntry names[AI_NAME_COUNT];
  memset(names, 0x44, sizeof names);
  AINameEntry before[AI_NAME_COUNT];
  memcpy(before, names, sizeof names);
  if (!ReadAINamesImage(data, size, names)) {
    FUZZ_CHECK(memcmp(names, before, sizeof names) == 0);
    return;
  }
  for (const AINameEntry& e : names) FUZZ_CHECK(strnlen(e.Name, sizeof e.Name) < sizeof e.Name && e.Figure <= 1);
  memcpy(AINames, names, sizeof names);
  FUZZ_CHECK(SaveAINames() == 1);
  // The result of LoadAINames is not looked at; wiping the table first lets the comparison show
  // whether the names came back.
  memset(AINames, 0, sizeof AINames);
  LoadAINames();
  FUZZ_CHECK(memcmp(AINames, names, sizeof names) == 0);
}

static void FuzzMessages(const uint8_t* data, int size) {
  char texts[FKeyMessageCount][FKeyMessageSize];
  memset(texts, 0x55, sizeof texts);
  char before[FKeyMessageCount][FKeyMessageSize];
  memcpy(before, texts, sizeof texts);
  if (!ReadFKeyMessagesImage(data, size, texts)) {
    FUZZ_CHECK(memcmp(texts, before, sizeof texts) == 0);
    return;
  }
  // Here t is a pointer, so sizeof t would give the pointer's size; the row length has to be
  // named.
  for (const char* t : texts) FUZZ_CHECK(strnlen(t, FKeyMessageSize) < FKeyMessageSize);
  memcpy(FKeyMessages, texts, sizeof texts);
  FUZZ_CHECK(SaveFKeyMessages() == 1);
  memset(FKeyMessages, 0, sizeof FKeyMessages);
  LoadFKeyMessages();
  FUZZ_CHECK(memcmp(FKeyMessages, texts, sizeof texts) == 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  FuzzProfile(data, (int)size);
  FuzzNames(data, (int)size);
  FuzzMessages(data, (int)size);
  return 0;
}

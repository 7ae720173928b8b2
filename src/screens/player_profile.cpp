/*
 * Holds the live player record and moves it to and from that player's own file. Load parses into a
 * copy and replaces the live record only after the whole body was read; Save writes the same
 * fields in the order in which ReadBody takes them, so the two must change together. The gear
 * choices live outside the record: Snapshot collects them before a save and Apply hands them back
 * after a load. Load also notes the name of a file it could not read, and Save checks that name
 * before writing. The remaining functions find a car's record or turn the options into driving
 * aids.
 */
#include "screens/player_profile.h"

#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/config_keys.h"
#include "frame/text_helpers.h"
#include "input/control_assignments.h"
#include "input/settings_file.h"
#include "platform/paths.h"
#include "platform/user_language.h"

PlayerProfileRecord PlayerProfile::Current = {};

// The player whose profile file could not be read: it is not written over.
static char RefusedName[sizeof Config::PlyName];

namespace {

using PlayerProfile::Current;

constexpr int LangEnglish = 0x09;
constexpr int RecordSize = 52, OldRecordSize = 20;

int BytesLeft(const BinaryFile& f) { return f.ReadPtr && f.ReadEnd ? (int)(f.ReadEnd - f.ReadPtr) : 0; }

void RegionalDefaults(PlayerProfileRecord* r) {
  // The low ten bits of a language id are the primary language, so regional forms of English match
  // too: 0x0409 and 0x0809 both give 0x09.
  const int foreign = (GetUserDefaultLangID() & 0x3FF) != LangEnglish;
  r->Options[OPT_DRIVER_POSITION] = foreign;
  r->Options[OPT_SPEED_DISPLAY] = foreign;
  r->Options[OPT_PRESSURE_DISPLAY] = foreign;
}

// A name from the file that becomes part of a file name: ended inside its
// field with zeros after it, and emptied (or given the default) when it is not a plain name.
void CleanFileName(char* name, int size, const char* fallback) {
  CopyStringPadded(name, name, size);
  if (name[0] && !IsPlainFileName(name)) CopyStringPadded(name, fallback, size);
}

// Each option byte within its range; flags read as 0 or 1.
void ClampOptions(PlayerProfileRecord* r) {
  for (int i = 0; i < PROFILE_OPTION_COUNT; ++i) {
    int& v = r->Options[i];
    // A horn type out of range goes back to 0, while the gear mode is capped: a byte of 7 gives
    // horn 0 but gear mode 2.
    if (i == OPT_HORN_TYPE) v = v > 4 ? 0 : v;
    else if (i == OPT_GEAR_MODE) v = v > 2 ? 2 : v;
    else if (i == OPT_RESERVED_1 || i == OPT_RESERVED_2) v &= 0xFF;
    else v = v != 0;
  }
}

int PathOf(char* path, int size) {
  if (!Config::PlyName[0] || !IsPlainFileName(Config::PlyName)) return 0;
  // snprintf returns the length the whole path needs, so a result of size or more means it was
  // cut, and the cut path is refused.
  const int n = snprintf(path, (size_t)size, "data\\misc\\%.*s.ply", (int)sizeof Config::PlyName, Config::PlyName);
  return n > 0 && n < size;
}

// The body after the header, into r (which holds the values the file does
// not carry). 1 when the whole body was there.
int ReadBody(BinaryFile& f, int version, PlayerProfileRecord* r) {
  if (version < 4 || version > PlayerProfile::FileVersion) return 0;
  r->Reserved = f.ReadInt();
  r->DriverFigure = f.ReadInt();
  int* o = r->Options;
  if (version >= 5) {
    for (int i = 0; i < PROFILE_OPTION_COUNT; ++i) o[i] = f.ReadByte();
  } else {
    // Version 4 stores twelve bytes in its own order; each position names the slot it fills. The
    // -1 is not an option but a marker, tested after the loop.
    static const int order[12] = {OPT_HORN_TYPE,       OPT_DRIVER_POSITION, OPT_SEQ_BLIP,
                                  OPT_SEQ_CUT,         OPT_GEAR_MODE,       OPT_AUTO_GEAR_SHIFT,
                                  OPT_SEQ_AUTO_CLUTCH, -1,                  OPT_BRAKE_HELP_MOUSE_KB,
                                  OPT_BRAKE_HELP_WHEEL_JS, OPT_SPEED_DISPLAY, OPT_PRESSURE_DISPLAY};
    int regional = 0;
    for (int slot : order) {
      const int b = f.ReadByte();
      if (slot < 0) regional = b;
      else o[slot] = b;
    }
    // With a zero marker the driver position and display units just read give way to the language
    // defaults. This must follow the loop, which would otherwise overwrite them.
    if (regional == 0) {
      RegionalDefaults(r);
      o[OPT_BRAKE_HELP_WHEEL_JS] = 0;
    }
    // Version 4 has one set of aids for both gear-shift kinds, so the shifter starts with the
    // sequential values.
    o[OPT_SHIFTER_AUTO_CLUTCH] = o[OPT_SEQ_AUTO_CLUTCH];
    o[OPT_SHIFTER_BLIP] = o[OPT_SEQ_BLIP];
    o[OPT_SHIFTER_CUT] = o[OPT_SEQ_CUT];
  }
  f.ReadBytes(r->Training, sizeof r->Training);
  // These four bytes are read and dropped to keep the position; Save writes a zero there.
  f.ReadInt();
  f.ReadBytes(r->HelmetSkin, sizeof r->HelmetSkin);
  f.ReadBytes(r->NumberPlate, sizeof r->NumberPlate);
  const int count = f.ReadByte();
  f.ReadByte(), f.ReadByte(), f.ReadByte();
  const int size = version >= 6 ? RecordSize : OldRecordSize;
  // The count is checked against the bytes left before any record is read: 20 cars in version 6
  // need 1040 bytes.
  if (f.PastEnd || count * size > BytesLeft(f)) return 0;
  for (int i = 0; i < count; ++i) {
    PlayerCarRecord record = {};
    record.ColourIndex = f.ReadInt();
    f.ReadBytes(record.SchemeName, sizeof record.SchemeName);
    if (version >= 6) f.ReadBytes(record.EngineName, sizeof record.EngineName);
    // Records beyond CAR_COUNT are still read but dropped. With fewer records than cars, the
    // remaining cars keep what r held before.
    if (i < CAR_COUNT) r->Cars[i] = record;
  }
  if (f.PastEnd) return 0;
  // Older files carry no engine names, so they are cleared for cars without a record too;
  // otherwise the previous player's engines would stay there.
  if (version < 6)
    for (PlayerCarRecord& c : r->Cars) memset(c.EngineName, 0, sizeof c.EngineName);
  ClampOptions(r);
  CleanFileName(r->HelmetSkin, sizeof r->HelmetSkin, "HMD_TK");
  for (PlayerCarRecord& c : r->Cars) {
    CleanFileName(c.SchemeName, sizeof c.SchemeName, "");
    CleanFileName(c.EngineName, sizeof c.EngineName, "");
  }
  return 1;
}

// The live values with the gear choices the controls keep.
PlayerProfileRecord Snapshot() {
  PlayerProfileRecord r = Current;
  r.Options[OPT_GEAR_MODE] = WheelShiftKind;
  r.Options[OPT_AUTO_GEAR_SHIFT] = OtherAutoShift;
  return r;
}

void Apply(const PlayerProfileRecord& r) {
  Current = r;
  WheelShiftKind = r.Options[OPT_GEAR_MODE];
  OtherAutoShift = r.Options[OPT_AUTO_GEAR_SHIFT];
}

}  // namespace

// Resets only the fields named here; the other options and the records of the other cars stay as
// they were. The index of -1 makes the named colour file count.
void PlayerProfile::SetDefaultSkins() {
  memset(Current.Training, 0, sizeof Current.Training);
  Current.Reserved = 0;
  Current.Options[OPT_HORN_TYPE] = 0;
  Current.DriverFigure = 32;
  CopyStringPadded(Current.HelmetSkin, "HMD_TK", sizeof Current.HelmetSkin);
  Current.Cars[GrandPrixCar].ColourIndex = -1;
  CopyStringPadded(Current.Cars[GrandPrixCar].SchemeName, "Orvant_TK", sizeof Current.Cars[GrandPrixCar].SchemeName);
  memset(Current.NumberPlate, 0, sizeof Current.NumberPlate);
}

void PlayerProfile::SetRegionalDefaults() { RegionalDefaults(&Current); }

int PlayerProfile::ReadImage(const void* image, int size, PlayerProfileRecord* out) {
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(image, size, &reserved, &version);
  // The caller's record seeds the copy, so out must be initialised: whatever the image does not
  // carry comes from it.
  PlayerProfileRecord copy = *out;
  const int ok = size >= 8 && memcmp(image, "KVOPLY", 6) == 0 && ReadBody(f, version, &copy);
  f.Close();
  if (ok) *out = copy;
  return ok;
}

int PlayerProfile::Load(int resetOnFailure) {
  char path[64];
  int ok = 0;
  RefusedName[0] = 0;
  if (PathOf(path, sizeof path)) {
    BinaryFile f;
    int version = 0;
    const int opened = OpenSettingsFile(&f, path, "KVOPLY", FileVersion, &version);
    if (opened == SETTINGS_OPEN) {
      PlayerProfileRecord copy = Snapshot();
      ok = ReadBody(f, version, &copy);
      if (ok) {
        f.Close();
        Apply(copy);
      } else {
        RefuseSettingsFile(&f, path);
      }
    }
    // A profile that is there but cannot be read is kept as it is.
    if (opened != SETTINGS_MISSING && !ok) CopyStringPadded(RefusedName, Config::PlyName, sizeof RefusedName);
  }
  if (!ok && resetOnFailure) SetDefaultSkins();
  return ok;
}

int PlayerProfile::Save() {
  char path[64];
  if (!PathOf(path, sizeof path)) return 0;
  // Only the refused player is blocked; another name can be saved, and the next Load clears the
  // mark.
  if (RefusedName[0] && strncmp(RefusedName, Config::PlyName, sizeof RefusedName) == 0) return 0;
  MakeMiscFolder();
  const PlayerProfileRecord r = Snapshot();
  BinaryFile f;
  if (!f.Create(nullptr, path, "KVOPLY", 0, FileVersion)) return 0;
  f.WriteInt(r.Reserved);
  f.WriteInt(r.DriverFigure);
  for (int v : r.Options) f.WriteByte(v);
  f.WriteBytes(r.Training, sizeof r.Training);
  f.WriteInt(0);
  f.WriteString(r.HelmetSkin, sizeof r.HelmetSkin);
  f.WriteBytes(r.NumberPlate, sizeof r.NumberPlate);
  // The count takes one byte, so CAR_COUNT must stay below 256; ReadBody skips the three zeros
  // after it.
  f.WriteByte(CAR_COUNT);
  f.WriteByte(0), f.WriteByte(0), f.WriteByte(0);
  for (const PlayerCarRecord& c : r.Cars) {
    f.WriteInt(c.ColourIndex);
    f.WriteString(c.SchemeName, sizeof c.SchemeName);
    f.WriteString(c.EngineName, sizeof c.EngineName);
  }
  return f.Close();
}

// The pointer leads into Current, so after a Load for another player it shows that player's
// values.
PlayerCarRecord* PlayerProfile::GetCarRecord() {
  const int index = FindCarName(Config::SelectedCar);
  return index < 0 ? nullptr : &Current.Cars[index];
}

PlayerCarRecord* PlayerProfile::GetCarRecordByName(const char* carCode) {
  const int index = carCode ? FindCarCode(carCode) : -1;
  return index < 0 ? nullptr : &Current.Cars[index];
}

static int WheelControls() { return Config::ControlType == 1; }

int PlayerProfile::GetPlayerFlags(int hShifter) {
  const int* o = Current.Options;
  const int wheel = WheelControls();
  const int automatic = wheel ? WheelShiftKind == 0 : OtherAutoShift != 0;
  // Automatic shifting ignores the aid options and sends a fixed set. A manual choice with clutch
  // and blip but no cut gives 0x202, and brake help makes it 0x242. Blip counts only together with
  // the clutch aid.
  int flags = 0x20E;
  if (!automatic) {
    const int shifter = wheel && WheelShiftKind > 1 && hShifter;
    const int clutch = o[shifter ? OPT_SHIFTER_AUTO_CLUTCH : OPT_SEQ_AUTO_CLUTCH];
    const int blip = o[shifter ? OPT_SHIFTER_BLIP : OPT_SEQ_BLIP];
    const int cut = o[shifter ? OPT_SHIFTER_CUT : OPT_SEQ_CUT];
    flags = 0;
    if (clutch) flags |= 0x200 | (blip ? 0x2 : 0);
    if (cut) flags |= 0x4;
  }
  if (o[wheel ? OPT_BRAKE_HELP_WHEEL_JS : OPT_BRAKE_HELP_MOUSE_KB]) flags |= 0x40;
  return flags;
}

// The callers get pointers into the live options, so writing through them changes the profile. The
// set is chosen at the call: ask again after the control type, shift kind or car changes.
void PlayerProfile::GetShiftAids(int** autoClutch, int** cut, int** blip) {
  const int shifter = WheelControls() && WheelShiftKind > 1 && CarHasHShifter(Config::SelectedCar);
  int* o = Current.Options;
  *autoClutch = &o[shifter ? OPT_SHIFTER_AUTO_CLUTCH : OPT_SEQ_AUTO_CLUTCH];
  *cut = &o[shifter ? OPT_SHIFTER_CUT : OPT_SEQ_CUT];
  *blip = &o[shifter ? OPT_SHIFTER_BLIP : OPT_SEQ_BLIP];
}


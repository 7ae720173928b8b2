/*
 * Keeps the controller assignments and the keyboard-steering values in two kinds of binary file
 * and brings them back. Loading fills a local copy that starts as the current settings, and the
 * globals change only after the whole body has been read, so a damaged file alters nothing by
 * itself. LoadControls decides the path that SaveControls writes, so it has to run first. It also
 * notes whether the file was refused, which the shutdown save consults. The values carry no names
 * in the file, so reads and writes must keep the same order.
 */
#include "input/controls_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/config_keys.h"
#include "input/controllers.h"
#include "input/force_feedback.h"
#include "input/settings_file.h"

// The longest path needs 78 bytes: 10 for the folder, 63 for the name, 4 for the extension and the
// terminator.
static char RememberedPath[96] = "";
static int ControlsRefused = 0;

void ControlsFileName(const char* productName, char out[64]) {
  int n = 0;
  for (const char* p = productName; *p && n < 63; ++p) {
    // Unsigned, so that bytes above 127 do not compare as negative and end up as '_' along with
    // the control characters.
    const unsigned char c = (unsigned char)*p;
    if (c == '(' || c == ')' || c == '[' || c == ']') continue;
    // "Wheel (USB) 2" becomes "Wheel_USB_2": both blanks turn into '_' and the brackets are
    // skipped without using up any of the 63 bytes.
    out[n++] = c <= ' ' || strchr("\\/:*?\"<>|", c) ? '_' : (char)c;
  }
  out[n] = 0;
  if (!n) snprintf(out, 64, "DEFAULT");
}

void CurrentControls(ControlsRecord* r) {
  r->WheelTurn = WheelTurn;
  r->ThrottleBrakeMode = ThrottleBrakeMode;
  r->ClutchKind = ClutchKind;
  r->HandbrakeKind = HandbrakeKind;
  r->Reserved = ControlsReserved;
  r->RemoveDeadzones = RemoveDeadzones;
  r->FFSteerDevice = FFSteerDevice;
  r->FFShiftDevice = FFShiftDevice;
  r->FFSwitch = FFSwitch;
  memcpy(r->Controls, ControlBindings, sizeof r->Controls);
  memcpy(r->Axes, AxisBindings, sizeof r->Axes);
}

// Checks nothing itself; the ranges were enforced by ReadControlsBody. The block copies need the
// record's arrays to match the global ones in type and length.
void ApplyControls(const ControlsRecord& r) {
  WheelTurn = r.WheelTurn;
  ThrottleBrakeMode = r.ThrottleBrakeMode;
  ClutchKind = r.ClutchKind;
  HandbrakeKind = r.HandbrakeKind;
  ControlsReserved = r.Reserved;
  RemoveDeadzones = r.RemoveDeadzones;
  FFSteerDevice = r.FFSteerDevice;
  FFShiftDevice = r.FFShiftDevice;
  FFSwitch = r.FFSwitch;
  memcpy(ControlBindings, r.Controls, sizeof ControlBindings);
  memcpy(AxisBindings, r.Axes, sizeof AxisBindings);
}

// Bytes left to read in a loaded body.
static long BytesLeft(const BinaryFile* f) { return f->ReadEnd && f->ReadPtr ? (long)(f->ReadEnd - f->ReadPtr) : 0; }

// A stored count of 4-byte entries: refused when negative or beyond the bytes left.
static int ReadCount(BinaryFile* f, int* count) {
  *count = f->ReadInt();
  // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 10 bytes
  // left a count of 2 passes and 3 is refused.
  return !f->PastEnd && *count >= 0 && (long)*count <= BytesLeft(f) / 4;
}

// On a 0 return the record may already be partly filled, so the caller must drop it. A version 0
// body has no wheel turn, and the record then keeps the value it came with.
int ReadControlsBody(BinaryFile* f, int version, ControlsRecord* r) {
  if (version > 0) {
    const float turn = f->ReadFloat();
    // 0 or NaN would make the steering's wheel-turn ratio infinite.
    r->WheelTurn = std::isfinite(turn) && turn >= 90.0f && turn <= 900.0f ? turn : 270.0f;
  }
  const int mode = f->ReadInt(), clutch = f->ReadInt(), handbrake = f->ReadInt();
  r->ThrottleBrakeMode = mode >= 0 && mode <= 2 ? mode : PEDALS_COMBINED;
  r->ClutchKind = clutch == 0 || clutch == 1 ? clutch : KIND_BUTTON;
  r->HandbrakeKind = handbrake == 0 || handbrake == 1 ? handbrake : KIND_BUTTON;
  // These five are taken as stored. A device index that does not fit the devices found is replaced
  // later, in EnumerateControllers.
  r->Reserved = f->ReadInt();
  r->RemoveDeadzones = f->ReadInt();
  r->FFSteerDevice = f->ReadInt();
  r->FFShiftDevice = f->ReadInt();
  r->FFSwitch = f->ReadInt();
  int count = 0;
  if (!ReadCount(f, &count)) return 0;
  // Entries beyond the table are still read, then dropped, because the axis count follows directly
  // after the last one.
  for (int i = 0; i < count; ++i) {
    const int16_t button = (int16_t)f->ReadShort(), key = (int16_t)f->ReadShort();
    if (i < CONTROL_COUNT) r->Controls[i] = {button, key};
  }
  // A shorter list leaves the remaining functions unassigned instead of at their current bindings.
  for (int i = count; i < CONTROL_COUNT; ++i) r->Controls[i] = {-1, -1};
  if (!ReadCount(f, &count)) return 0;
  for (int i = 0; i < count; ++i) {
    const int axis = (int16_t)f->ReadShort(), invert = (int16_t)f->ReadShort();
    // An axis beyond the table would read past the 64 records.
    if (i < AXIS_FUNCTION_COUNT) r->Axes[i] = {(int16_t)(axis >= -3 && axis <= 63 ? axis : -1), (int16_t)(invert != 0)};
  }
  for (int i = count; i < AXIS_FUNCTION_COUNT; ++i) r->Axes[i] = {-1, 0};
  return !f->PastEnd;
}

static int ReadControlsFile(const char* path) {
  BinaryFile f;
  int version = 0;
  const int opened = OpenSettingsFile(&f, path, "KVOCON", CONTROLS_VERSION, &version);
  if (opened != SETTINGS_OPEN) return opened;
  ControlsRecord r;
  CurrentControls(&r);
  if (!ReadControlsBody(&f, version, &r)) return RefuseSettingsFile(&f, path);
  f.Close();
  ApplyControls(r);
  return SETTINGS_OPEN;
}

void LoadControls() {
  char name[64];
  // With no controller or with several, the empty name leads to the shared "DEFAULT" file.
  ControlsFileName(ControllerCount == 1 ? Controllers[0].Name : "", name);
  snprintf(RememberedPath, sizeof RememberedPath, "data\\misc\\%s.con", name);
  const int read = ReadControlsFile(RememberedPath);
  ControlsRefused = read == SETTINGS_REFUSED;
  // The presets below are for a single controller whose file was not applied, whether it was
  // refused or could not be opened.
  if (read == SETTINGS_OPEN || ControllerCount != 1) return;
  if (Controllers[0].Type == 2) {
    SetWheelControls();
  } else {
    ThrottleBrakeMode = PEDALS_COMBINED;
    // 90 is also the lowest turn ReadControlsBody accepts, so this preset survives a save and
    // reload.
    WheelTurn = 90;
  }
}

const char* ControlsPath() { return RememberedPath; }

int SaveControls() {
  if (!RememberedPath[0]) return 0;
  MakeMiscFolder();
  BinaryFile f;
  if (!f.Create(nullptr, RememberedPath, "KVOCON", 0, CONTROLS_VERSION)) return 0;
  ControlsRecord r;
  CurrentControls(&r);
  float turn = r.WheelTurn;
  int turnBits;
  // The float's bits are written unchanged through WriteInt, to be read back by ReadFloat. A plain
  // conversion would lose the fraction and store a different pattern.
  memcpy(&turnBits, &turn, 4);
  f.WriteInt(turnBits);
  for (int v : {r.ThrottleBrakeMode, r.ClutchKind, r.HandbrakeKind, r.Reserved, r.RemoveDeadzones, r.FFSteerDevice,
                r.FFShiftDevice, r.FFSwitch})
    f.WriteInt(v);
  // The count goes ahead of the entries so that a reader with another table size can skip the
  // surplus or fill the gap.
  f.WriteInt(CONTROL_COUNT);
  for (const ControlBinding& c : r.Controls) {
    f.WriteShort(c.Button);
    f.WriteShort(c.Key);
  }
  f.WriteInt(AXIS_FUNCTION_COUNT);
  for (const AxisBinding& a : r.Axes) {
    f.WriteShort(a.Axis);
    f.WriteShort(a.Invert);
  }
  const int ok = f.Close();
  // Once a save has succeeded the refused file has been replaced, so the shutdown save may write
  // again.
  if (ok) ControlsRefused = 0;
  return ok;
}

void SaveControlsAtShutdown() {
  if (!ControlsRefused) SaveControls();
}

// The keyboard-steering settings in file order, with their ranges.
static float* const kKeyboardValues[8] = {&Config::ThrBrkRate,   &Config::KBSteerRate,          &Config::KBReturnRate,
                                          &Config::KBFastMul,    &Config::KBSlowMul,            &Config::KBLimitMul,
                                          &Config::SpeedSteerReductionKB, &Config::HalfReduceSpeedKB};
// Lowest and highest value, paired by index with kKeyboardValues; the two arrays must be reordered
// together.
static const float kKeyboardRanges[8][2] = {{2, 6}, {0, 1}, {0, 1}, {1, 3}, {0, 1}, {0.4f, 1.2f}, {0, 1}, {10, 200}};

int ReadKeyboardSteering(BinaryFile* f, float values[8]) {
  for (int i = 0; i < 8; ++i) {
    const float v = f->ReadFloat();
    // NaN keeps the value as it was; the rest is clamped to its range.
    if (std::isnan(v)) continue;
    // Infinities are clamped too: for the first setting, positive infinity becomes 6 and negative
    // infinity 2.
    values[i] = v < kKeyboardRanges[i][0] ? kKeyboardRanges[i][0] : v > kKeyboardRanges[i][1] ? kKeyboardRanges[i][1] : v;
  }
  return !f->PastEnd;
}

static void KeyboardSteeringPath(const char* name, char* path, int size) {
  snprintf(path, (size_t)size, "data\\misc\\%s.kbs", name);
}

int LoadKeyboardSteering(const char* name) {
  char path[96];
  KeyboardSteeringPath(name, path, sizeof path);
  BinaryFile f;
  int version = 0;
  if (OpenSettingsFile(&f, path, "KVOKBS", KEYBOARD_STEERING_VERSION, &version) != SETTINGS_OPEN) return 0;
  float values[8];
  // The current settings go in first because ReadKeyboardSteering leaves an entry alone when the
  // file holds NaN for it.
  for (int i = 0; i < 8; ++i) values[i] = *kKeyboardValues[i];
  if (!ReadKeyboardSteering(&f, values)) {
    RefuseSettingsFile(&f, path);
    return 0;
  }
  f.Close();
  // Reached only when all eight values were read, so a short file changes none of them.
  for (int i = 0; i < 8; ++i) *kKeyboardValues[i] = values[i];
  return 1;
}

int SaveKeyboardSteering(const char* name) {
  char path[96];
  KeyboardSteeringPath(name, path, sizeof path);
  MakeMiscFolder();
  BinaryFile f;
  if (!f.Create(nullptr, path, "KVOKBS", 0, KEYBOARD_STEERING_VERSION)) return 0;
  for (float* v : kKeyboardValues) {
    int bits;
    memcpy(&bits, v, 4);
    f.WriteInt(bits);
  }
  return f.Close();
}

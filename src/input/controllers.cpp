/*
 * Opens the attached controllers, lays their axes and buttons end to end in shared tables and
 * scales axis readings by a range per axis. InitDirectInput fixes each controller's first axis and
 * button offset, and ReadControllers writes through those same offsets, so both must walk the
 * slots in the same order. Each reading passes through Feed, which widens or applies the range
 * that AxisCentred and AxisUnit later divide by. The ranges outlive a release of the controllers
 * and go to and from the calibration file.
 */
#include "input/controllers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "frame/debug_log.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "input/control_assignments.h"
#include "input/controls_file.h"
#include "input/force_feedback.h"
#include "input/settings_file.h"
#include "platform/joysticks.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

Controller Controllers[CONTROLLER_LIMIT];
AxisRecord AxisRecords[AXIS_RECORD_COUNT];
uint8_t ButtonBytes[BUTTON_BYTE_COUNT];
int ControllerCount = 0, AxisRecordCount = 0, ButtonByteCount = 0, InputInitialised = 0;
int CalibrationLock = 0;
// Handed to the platform layer when the controllers are opened, so a change takes effect through
// the next InitDirectInput.
int RemoveDeadzones = 0;

static const char* const kCalibrationPath = "data\\misc\\cfg.clb";
static int ControlsLoaded = 0;      // the controls file is read on the first start only
static int CalibrationRefused = 0;  // a file was there but could not be read

void ClearControllerState() {
  ControllerCount = AxisRecordCount = ButtonByteCount = 0;
  memset(Controllers, 0, sizeof Controllers);
  memset(ButtonBytes, 0, sizeof ButtonBytes);
  for (AxisRecord& a : AxisRecords) a.Slot = a.Value = 0;  // the ranges are kept
  ClearForceFeedbackState();
}

void ReleaseControllers() {
  ReleaseForceFeedback();
  PlatformCloseJoysticks();
  // Cleared with the tables, so ReadControllers returns early until the next successful
  // InitDirectInput.
  InputInitialised = 0;
  ClearControllerState();
}

// Starts each range inside out so that the first reading becomes both ends: a reading of 200 gives
// 200..200, and a following -300 gives -300..200. Until the ends differ, AxisCentred and AxisUnit
// return 0.
void ResetAxisCalibration() {
  for (AxisRecord& a : AxisRecords) {
    a.Min = 1000;
    a.Max = -1000;
    a.Value = 0;
  }
}

// One reading of a registered axis. Under the lock a record that has not
// been learnt (min not below max) keeps learning, or it would clamp an
// untouched axis into a reversed range.
static void Feed(AxisRecord& a, int r) {
  if (CalibrationLock == 1 && a.Min < a.Max) {
    a.Value = (int16_t)std::clamp(r, (int)a.Min, (int)a.Max);
    return;
  }
  // Still learning: the range only ever grows here, to take in the new reading.
  a.Value = (int16_t)r;
  a.Min = (int16_t)std::min((int)a.Min, r);
  a.Max = (int16_t)std::max((int)a.Max, r);
}

unsigned InitDirectInput() {
  // A second start closes the old devices before opening them again; callers need not release
  // first.
  if (InputInitialised) ReleaseControllers();
  ClearControllerState();
  JoystickInfo info[JOYSTICK_LIMIT];
  int count = 0;
  const unsigned r = PlatformOpenJoysticks(RemoveDeadzones, info, &count);
  if (r != JOY_OK) {
    LogInputError("Initialise", r);
    // Leaves the tables empty and InputInitialised at 0, so axes other than the mouse do not count
    // as live.
    return r;
  }
  InputInitialised = 1;
  for (int i = 0; i < count && i < CONTROLLER_LIMIT; ++i) {
    Controller& c = Controllers[ControllerCount++];
    memcpy(c.Name, info[i].Name, sizeof c.Name);
    c.Name[sizeof c.Name - 1] = 0;
    c.Type = (uint8_t)info[i].Type;
    // The platform's pedal count is taken for wheels only; other types get 1.
    c.Pedals = (uint8_t)(c.Type == 2 ? info[i].Pedals : 1);
    c.FirstAxis = AxisRecordCount;
    c.ButtonOffset = ButtonByteCount;
    for (int slot = 0; slot < info[i].AxisSlots && slot < 8; ++slot) {
      // Eight controllers with eight slots make exactly 64 records. A slot that found no room
      // would stay unmarked in AxisPresent and so not be read.
      if (AxisRecordCount >= AXIS_RECORD_COUNT) break;
      c.AxisPresent[slot] = 1;
      AxisRecord& a = AxisRecords[AxisRecordCount++];
      a.Slot = (int16_t)slot;
      a.Value = 0;
    }
    // Each controller takes 32 button bytes plus 4 per hat, whatever buttons it really has. With
    // the limit of 4 hats that is 48 bytes, and eight controllers fill the 384 exactly.
    ButtonByteCount += 32;
    c.Hats = std::min(info[i].Hats, 4);
    ButtonByteCount += 4 * c.Hats;
  }
  // The stored ranges and lock must be in place before the first reading, which Feed clamps to
  // them or widens them with.
  LoadCalibration();
  ReadControllers();
  return 0;
}

unsigned ReadControllers() {
  if (!InputInitialised) return 0;
  PlatformUpdateJoysticks();
  for (int i = 0; i < ControllerCount; ++i) {
    Controller& c = Controllers[i];
    JoystickState s;
    // A lost controller is not asked again; Lost stays set until InitDirectInput clears the table
    // and opens everything anew.
    const unsigned r = c.Lost ? JOY_UNPLUGGED : PlatformReadJoystick(i, &s);
    if (r == JOY_UNPLUGGED) {
      // Gone: nothing of it reads held any more, and the others go on.
      if (!c.Lost) LogInputError("Poll", r);
      c.Lost = 1;
      memset(ButtonBytes + c.ButtonOffset, 0, 32 + 4 * (size_t)c.Hats);
      continue;
    }
    if (r != JOY_OK) return r;
    // Records were handed out in slot order to present axes only, so the record index moves on
    // just for those. A controller with slots 0, 1 and 5 and FirstAxis 6 feeds records 6, 7 and 8.
    int record = c.FirstAxis;
    for (int slot = 0; slot < 8; ++slot)
      if (c.AxisPresent[slot] && record < AxisRecordCount) Feed(AxisRecords[record++], s.Axes[slot]);
    memcpy(ButtonBytes + c.ButtonOffset, s.Buttons, 32);
    // Hat angles in hundredths of a degree, turned into four button bytes each. Only an exact
    // match counts, so 4500 holds none of them; 9000 on the second hat sets byte 32 + 4 + 1 = 37
    // of this controller.
    static const int kDirections[4] = {0, 9000, 18000, 27000};
    for (int h = 0; h < c.Hats; ++h)
      for (int d = 0; d < 4; ++d) ButtonBytes[c.ButtonOffset + 32 + 4 * h + d] = s.Hats[h] == kDirections[d] ? 0xFF : 0;
  }
  return 0;
}

// The controller that owns axis record i, or null.
static const Controller* OwnerOfAxis(int i) {
  // Searched from the end because FirstAxis never falls from one controller to the next: with
  // starts 0 and 6, axis 7 belongs to the second. A controller without axes shares its start with
  // the next one, which is then found first, as it should be.
  for (int c = ControllerCount - 1; c >= 0; --c)
    if (i >= Controllers[c].FirstAxis) return &Controllers[c];
  return nullptr;
}

int AxisLive(int axis) {
  if (axis == AXIS_MOUSE_X || axis == AXIS_MOUSE_Y) return 1;
  if (axis < 0 || axis >= AxisRecordCount) return 0;
  const Controller* c = OwnerOfAxis(axis);
  return c && !c->Lost;
}

int ButtonByte(int i) {
  if (i < 0 || i >= ButtonByteCount) return 0;
  // The same backward search over the button offsets: with offsets 0 and 36, index 40 belongs to
  // the second controller.
  for (int c = ControllerCount - 1; c >= 0; --c)
    if (i >= Controllers[c].ButtonOffset) return Controllers[c].Lost ? 0 : ButtonBytes[i];
  return 0;
}

// The mouse position over the display, centred and unit.
static float MouseCentred(int position, int size) {
  if (size <= 0) return 0.0f;
  // In a display 800 wide, position 600 gives 200 x 2 / 800 = 0.5; positions outside the display
  // stop at -1 or 1.
  return std::clamp((float)(position - size / 2) * (2.0f / (float)size), -1.0f, 1.0f);
}
static float MouseUnit(int position, int size) {
  if (size <= 0) return 0.0f;
  return std::clamp((float)position / (float)size, 0.0f, 1.0f);
}

float AxisCentred(int axis) {
  if (axis == AXIS_MOUSE_X) return MouseCentred(TheMouseEvent.X, DisplayWidth);
  if (axis == AXIS_MOUSE_Y) return MouseCentred(TheMouseEvent.Y, DisplayHeight);
  if (axis < 0 || axis >= AXIS_RECORD_COUNT) return 0.0f;
  const AxisRecord& a = AxisRecords[axis];
  // Zero or negative while the axis has not moved since a calibration reset; the test below avoids
  // the division and lets the axis rest.
  const int span = a.Max - a.Min;
  if (span <= 0) return 0.0f;
  // The middle of the range gives 0, wherever the axis itself rests. With -1000..1000 a value of
  // 500 gives (0.75 - 0.5) x 2 = 0.5, where AxisUnit gives 0.75.
  return ((float)(a.Value - a.Min) / (float)span - 0.5f) * 2.0f;
}

float AxisUnit(int axis) {
  if (axis == AXIS_MOUSE_X) return MouseUnit(TheMouseEvent.X, DisplayWidth);
  if (axis == AXIS_MOUSE_Y) return MouseUnit(TheMouseEvent.Y, DisplayHeight);
  if (axis < 0 || axis >= AXIS_RECORD_COUNT) return 0.0f;
  const AxisRecord& a = AxisRecords[axis];
  const int span = a.Max - a.Min;
  if (span <= 0) return 0.0f;
  return (float)(a.Value - a.Min) / (float)span;
}

// Makes the present position the middle of the range by pulling in the farther end. At 100 in
// -1000..800 the distances are 700 and 1100, so the range becomes -600..800. Hold the control at
// its centre when calling: at either end of the range both limits collapse onto the value.
void CentreAxisRange(int axis) {
  if (axis < 0 || axis >= AXIS_RECORD_COUNT) return;
  AxisRecord& a = AxisRecords[axis];
  const int d = std::min(a.Max - a.Value, a.Value - a.Min);
  a.Max = (int16_t)(a.Value + d);
  a.Min = (int16_t)(a.Value - d);
}

int SaveCalibration() {
  MakeMiscFolder();
  BinaryFile f;
  if (!f.Create(nullptr, kCalibrationPath, "ZNCALI", 0, CALIBRATION_VERSION)) return 0;
  // ReadCalibration expects this order: the lock, then min and max of all 64 records, used or not.
  f.WriteInt(CalibrationLock);
  for (const AxisRecord& a : AxisRecords) {
    f.WriteShort(a.Min);
    f.WriteShort(a.Max);
  }
  const int ok = f.Close();
  // A complete new file has replaced the refused one, so the shutdown save may write again.
  if (ok) CalibrationRefused = 0;
  return ok;
}

void SaveCalibrationAtShutdown() {
  if (!CalibrationRefused) SaveCalibration();
}

int ReadCalibration(BinaryFile* f, CalibrationRecord* out) {
  out->Lock = f->ReadInt();
  for (auto& r : out->Range) {
    r[0] = (int16_t)f->ReadShort();
    r[1] = (int16_t)f->ReadShort();
  }
  // Checked once after all the reads; the record's contents count only when this returns 1.
  return !f->PastEnd;
}

int LoadCalibration() {
  BinaryFile f;
  int version = 0;
  const int opened = OpenSettingsFile(&f, kCalibrationPath, "ZNCALI", CALIBRATION_VERSION, &version);
  if (opened != SETTINGS_OPEN) {
    if (opened == SETTINGS_REFUSED) CalibrationRefused = 1;
    return 0;
  }
  CalibrationRecord read;
  if (!ReadCalibration(&f, &read)) {
    RefuseSettingsFile(&f, kCalibrationPath);
    // Keeps SaveCalibrationAtShutdown from overwriting the file.
    CalibrationRefused = 1;
    return 0;
  }
  f.Close();
  // Any non-zero lock becomes 1, since Feed compares with exactly 1.
  CalibrationLock = read.Lock ? 1 : 0;
  for (int i = 0; i < AXIS_RECORD_COUNT; ++i) {
    AxisRecords[i].Min = read.Range[i][0];
    AxisRecords[i].Max = read.Range[i][1];
  }
  CalibrationRefused = 0;
  return 1;
}

void ForgetControllerStarts() { ControlsLoaded = 0; }

void StartControllers() {
  // A dedicated host without graphics opens no controller.
  const int open = DedicatedMode < 2;
  // With nothing to open the result stays 0, so no failure is logged and the controls file is
  // still read on the first start.
  const unsigned r = open ? InitDirectInput() : 0;
  if (r) WriteDebugLog("Could not initialise DirectInput");
  if (!ControlsLoaded) {
    ControlsLoaded = 1;
    LoadControls();  // named after the controllers just found
  } else if (open && !r && EnumerateControllers() != 0) {
    WriteDebugLog("Could not initialise FF");
  }
}

const char* InputResultName(unsigned result) {
  static const struct {
    unsigned Code;
    const char* Name;
  } kNames[] = {{0x00000000u, "DI_OK"},
                {0x00000001u, "DI_BUFFEROVERFLOW"},
                {0x00000002u, "DI_POLLEDDEVICE"},
                {0x00000003u, "DI_DOWNLOADSKIPPED"},
                {0x00000004u, "DI_EFFECTRESTARTED"},
                {0x00000008u, "DI_TRUNCATED"},
                {0x0000000Bu, "DI_SETTINGSNOTSAVED"},
                {0x0000000Cu, "DI_TRUNCATEDANDRESTARTED"},
                {0x00000013u, "DI_WRITEPROTECT"},
                {0x8000000Au, "E_PENDING"},
                {0x80004001u, "DIERR_UNSUPPORTED"},
                {0x80004002u, "DIERR_NOINTERFACE"},
                {0x80004003u, "E_POINTER"},
                {0x80004005u, "DIERR_GENERIC"},
                {0x80040110u, "DIERR_NOAGGREGATION"},
                {0x80040154u, "DIERR_DEVICENOTREG"},
                {0x80040201u, "DIERR_DEVICEFULL"},
                {0x80040202u, "DIERR_MOREDATA"},
                {0x80040203u, "DIERR_NOTDOWNLOADED"},
                {0x80040204u, "DIERR_HASEFFECTS"},
                {0x80040205u, "DIERR_NOTEXCLUSIVEACQUIRED"},
                {0x80040206u, "DIERR_INCOMPLETEEFFECT"},
                {0x80040207u, "DIERR_NOTBUFFERED"},
                {0x80040208u, "DIERR_EFFECTPLAYING"},
                {0x80040209u, "DIERR_UNPLUGGED"},
                {0x8004020Au, "DIERR_REPORTFULL"},
                {0x8004020Bu, "DIERR_MAPFILEFAIL"},
                {0x80070002u, "DIERR_NOTFOUND"},
                {0x80070005u, "DIERR_HANDLEEXISTS"},
                {0x80070006u, "E_HANDLE"},
                {0x8007000Cu, "DIERR_NOTACQUIRED"},
                {0x8007000Eu, "DIERR_OUTOFMEMORY"},
                {0x80070015u, "DIERR_NOTINITIALIZED"},
                {0x8007001Eu, "DIERR_INPUTLOST"},
                {0x80070057u, "DIERR_INVALIDPARAM"},
                {0x80070077u, "DIERR_BADDRIVERVER"},
                {0x800700AAu, "DIERR_ACQUIRED"},
                {0x8007047Eu, "DIERR_OLDDIRECTINPUTVERSION"},
                {0x80070481u, "DIERR_BETADIRECTINPUTVERSION"},
                {0x800704DFu, "DIERR_ALREADYINITIALIZED"}};
  // Searched by exact code, so 0x8007001E gives "DIERR_INPUTLOST". The result is a string constant
  // that the caller must not free, and never null.
  for (const auto& n : kNames)
    if (n.Code == result) return n.Name;
  return "Unknown Error";
}

void LogInputError(const char* operation, unsigned result) {
  char text[128];
  // A long operation name is cut to fit the buffer, terminator included.
  snprintf(text, sizeof text, "DI : %s - %s", operation, InputResultName(result));
  AddMessage(text, &LightRed, -1);
}

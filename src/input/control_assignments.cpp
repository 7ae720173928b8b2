/*
 * Holds which key, button and axis serves each control, and turns those bindings into analogue
 * values. The default setters and the Assign functions write the two binding tables, and
 * IsControlDown and PollControls read them. PollControls first refreshes the controller tables
 * through ReadControllers, then sends function-key presses for newly pressed buttons and last
 * fills ControlValues. Digital controls are not stored per frame: IsControlDown looks at the
 * button bytes and KeyDown when it is asked, so it sees the state of the latest read.
 */
#include "input/control_assignments.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/main_window.h"
#include "input/controllers.h"

// Indexed by AxisFunction, so the order has to follow that enum.
const char* const AxisFunctionNames[AXIS_FUNCTION_COUNT] = {"steer", "combined", "throttle", "brake",
                                                            "lookh", "lookp",    "lookr",    "clutch",
                                                            "handbrake", "shiftx", "shifty"};
// Indexed by Control, so the order has to follow that enum: gear_1 stands at 21 (CONTROL_FIRST),
// ctrl_f1 at 28 and alt_f1 at 40.
const char* const ButtonFunctionNames[CONTROL_COUNT] = {
    "steer_left", "steer_right", "steer_fast", "steer_slow", "throttle",  "brake",    "shift_up",  "shift_down",
    "clutch",     "handbrake",   "left_view",  "right_view", "rear_view", "horn",     "flash",     "reset",
    "pit_speed",  "tc_disable",  "zoom_in",    "zoom_out",   "reverse",   "gear_1",   "gear_2",    "gear_3",
    "gear_4",     "gear_5",      "gear_6",     "gear_7",     "ctrl_f1",   "ctrl_f2",  "ctrl_f3",   "ctrl_f4",
    "ctrl_f5",    "ctrl_f6",     "ctrl_f7",    "ctrl_f8",    "ctrl_f9",   "ctrl_f10", "ctrl_f11",  "ctrl_f12",
    "alt_f1",     "alt_f2",      "alt_f3",     "alt_f4",     "alt_f5",    "alt_f6",   "alt_f7",    "alt_f8",
    "alt_f9",     "alt_f10",     "alt_f11",    "alt_f12"};

ControlBinding ControlBindings[CONTROL_COUNT];
AxisBinding AxisBindings[AXIS_FUNCTION_COUNT];
float WheelTurn = 270;
int ThrottleBrakeMode = PEDALS_COMBINED;
int ClutchKind = KIND_BUTTON, HandbrakeKind = KIND_BUTTON;
int ControlsReserved = 0;
int WheelShiftKind = 1;
int OtherAutoShift = 0;
ControlValueSet ControlValues;

void (*FunctionKeyPress)(int ctrl, int shift, int alt, int key) = SimulateKeyPress;

// The last byte of each function-key button, apart from the button bytes.
static uint8_t FunctionKeyBytes[24];

void SetDefaultControls() {
  // Every binding is emptied first, so buttons and keys set earlier do not survive; no control has
  // a button after this call.
  for (ControlBinding& c : ControlBindings) c = {-1, -1};
  static const struct {
    int Control, Key;
  } kKeys[] = {{CONTROL_STEER_LEFT, 'J'}, {CONTROL_STEER_RIGHT, 'K'}, {CONTROL_ACCELERATE, 1},
               {CONTROL_BRAKE, 2},        {CONTROL_SHIFT_UP, 'S'},     {CONTROL_SHIFT_DOWN, 'X'},
               {CONTROL_CLUTCH, 'C'},     {CONTROL_HANDBRAKE, 'Q'},    {CONTROL_LEFT_VIEW, 'W'},
               {CONTROL_RIGHT_VIEW, 'E'}, {CONTROL_REAR_VIEW, 'R'},    {CONTROL_HORN, 'B'},
               {CONTROL_FLASH, 'G'},      {CONTROL_RESET, ' '},        {CONTROL_SPEED_LIMITER, 'L'},
               {CONTROL_TRACTION, 'O'},   {CONTROL_ZOOM_IN, '5'},      {CONTROL_ZOOM_OUT, '6'}};
  for (const auto& k : kKeys) ControlBindings[k.Control].Key = (int16_t)k.Key;
  for (AxisBinding& a : AxisBindings) a = {-1, 0};
  // Written straight into the table because combined and throttle share axis 1; AssignAxis would
  // take the axis from the first when giving it to the second.
  AxisBindings[AXIS_STEER] = {0, 0};
  AxisBindings[AXIS_COMBINED] = {1, 0};
  AxisBindings[AXIS_THROTTLE] = {1, 1};
  AxisBindings[AXIS_BRAKE] = {2, 1};
  AxisBindings[AXIS_CLUTCH] = {4, 1};
  // No axis yet, but already inverted: AssignAxis changes only the axis number, so an axis chosen
  // later keeps this flag.
  AxisBindings[AXIS_HANDBRAKE] = {-1, 1};
}

// Lays buttons over the bindings already there: keys, axes and controls outside the table keep
// what they had. The gears run from CONTROL_FIRST on button 8 to the sixth on button 13.
void SetWheelControls() {
  ThrottleBrakeMode = PEDALS_SEPARATE;
  WheelTurn = 270;
  static const struct {
    int Control, Button;
  } kButtons[] = {{CONTROL_SHIFT_UP, 4},   {CONTROL_SHIFT_DOWN, 5},    {CONTROL_HANDBRAKE, 0},
                  {CONTROL_LEFT_VIEW, 7},  {CONTROL_RIGHT_VIEW, 6},    {CONTROL_HORN, 1},
                  {CONTROL_SPEED_LIMITER, 3}, {CONTROL_TRACTION, 2},   {CONTROL_REVERSE, 14},
                  {CONTROL_FIRST, 8},      {CONTROL_FIRST + 1, 9},     {CONTROL_FIRST + 2, 10},
                  {CONTROL_FIRST + 3, 11}, {CONTROL_FIRST + 4, 12},    {CONTROL_FIRST + 5, 13}};
  for (const auto& b : kButtons) ControlBindings[b.Control].Button = (int16_t)b.Button;
}

int IsControlDown(int n, int keysAllowed) {
  if (n < 0 || n >= CONTROL_COUNT) return 0;
  const ControlBinding& c = ControlBindings[n];
  // The button wins whatever keysAllowed says; ButtonByte gives 0 for an index beyond the attached
  // controllers, so a stale binding does no harm here.
  if (c.Button >= 0 && ButtonByte(c.Button)) return 1;
  // A key stored in a file is used as it is: one outside the table is never held.
  if (keysAllowed && c.Key >= 0 && c.Key < (int)sizeof KeyDown && KeyDown[c.Key]) return 1;
  return 0;
}

// Takes the key from whichever control holds it before giving it to n, so one key never ends up on
// two controls through this call. A key of -1 just unbinds n. With the defaults, giving 'S' to the
// horn leaves shift up with no key.
void AssignKey(int n, int key) {
  if (n < 0 || n >= CONTROL_COUNT) return;
  for (ControlBinding& c : ControlBindings)
    if (key >= 0 && c.Key == key) c.Key = -1;
  ControlBindings[n].Key = (int16_t)key;
}

void AssignButton(int n, int button) {
  if (n < 0 || n >= CONTROL_COUNT) return;
  for (ControlBinding& c : ControlBindings)
    if (button >= 0 && c.Button == button) c.Button = -1;
  ControlBindings[n].Button = (int16_t)button;
}

void AssignAxis(int n, int axis) {
  if (n < 0 || n >= AXIS_FUNCTION_COUNT) return;
  // Compared with AXIS_NONE and not tested for a negative number, since the mouse axes -2 and -3
  // are real axes that must be taken from their former function too.
  for (AxisBinding& a : AxisBindings)
    if (axis != AXIS_NONE && a.Axis == axis) a.Axis = AXIS_NONE;
  AxisBindings[n].Axis = (int16_t)axis;
}

int KeyNameToCode(const char* name) {
  static const struct {
    const char* Name;
    int Code;
  } kNames[] = {{"up", 38},   {"down", 40},  {"right", 39}, {"left", 37}, {"less", 188}, {"more", 190},
                {"space", 32}, {"enter", 13}, {"esc", 27},   {"tab", 9}};
  if (!name) return 0;
  for (const auto& n : kNames)
    if (strcasecmp(n.Name, name) == 0) return n.Code;
  // The number must fill the rest of the name and lie in 1..12: "f5" gives 111 + 5 = 116, while
  // "F5x" and "F13" fall through to 0.
  if ((name[0] == 'F' || name[0] == 'f') && name[1]) {
    char* end = nullptr;
    long n = strtol(name + 1, &end, 10);
    if (end && !*end && n >= 1 && n <= 12) return 111 + (int)n;
  }
  return 0;
}

// An axis function's centred and unit values; 0 for no axis, or for one that
// does not read in this run (not registered, or its controller was lost), so
// that an inverted pedal rests too.
static float Centred(int f) {
  const AxisBinding& a = AxisBindings[f];
  if (!AxisLive(a.Axis)) return 0.0f;
  const float v = AxisCentred(a.Axis);
  return a.Invert ? -v : v;
}
static float Unit(int f) {
  const AxisBinding& a = AxisBindings[f];
  if (!AxisLive(a.Axis)) return 0.0f;
  const float v = AxisUnit(a.Axis);
  // Inverting mirrors within 0..1, so a pedal that reads 1 at rest gives 0 and one pressed to 0.25
  // gives 0.75.
  return a.Invert ? 1.0f - v : v;
}

void HoldFunctionKeyButtons() { memset(FunctionKeyBytes, 0x80, sizeof FunctionKeyBytes); }

void PollControls() {
  ReadControllers();
  if (!InputInitialised) return;
  for (int k = 0; k < 24; ++k) {
    // The first twelve entries are CTRL and the rest ALT. For k = 14 the control is 40 + 14 - 12 =
    // 42 and the key 112 + 2 = 114, which is ALT + F3.
    const ControlBinding& c = ControlBindings[k < 12 ? CONTROL_CTRL_F1 + k : CONTROL_ALT_F1 + k - 12];
    if (c.Button < 0) continue;
    const uint8_t now = (uint8_t)ButtonByte(c.Button);
    // Only a change from the last poll counts, so a button that stays down does not press its key
    // again each frame.
    if (now == FunctionKeyBytes[k]) continue;
    if (now) FunctionKeyPress(k < 12, 0, k >= 12, 112 + k % 12);
    FunctionKeyBytes[k] = now;
  }
  ControlValueSet& v = ControlValues;
  v.Steer = Centred(AXIS_STEER);
  v.LookHeading = Centred(AXIS_LOOK_HEADING);
  v.LookPitch = Centred(AXIS_LOOK_PITCH);
  v.LookRoll = Centred(AXIS_LOOK_ROLL);
  v.Clutch = Unit(AXIS_CLUTCH);
  v.Handbrake = Unit(AXIS_HANDBRAKE);
  if (ThrottleBrakeMode == PEDALS_SEPARATE) {
    v.Throttle = Unit(AXIS_THROTTLE);
    v.Brake = Unit(AXIS_BRAKE);
  } else if (ThrottleBrakeMode == PEDALS_COMBINED) {
    if (!AxisLive(AxisBindings[AXIS_COMBINED].Axis)) {
      v.Throttle = v.Brake = 0.0f;
      return;
    }
    // One axis drives both pedals, negative for throttle and positive for brake: -0.6 gives
    // throttle 0.6 and brake 0, so the two are never on together.
    const float x = Centred(AXIS_COMBINED);
    v.Throttle = x < 0.0f ? -x : 0.0f;
    v.Brake = x < 0.0f ? 0.0f : x;
  } else {
    // In the remaining mode the throttle and brake values are left untouched here.
    return;
  }
  // Blends a cubic with a straight line to soften the first part of the travel while 0 and 1 stay
  // fixed. With k = 0.5 a half-pressed pedal gives 0.5 x 0.125 + 0.5 x 0.5 = 0.3125.
  const float k = Config::CombinedNonLinear;
  if (k != 0.0f) {
    v.Throttle = k * v.Throttle * v.Throttle * v.Throttle + (1.0f - k) * v.Throttle;
    v.Brake = k * v.Brake * v.Brake * v.Brake + (1.0f - k) * v.Brake;
  }
}

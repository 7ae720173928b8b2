// The controls screen's elements, rebuilt every frame: the control type,
// the setting rows, the tabs, the buttons pages, the "Axes / FF" page, the
// reserved keys and the live feedback.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "graphics/backdrop_stack.h"
#include "input/force_feedback.h"
#include "race/game_session.h"
#include "screens/controls_screen.h"
#include "screens/fkey_messages.h"
#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/menu_rows.h"
#include "ui/ui_elements.h"

namespace {

const RowLayout kSettingRows = {-0.95f, -0.45f, -0.45f, -0.02f, 0.0f, 0.0f, 0.05f};
const float kRowHeight = 0.05f;

// The cast holds as long as Head is the first member of ControlsScreen, because the elements are
// given &s->Head as their owner.
ControlsScreen* Of(Screen* owner) { return (ControlsScreen*)owner; }

// Hands out the next text slot of this frame. A slot stays untouched until BuildControlsPage
// resets the pool, so an element can be given its pointer. When the pool is full the last slot is
// handed out again: late texts then overwrite each other instead of running past the array.
char* Pooled(ControlsScreen* s) {
  if (s->PoolUsed >= CONTROLS_TEXT_POOL) s->PoolUsed = CONTROLS_TEXT_POOL - 1;
  char* t = s->Pool[s->PoolUsed++];
  t[0] = 0;
  return t;
}

// The arguments go straight to snprintf, so their types must match the format. Longer results are
// cut to the slot size.
template <typename... A>
const char* Format(ControlsScreen* s, const char* format, A... args) {
  char* t = Pooled(s);
  snprintf(t, CONTROLS_TEXT_SIZE, format, args...);
  return t;
}

void Label(float x0, float y0, float x1, float y1, const char* text, const Colour4* colour) {
  AddElement(nullptr, x0, y0, x1, y1, 0, PtrWord(text), 0, 0, EK_LABEL, colour, nullptr);
}

// The value comes back as the callback's third argument; this is how one callback serves a whole
// column of buttons.
void Button(ControlsScreen* s, float x0, float y0, float x1, float y1, const char* text, int highlighted,
            intptr_t value, ElementCallback callback) {
  AddElement(&s->Head, x0, y0, x1, y1, value, PtrWord(text), 0, 0, EK_BUTTON,
             highlighted ? &TextSelected : &TextUnselected, callback);
}

// What the choices change.
void RestartControllers(Screen*, intptr_t, intptr_t) { ControllerRestartRequest = 1; }
void MarkChanged(Screen* owner, intptr_t, intptr_t) {
  StopReplayRecording();  // a replay is recorded with one set of controls
  Of(owner)->Changed = 1;
}
// Expects ThrottleBrakeMode to hold the new choice already. Once the pedals are on axes, the wheel
// buttons of accelerate and brake are cleared to -1, shown as "[none]"; switching back to buttons
// does not restore them.
void PedalModeChanged(Screen* owner, intptr_t, intptr_t) {
  if (ThrottleBrakeMode != PEDALS_BUTTONS) {
    ControlBindings[CONTROL_ACCELERATE].Button = -1;
    ControlBindings[CONTROL_BRAKE].Button = -1;
  }
  ControllerRestartRequest = 1;
}
// Page 5 is the shifter tab, which ControlsTabCount offers just for shift kind 2; leaving that
// kind while on the page would leave no tab selected.
void GearModeChanged(Screen* owner, intptr_t a, intptr_t b) {
  MarkChanged(owner, a, b);
  if (WheelShiftKind != 2 && Of(owner)->Page == 5) Of(owner)->Page = 0;
}

// The type is 0 for mouse and keyboard, 1 for a wheel. The page goes back to 0 because the two
// types have different numbers of tabs, and a pending axis choice is dropped with the page it
// belonged to.
void ChooseControlType(Screen* owner, intptr_t, intptr_t type) {
  ControlsScreen* s = Of(owner);
  Config::ControlType = (int)type;
  ControllerRestartRequest = 1;
  StopReplayRecording();
  s->Changed = 1;
  s->Page = 0;
  s->AxisWait = -1;
}

// The axis buttons that complete an axis choice are on one page, so changing page cancels the
// choice.
void ChoosePage(Screen* owner, intptr_t, intptr_t page) {
  Of(owner)->Page = (int)page;
  Of(owner)->AxisWait = -1;
}

// Records which keys are down as the wait begins, reduced to 0 or 1, so that a key already held
// can be told from a new press. Starting one kind of wait sets the other two to -1: at most one
// prompt is pending.
void StartKeyWait(Screen* owner, intptr_t, intptr_t control) {
  ControlsScreen* s = Of(owner);
  memcpy(s->KeySnapshot, KeyDown, sizeof s->KeySnapshot);
  for (uint8_t& k : s->KeySnapshot) k = k ? 1 : 0;
  s->KeyWait = (int)control;
  s->ButtonWait = s->AxisWait = -1;
  PlayInterfaceSound(2);
}

// The same scheme as StartKeyWait for the controller buttons, with each button's state kept as one
// byte.
void StartButtonWait(Screen* owner, intptr_t, intptr_t control) {
  ControlsScreen* s = Of(owner);
  for (int b = 0; b < BUTTON_BYTE_COUNT; ++b) s->ButtonSnapshot[b] = (uint8_t)ButtonByte(b);
  s->ButtonWait = (int)control;
  s->KeyWait = s->AxisWait = -1;
  PlayInterfaceSound(2);
}

// Needs no snapshot: the axis is chosen by clicking it in the list, which calls ChooseAxis, and
// not by moving it.
void StartAxisWait(Screen* owner, intptr_t, intptr_t function) {
  ControlsScreen* s = Of(owner);
  s->AxisWait = (int)function;
  s->KeyWait = s->ButtonWait = -1;
}

// The axis buttons can be clicked at any time, so a click without a waiting function must change
// nothing. The value is an axis record index or one of the two mouse constants.
void ChooseAxis(Screen* owner, intptr_t, intptr_t axis) {
  ControlsScreen* s = Of(owner);
  if (s->AxisWait < 0) return;
  AssignAxis(s->AxisWait, (int)axis);
  s->AxisWait = -1;
}

void CentreAxis(Screen*, intptr_t, intptr_t axis) { CentreAxisRange((int)axis); }
void ToggleInvert(Screen*, intptr_t, intptr_t function) {
  AxisBindings[function].Invert = (int16_t)!AxisBindings[function].Invert;
}
// The device number counts from 0, while the buttons show it from 1. The new device needs a
// controller restart.
void ChooseFFDevice(Screen*, intptr_t, intptr_t device) {
  FFSteerDevice = (int)device;
  ControllerRestartRequest = 1;
}
void LockChanged(Screen*, intptr_t, intptr_t) { SaveCalibration(); }
// Drops the lock together with the ranges, so the "Calibration Lock" row goes back to "[no]".
void Recalibrate(Screen*, intptr_t, intptr_t) {
  CalibrationLock = 0;
  ResetAxisCalibration();
}
void CloseControls(Screen* owner, intptr_t, intptr_t) { Screen::Close(owner); }

// Texts of the choices, as text slots.
const char *kCombined = "combined", *kSeparate = "separate", *kButtons = "buttons";
// The position in each of these lists is the value stored in the setting, so the order must not
// change: shift kind 2 has to stay "shifter", which the tab count relies on.
const char** const kPedalTexts[] = {&kCombined, &kSeparate, &kButtons};
const char *kAuto = "auto", *kSequential = "sequential", *kShifter = "shifter";
const char** const kGearTexts[] = {&kAuto, &kSequential, &kShifter};
const char *kAxis = "axis", *kButton = "button";
const char** const kKindTexts[] = {&kAxis, &kButton};
const char *kMouseSteer = "[mouse steer]", *kNoHelp = "[keyboard - no help]", *kStabilised = "[keyboard - stabilised]";
// Value 0 steers by mouse; 1 and 2 steer by keyboard, and 2 also brings up the limit multiplier in
// MouseRows.
const char** const kSteerTexts[] = {&kMouseSteer, &kNoHelp, &kStabilised};
const char *kNo = "[no]", *kYes = "[yes]";
const char** const kNoYes[] = {&kNo, &kYes};

// Each call moves y down before it uses it, so an optional row pushes down what follows. From
// -0.72 the clutch row lies at -0.72 + 5 * 0.05 = -0.47, and the centre reduction at -0.37, or at
// -0.32 when the button rate row is present.
void WheelRows(ControlsScreen* s, float y) {
  Screen* o = &s->Head;
  AddFloatSliderRow(o, "Wheel turn %.0f\xB0 :", y, &WheelTurn, 90, 900, 0, nullptr);
  AddFloatSliderRow(o, "Wheel turn compensation %.2f :", y += kRowHeight, &Config::TurnCompensation, 0, 1, 0, nullptr);
  AddFloatSliderRow(o, "Force strength %.0f :", y += kRowHeight, &Config::FFStrength, 0, 200, 0, nullptr);
  AddChoiceRow(o, "Throttle / brake axes :", y += kRowHeight, &ThrottleBrakeMode, 3, kPedalTexts, PedalModeChanged, 0, 0);
  AddChoiceRow(o, "Gear shift mode :", y += kRowHeight, &WheelShiftKind, 3, kGearTexts, GearModeChanged, 0, 0);
  AddChoiceRow(o, "Clutch :", y += kRowHeight, &ClutchKind, 2, kKindTexts, RestartControllers, 0, 0);
  AddChoiceRow(o, "Handbrake :", y += kRowHeight, &HandbrakeKind, 2, kKindTexts, RestartControllers, 0, 0);
  // The rate matters once at least one pedal is worked by a button, so the row is left out when
  // all are on axes.
  if (ClutchKind == KIND_BUTTON || HandbrakeKind == KIND_BUTTON || ThrottleBrakeMode == PEDALS_BUTTONS)
    AddFloatSliderRow(o, "Button control rate %.2f :", y += kRowHeight, &Config::ThrBrkRate, 2, 6, 0, nullptr);
  AddFloatSliderRow(o, "Thr / brk centre reduction %.2f :", y += kRowHeight, &Config::CombinedNonLinear, 0, 1, 0,
                    nullptr);
}

// The rows depend on how the car is steered, and the button rate closes the list in each case: at
// -0.57 for mouse steering, at -0.42 for plain keyboard steering and at -0.37 for stabilised
// steering.
void MouseRows(ControlsScreen* s, float y) {
  Screen* o = &s->Head;
  AddCycleRow(o, "Keyboard steer :", y, &Config::SteerKB, 3, kSteerTexts, MarkChanged, 0);
  AddCycleRow(o, "Auto gear shift :", y += kRowHeight, &OtherAutoShift, 2, kNoYes, MarkChanged, 0);
  if (Config::SteerKB) {
    AddFloatSliderRow(o, "Steer rate %.2f :", y += kRowHeight, &Config::KBSteerRate, 0, 1, 0, nullptr);
    AddFloatSliderRow(o, "Return rate %.2f :", y += kRowHeight, &Config::KBReturnRate, 0, 1, 0, nullptr);
    AddFloatSliderRow(o, "Fast steer multiplier %.2f :", y += kRowHeight, &Config::KBFastMul, 1, 3, 0, nullptr);
    AddFloatSliderRow(o, "Slow steer multiplier %.2f :", y += kRowHeight, &Config::KBSlowMul, 0, 1, 0, nullptr);
    if (Config::SteerKB == 2)
      AddFloatSliderRow(o, "Limit multiplier %.2f :", y += kRowHeight, &Config::KBLimitMul, 0.4f, 1.2f, 0, nullptr);
  } else {
    AddFloatSliderRow(o, "Steer centre reduction %.2f :", y += kRowHeight, &Config::MouseNonLinear, 0, 1, 0,
                      nullptr);
  }
  AddFloatSliderRow(o, "Button control rate %.2f :", y += kRowHeight, &Config::ThrBrkRate, 2, 6, 0, nullptr);
}

const char* ControllerLine(ControlsScreen* s) {
  static const char* const kTypes[] = {"Unknown controller", "First person controller", "Steering wheel",
                                       "Flight controller", "Gamepad", "Joystick"};
  if (ControllerCount == 0) return "No controllers detected";
  if (ControllerCount == 1) {
    // A type of 6 or more has no entry in the names and is shown as entry 0, the unknown
    // controller.
    const int type = Controllers[0].Type < 6 ? Controllers[0].Type : 0;
    char* t = Pooled(s);
    // The name is cut to 24 characters, which leaves room for the type behind it.
    snprintf(t, CONTROLS_TEXT_SIZE, "%.24s - %s", Controllers[0].Name, kTypes[type]);
    return t;
  }
  return Format(s, "%.0f controllers detected", (float)ControllerCount);
}

void ReservedColumn() {
  static const char* const kReserved[] = {
      "reserved keys",   "1 - watch replay", "2 - save replay", "< - less force", "> - more force",
      "TAB - next car",  "HOME - own car",   "T - talk",        "P - pause",      "H - history",
      "V - view",        "F - forces",       "N - names",       "I - ignition",   "SHIFT +",
      "H - change horn", "G - gear shift mode", "C - restore controllers", "W - restore sound",
      "N - sound on / off", "M - mirror mode", "F - hide text", "U - user view", "K - skip tune",
      "F1 - driver view", "F2 - slow down replay", "F3 - speed up replay", "F4 - window"};
  float y = -0.72f;
  for (const char* text : kReserved) {
    // Headings are found by position, comparing pointers: entry 0 and entry 14, "SHIFT +". Adding
    // or removing a key above "SHIFT +" means changing the 14.
    const int heading = text == kReserved[0] || text == kReserved[14];
    Label(0.55f, y, 0.98f, y + 0.04f, text, heading ? &TextSelected : &TextUnselected);
    y += 0.042f;
  }
}

// The controls a buttons page shows.
int PageControls(int page, int* first) {
  // The range runs from first up to, but not including, the returned end. Page 0 starts at control
  // 0 when the keyboard steers and at 4, "Accelerate", otherwise, as the four steering keys would
  // have no use; it then has 12 or 8 rows.
  switch (page) {
    case 0:
      *first = Config::ControlType == 0 && Config::SteerKB != 0 ? 0 : 4;
      return 12;
    case 1: *first = 12; return 20;
    case 2: *first = CONTROL_CTRL_F1; return CONTROL_ALT_F1;
    case 3: *first = CONTROL_ALT_F1; return CONTROL_COUNT;
    // The shifter page: controls 20 to 27, reverse and the seven gears.
    default: *first = 20; return 28;
  }
}

// Draws one line per control of the page, with the key, the name and, for a wheel, the button
// bound to it. The clickable cells start a wait for that control, and a cell stays highlighted
// while its wait lasts.
void ButtonsPage(ControlsScreen* s) {
  const int wheel = Config::ControlType == 1;
  const float top = -0.12f, h = 0.055f;
  Label(-0.95f, top - 0.05f, -0.4f, top, "Keyboard", &TextSelected);
  if (wheel) Label(-0.33f, top - 0.05f, -0.05f, top, "Wheel buttons", &TextSelected);
  int first = 0;
  const int end = PageControls(s->Page, &first);
  float y = top;
  for (int n = first; n < end; ++n, y += h) {
    char* name = Pooled(s);
    ControlName(n, name);
    // Controls below this count have a key that can be changed. The others are fixed function key
    // combinations with a message to edit: CTRL + F1 uses message 8 and ALT + F1 message 20.
    if (n < KEY_FUNCTION_COUNT) {
      char* key = Pooled(s);
      KeyName(ControlBindings[n].Key, key);
      // The name beside the key lights up while its control is held, so a binding can be tried out
      // on this page.
      Button(s, -0.95f, y, -0.72f, y + h - 0.005f, key, s->KeyWait == n, n, StartKeyWait);
      Label(-0.7f, y, -0.35f, y + h, name, IsControlDown(n, 1) ? &TextSelected : &TextUnselected);
    } else {
      // The function key's message, edited in place.
      const int message = n < CONTROL_ALT_F1 ? 8 + n - CONTROL_CTRL_F1 : 20 + n - CONTROL_ALT_F1;
      Label(-0.95f, y, -0.72f, y + h, name, IsControlDown(n, 1) ? &TextSelected : &TextUnselected);
      AddElement(&s->Head, -0.7f, y, -0.35f, y + h - 0.005f, PtrWord(FKeyMessages[message]),
                 PtrWord(FKeyMessages[message]), 64, PtrWord(name), EK_TEXT_FIELD, &TextString, nullptr);
    }
    if (wheel) {
      const int b = ControlBindings[n].Button;
      // A negative button means that none is bound.
      Button(s, -0.33f, y, -0.05f, y + h - 0.005f, b < 0 ? "[none]" : Format(s, "button %d", b),
             s->ButtonWait == n, n, StartButtonWait);
    }
  }
  if (!wheel || s->Page > 3) return;
  // The buttons held now and what they do.
  int shown = 0;
  // At most eight held buttons are listed, one below the other without gaps: the third one lies at
  // -0.12 + 2 * 0.055 = -0.01.
  for (int b = 0; b < ButtonByteCount && shown < 8; ++b) {
    if (!ButtonByte(b)) continue;
    const char* what = "";
    // The first control bound to the button gives the name, even if later ones share it. An
    // unbound button is listed with an empty text, so its number can still be read.
    for (int n = 0; n < CONTROL_COUNT; ++n)
      if (ControlBindings[n].Button == b) {
        char* t = Pooled(s);
        ControlName(n, t);
        what = t;
        break;
      }
    const float yy = top + h * (float)shown++;
    Label(0.0f, yy, 0.1f, yy + h, Format(s, "%d", b), &TextSelected);
    Label(0.1f, yy, 0.5f, yy + h, what, &TextUnselected);
  }
}

const char* AxisText(ControlsScreen* s, int axis) {
  // The mouse axes are tested before the sign, so they keep their names even if their constants
  // are negative; any other negative number means no axis.
  if (axis == AXIS_MOUSE_X) return "Mouse X";
  if (axis == AXIS_MOUSE_Y) return "Mouse Y";
  if (axis < 0) return "none";
  return Format(s, "axis %d", axis);
}

// Hides the functions that the pedal mode leaves without a use, and the two shifter axes in every
// mode. Of the 11 functions, 6 remain with pedals on buttons, 7 with a combined axis and 8 with
// separate axes.
int FunctionShown(int f) {
  if (f == AXIS_SHIFTER_X || f == AXIS_SHIFTER_Y) return 0;
  if (ThrottleBrakeMode == PEDALS_BUTTONS) return f != AXIS_COMBINED && f != AXIS_THROTTLE && f != AXIS_BRAKE;
  if (ThrottleBrakeMode == PEDALS_COMBINED) return f != AXIS_THROTTLE && f != AXIS_BRAKE;
  return f != AXIS_COMBINED;
}

// Assigning takes two clicks: a function on the right sets AxisWait, then an axis on the left goes
// to ChooseAxis, which ends the wait. The columns are laid out separately, each with its own run
// of y; force feedback and calibration follow under the functions.
void AxesPage(ControlsScreen* s) {
  static const char* const kSlots[] = {"X axis", "Y axis", "Z axis", "RX axis", "RY axis", "RZ axis", "Slider 0",
                                       "Slider 1"};
  static const char* const kFunctions[AXIS_FUNCTION_COUNT] = {
      "Steer", "Thr / Brk Combined", "Throttle", "Brake", "Look Heading", "Look Pitch", "Look Roll", "Clutch",
      "Handbrake", "Shifter Left-Right", "Shifter Front-Back"};
  const float h = 0.05f;
  const char* prompt = "Select function to assign axis";
  if (s->AxisWait >= 0) {
    // AxisWait is used as an index here and must stay below AXIS_FUNCTION_COUNT; StartAxisWait
    // gets it from the function loop below. The key and button prompts use the same buffer, which
    // works because the waits exclude each other.
    snprintf(s->Prompt, sizeof s->Prompt, "Select axis for : %s (ESC - cancel / DEL - none)", kFunctions[s->AxisWait]);
    prompt = s->Prompt;
  }
  Label(-0.95f, -0.17f, 0.5f, -0.12f, prompt, s->AxisWait >= 0 ? &TextSelected : &TextUnselected);
  float y = -0.1f;
  Label(-0.95f, y, -0.45f, y + h, "Available Axes", &TextSelected);
  y += h;
  Button(s, -0.95f, y, -0.55f, y + h - 0.005f, "Mouse X", 0, AXIS_MOUSE_X, ChooseAxis);
  y += h;
  Button(s, -0.95f, y, -0.55f, y + h - 0.005f, "Mouse Y", 0, AXIS_MOUSE_Y, ChooseAxis);
  // The limit of 14 keeps the column on the screen: axis 0 lies at 0.05 and axis 13 at 0.70.
  for (int a = 0; a < AxisRecordCount && a < 14; ++a) {
    y += h;
    const AxisRecord& r = AxisRecords[a];
    // The mask keeps the index within the eight slot names, whatever the record holds.
    Button(s, -0.95f, y, -0.55f, y + h - 0.005f, Format(s, "%d  %s", a, kSlots[r.Slot & 7]), 0, a, ChooseAxis);
    Button(s, -0.53f, y, -0.43f, y + h - 0.005f, "centre", 0, a, CentreAxis);
    // The bar is two rectangles that meet at the split, the filled part on the left, between x 0.8
    // and 1.0. They carry their colour in the value slot.
    const float split = AxisBarSplit(r.Value);
    AddElement(nullptr, 0.8f, y + 0.01f, split, y + h - 0.01f, (intptr_t)kAxisBarFilled, 0, 0, 0, EK_COLOUR_RECT,
               nullptr, nullptr);
    AddElement(nullptr, split, y + 0.01f, 1.0f, y + h - 0.01f, (intptr_t)kAxisBarRest, 0, 0, 0, EK_COLOUR_RECT,
               nullptr, nullptr);
  }
  y = -0.1f;
  for (int f = 0; f < AXIS_FUNCTION_COUNT; ++f) {
    // A hidden function takes no line, so the ones below it move up and the settings under the
    // list follow.
    if (!FunctionShown(f)) continue;
    Button(s, -0.35f, y, -0.02f, y + h - 0.005f, kFunctions[f], s->AxisWait == f, f, StartAxisWait);
    Label(0.0f, y, 0.3f, y + h, AxisText(s, AxisBindings[f].Axis), &TextUnselected);
    Button(s, 0.32f, y, 0.52f, y + h - 0.005f, AxisBindings[f].Invert ? "invert 1" : "invert 0", 0, f, ToggleInvert);
    y += h;
  }
  y += h * 0.5f;
  CurrentRowLayout = &kSettingRows;
  static const RowLayout kFFRows = {-0.35f, 0.05f, 0.05f, 0.5f, 0.0f, 0.0f, 0.05f};
  // These rows begin at -0.35, under the functions and clear of the axis list. BuildControlsPage
  // puts back the layout it found, so nothing is restored here.
  CurrentRowLayout = &kFFRows;
  AddCycleRow(&s->Head, "Force Feedback", y, &FFSwitch, 2, kNoYes, RestartControllers, 0);
  // A choice of device makes sense with feedback on and at least two devices; otherwise the rows
  // below move up.
  if (FFSwitch && FFDevicesFound > 1) {
    y += h;
    Label(-0.35f, y, 0.05f, y + h, "FF Device", &TextUnselected);
    const int n = FFDevicesFound < 7 ? FFDevicesFound : 7;
    for (int d = 0; d < n; ++d) {
      // Up to seven devices share a width of 0.45: with three, each gets 0.15, and the second
      // button starts at 0.05 + 0.15 = 0.20.
      const float x0 = 0.05f + 0.45f * (float)d / (float)n;
      Button(s, x0, y, x0 + 0.45f / (float)n - 0.005f, y + h - 0.005f, Format(s, "%d", d + 1), FFSteerDevice == d, d,
             ChooseFFDevice);
    }
  }
  AddCycleRow(&s->Head, "Calibration Lock", y += h, &CalibrationLock, 2, kNoYes, LockChanged, 0);
  y += h;
  Button(s, -0.35f, y, 0.05f, y + h - 0.005f, "Recalibrate Axes", 0, 0, Recalibrate);
  AddCycleRow(&s->Head, "Remove deadzones :", y += h, &RemoveDeadzones, 2, kNoYes, RestartControllers, 0);
}

// Starts from the axis values and replaces those of pedals set to buttons by the state of the
// button. A state of 1 draws a full bar with the white outline.
void PedalFeedback(ControlsScreen* s) {
  float throttle = ControlValues.Throttle, brake = ControlValues.Brake;
  float clutch = ControlValues.Clutch, handbrake = ControlValues.Handbrake;
  if (ThrottleBrakeMode == PEDALS_BUTTONS) {
    throttle = (float)IsControlDown(CONTROL_ACCELERATE, 0);
    brake = (float)IsControlDown(CONTROL_BRAKE, 0);
  }
  if (ClutchKind == KIND_BUTTON) clutch = (float)IsControlDown(CONTROL_CLUTCH, 0);
  if (HandbrakeKind == KIND_BUTTON) handbrake = (float)IsControlDown(CONTROL_HANDBRAKE, 0);
  // The four bars extend 0.12 to the left of the given edge, so normally from 0.88 to 1.0; on the
  // first start the group stands further left.
  DrawPedalBars(handbrake, clutch, brake, throttle, s->FirstStart ? 0.75f : 1.0f, 0.8f);
}

}  // namespace

// Runs once per frame and lays out the whole screen from the current settings. The pool has to be
// emptied before the first text is made, and the page corrected before the tabs and the page
// itself use it.
void BuildControlsPage(ControlsScreen* s) {
  s->PoolUsed = 0;
  const int wheel = Config::ControlType == 1;
  // Mouse and keyboard have two tabs, so a page from the wheel's set, such as 4, goes back to 0.
  // The shifter page likewise needs shift kind 2.
  if (!wheel && s->Page > 1) s->Page = 0;
  if (s->Page == 5 && WheelShiftKind != 2) s->Page = 0;
  AddTitleBar("Controls", 0, 0.3f, 0);
  // The prompt, or the steering indicator.
  if (s->KeyWait >= 0 || s->ButtonWait >= 0) {
    // The name can be local because it is copied into Prompt, and it is Prompt, part of the
    // screen, that the label is given.
    char name[32];
    ControlName(s->KeyWait >= 0 ? s->KeyWait : s->ButtonWait, name);
    snprintf(s->Prompt, sizeof s->Prompt, "Press %s for : %s (ESC - cancel / DEL - none)",
             s->KeyWait >= 0 ? "key" : "button", name);
    Label(-0.95f, 0.72f, 0.5f, 0.78f, s->Prompt, &TextSelected);
  } else if (TopBackdropMode() == 0) {
    DrawSteeringArc(s->IndicatorAngle, s->IndicatorReference, s->IndicatorScale);
  }
  // The button values 0 and 1 are stored directly as the control type.
  Button(s, 0.35f, -0.98f, 0.6f, -0.9f, "mouse / kb", !wheel, 0, ChooseControlType);
  Button(s, 0.62f, -0.98f, 0.87f, -0.9f, "wheel / js", wheel, 1, ChooseControlType);
  Label(-0.95f, -0.8f, 0.5f, -0.75f, ControllerLine(s), &TextUnselected);
  // The row layout is shared by all screens' rows, so the one found here is kept and put back at
  // the end.
  const RowLayout* kept = CurrentRowLayout;
  CurrentRowLayout = &kSettingRows;
  if (wheel)
    WheelRows(s, -0.72f);
  else
    MouseRows(s, -0.72f);
  // Indexed by page number. The shorter sets are the front of this list, two or five tabs, which
  // is why the shifter comes last.
  static const char* const kTabs[] = {"Buttons 1", "Buttons 2", "CTRL +", "ALT +", "Axes / FF", "Shifter"};
  for (int i = 0, n = ControlsTabCount(); i < n; ++i) {
    int page;
    float x0, x1;
    ControlsTab(i, &page, &x0, &x1);
    Button(s, x0, -0.24f, x1, -0.18f, kTabs[i], s->Page == page, page, ChoosePage);
  }
  if (s->Page == CONTROLS_PAGE_AXES)
    AxesPage(s);
  else
    ButtonsPage(s);
  // The axes page draws its axis bars in this right-hand area, so the key list is left out there.
  if (s->Page != CONTROLS_PAGE_AXES) ReservedColumn();
  if (wheel && TopBackdropMode() == 0) PedalFeedback(s);
  CurrentRowLayout = kept;
  // On the first start the screen gets no back button.
  if (!s->FirstStart) AddBackButton(&s->Head, 0, CloseControls, nullptr);
}

// Key names, assignable and reserved keys, control names and the tab row of the controls screen.
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "screens/controls_screen.h"
#include "ui/language.h"

// The buffer needs 32 bytes. The table is searched first, so that codes such as 1 to 5 give words;
// other codes from 1 to 255 are written as their own character (65 gives "A"), and the rest give
// "?".
void KeyName(int code, char* out) {
  static const struct {
    int Code;
    const char* Name;
  } kNames[] = {{-1, "[none]"},      {0, "[Zero]"},       {1, "Mouse Left"},     {2, "Mouse Right"},
                {3, "Mouse Middle"}, {4, "Wheel Up"},     {5, "Wheel Down"},     {32, "Space"},
                {256, "Up Arrow"},   {257, "Down Arrow"}, {258, "Right Arrow"},  {259, "Left Arrow"},
                {260, "Page Up"},    {261, "Page Down"}};
  for (const auto& n : kNames)
    if (n.Code == code) {
      snprintf(out, 32, "%s", n.Name);
      return;
    }
  out[0] = code > 0 && code < 256 ? (char)code : '?';
  out[1] = 0;
}

// Letters count by their capital codes, so 'a' (97) is refused. Reserved keys such as 'T' pass
// here as well, so a caller has to ask ReservedKeyText too.
int IsAssignableKey(int code) {
  return (code >= 0 && code <= 5) || code == 32 || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 256 && code <= 261);
}

const char* ReservedKeyText(int code) {
  static const struct {
    int Code;
    const char* Text;
  } kReserved[] = {{'1', "1 - watch replay"}, {'2', "2 - save replay"}, {188, "< - less force"},
                   {190, "> - more force"},   {9, "TAB - next car"},    {36, "HOME - own car"},
                   {'T', "T - talk"},         {'P', "P - pause"},       {'H', "H - history"},
                   {'V', "V - view"},         {'F', "F - forces"},      {'N', "N - names"},
                   {'I', "I - ignition"}};
  for (const auto& r : kReserved)
    if (r.Code == code) return r.Text;
  return nullptr;
}

// The array index is the control number, so the names must keep the order of the bindings. The
// literal offsets 27 and 39 give F1 when CONTROL_CTRL_F1 is 28 and CONTROL_ALT_F1 is 40, and have
// to move with them.
void ControlName(int n, char* out) {
  static const char* const kNames[28] = {
      "Steer Left", "Steer Right",   "Steer Fast",       "Steer Slow", "Accelerate", "Brake",     "Shift Up",
      "Shift Down", "Clutch",        "Handbrake",        "Left View",  "Right View", "Rear View", "Horn",
      "Flash",      "Reset Car",     "Speed Limiter",    "Traction Control", "Zoom In", "Zoom Out", "Reverse",
      "First",      "Second",        "Third",            "Fourth",     "Fifth",      "Sixth",     "Seventh"};
  if (n >= 0 && n < 28)
    snprintf(out, 32, "%s", TranslateText(kNames[n]));
  else if (n >= CONTROL_CTRL_F1 && n < CONTROL_ALT_F1)
    snprintf(out, 32, "CTRL + F%d", n - 27);
  else if (n >= CONTROL_ALT_F1 && n < CONTROL_COUNT)
    snprintf(out, 32, "ALT + F%d", n - 39);
  else
    out[0] = 0;
}

int ControlsTabCount() {
  if (Config::ControlType == 0) return 2;
  return WheelShiftKind == 2 ? 6 : 5;
}

// The tabs share a width of 0.87 and leave a gap of 0.005 each: with five tabs, tab 1 runs from
// -0.95 + 0.174 = -0.776 to -0.607.
void ControlsTab(int i, int* page, float* x0, float* x1) {
  const float width = 0.87f / (float)ControlsTabCount();
  *page = i;
  *x0 = -0.95f + width * (float)i;
  *x1 = *x0 + width - 0.005f;
}

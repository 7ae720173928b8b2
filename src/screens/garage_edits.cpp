// What the garage does with the setup editor's changes: only a setup file or
// a colour file of the user's may change; an edit on a built-in setup or
// scheme is put back with advice. Allowed edits reach the preview car at once.
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "screens/garage_screen.h"
#include "screens/setup_editor.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/text_table.h"

namespace {

// The editor hands its callbacks a plain Screen, which must be the garage screen for this cast to
// hold.
GarageScreen* Garage(Screen* owner) { return (GarageScreen*)owner; }

// 1 when the setup may change; else the edited setup is put back and the advice shown.
int SetupEditable(GarageScreen* g) {
  // An index of -1 stands for a file of the user's; other values are built-in setups.
  if (Config::SetupIndex == -1) return 1;
  ShowMessage(&g->Head, Text(g->SetupFiles.Count ? T_3a_selplset : T_3a_newbtset));
  // The values come from the setup the preview car holds. Without a car or a setup, the edit stays
  // in EditedSetup, though 0 is still returned.
  if (g->PreviewCar && g->PreviewCar->Setup) g->EditedSetup = *g->PreviewCar->Setup;
  return 0;
}

// The same rule as SetupEditable, with the colour files and the car's colours.
int ColoursEditable(GarageScreen* g) {
  if (Config::ColoursIndex == -1) return 1;
  ShowMessage(&g->Head, Text(g->ColourFiles.Count ? T_3a_selplcol : T_3a_newbtcol));
  if (g->PreviewCar && g->PreviewCar->Colours) g->EditedColours = *g->PreviewCar->Colours;
  return 0;
}

// Call it after EditedSetup has its new value. The flags are set even without a preview car.
void Apply(GarageScreen* g) {
  g->SetupChanged = 1;
  g->SetupRefresh = 1;
  if (g->PreviewCar) g->PreviewCar->ApplySetup(0);
}

void SetupEdited(Screen* owner, intptr_t, intptr_t) {
  GarageScreen* g = Garage(owner);
  if (SetupEditable(g)) Apply(g);
}

// The caller picks the skin's or the wheels' countdown. One already running is left alone, so a
// stream of edits does not keep putting it off: at 3 it stays 3.
void ColourEdited(GarageScreen* g, int* countdown) {
  if (!ColoursEditable(g)) return;
  g->ColoursChanged = 1;
  g->ColoursRebuilt = 1;
  if (!*countdown) *countdown = 8;
}
void BodyColourEdited(Screen* owner, intptr_t, intptr_t) { ColourEdited(Garage(owner), &Garage(owner)->SkinCountdown); }
void WheelColourEdited(Screen* owner, intptr_t, intptr_t) {
  ColourEdited(Garage(owner), &Garage(owner)->WheelCountdown);
}

// One step down (even value) or up (odd) within lo..hi, wrapping.
int Wrapped(int v, intptr_t value, int lo, int hi) {
  // Works in int so that -1 can be seen before the caller narrows to a byte. In 0..4, stepping up
  // from 4 gives 0 and down from 0 gives 4.
  v += (value & 1) ? 1 : -1;
  if (v < lo) return hi;
  if (v > hi) return lo;
  return v;
}

// The low bit of value is the direction and the rest the target: 0 and 1 the first axle, 2 and 3
// the second, 4 and up the brand. A 3 steps the second axle's tyre type up.
void TyreStep(Screen* owner, intptr_t, intptr_t value) {
  GarageScreen* g = Garage(owner);
  if (!SetupEditable(g) || !g->PreviewCar) return;
  CarSetup& s = g->EditedSetup;
  if (value >= 4) {
    s.TyreBrand = (uint8_t)Wrapped(s.TyreBrand, value, 0, 4);
  } else {
    // This range stands unless the car's call changes it.
    int lo = 0, hi = 7;
    g->PreviewCar->GetTyreTypeRange(&lo, &hi);
    uint8_t& type = s.Axles[value >= 2 ? 1 : 0].TyreType;
    type = (uint8_t)Wrapped(type, value, lo, hi);
  }
  Apply(g);
}

// Uses the same value coding as TyreStep, with 4 and up for the centre differential. It needs no
// preview car, as the ranges are fixed.
void DifferentialStep(Screen* owner, intptr_t, intptr_t value) {
  GarageScreen* g = Garage(owner);
  if (!SetupEditable(g)) return;
  CarSetup& s = g->EditedSetup;
  if (value >= 4) s.CentreDiff = (uint8_t)Wrapped(s.CentreDiff, value, 0, 1);
  else s.Axles[value >= 2 ? 1 : 0].Differential = (uint8_t)Wrapped(s.Axles[value >= 2 ? 1 : 0].Differential, value, 0, 3);
  Apply(g);
}

void ConfigurationStep(Screen* owner, intptr_t, intptr_t value) {
  GarageScreen* g = Garage(owner);
  if (!SetupEditable(g) || !g->PreviewCar) return;
  // At least 1, so a car without options has the range 0..0 and the option stays at 0.
  const int count = g->PreviewCar->OptionCount > 0 ? g->PreviewCar->OptionCount : 1;
  g->EditedSetup.Option = (uint8_t)Wrapped(g->EditedSetup.Option, value, 0, count - 1);
  g->SetupChanged = g->SetupRefresh = 1;
  // Comes between the flags and ApplySetup, so the steps of Apply are written out here.
  GarageScreen::RefreshCarLooks(g);
  g->PreviewCar->ApplySetup(0);
}

void PassengerChange(Screen* owner, intptr_t, intptr_t value) {
  GarageScreen* g = Garage(owner);
  if (!SetupEditable(g)) return;
  // Bits 2 and 3 of value are the seat, bits 0 and 1 the occupant, and Passengers holds two bits
  // per seat. Value 9 is seat 2 with occupant 1: 0x25 loses its bits 0x30, giving 0x05, and gains
  // 0x10, giving 0x15.
  const int seat = (int)(value >> 2) & 3, occupant = (int)value & 3;
  uint8_t& p = g->EditedSetup.Passengers;
  p = (uint8_t)((p & ~(3 << (2 * seat))) | (occupant << (2 * seat)));
  if (g->PreviewCar) g->PreviewCar->FreeDriverAnimations();
  Apply(g);
}

void SetupFlag(Screen* owner, intptr_t, intptr_t value) {
  GarageScreen* g = Garage(owner);
  if (!SetupEditable(g)) return;
  CarSetup& s = g->EditedSetup;
  // Values 0 and 1 clear and set the symmetric bit, 2 and 3 the traction bit.
  const uint8_t bit = value < 2 ? CarSetup::SymmetricBit : CarSetup::TractionOnBit;
  const uint8_t before = s.Flags;
  if (value & 1) s.Flags |= bit;
  else s.Flags &= (uint8_t)~bit;
  // Choosing the state already set does not mark the setup as changed.
  if (s.Flags == before) return;
  // Copies the axle settings only when symmetry is switched on; switching it off leaves both axles
  // as they are.
  if (bit == CarSetup::SymmetricBit && (value & 1)) CarSetup::CopyAxleSettings(&s);
  Apply(g);
}

void SkinChosen(Screen* owner, const char* text, intptr_t) {
  GarageScreen* g = Garage(owner);
  // An empty answer keeps the current skin.
  if (!text || !text[0]) return;
  // The list shows "<code>_<skin>": the scheme keeps the part after the code.
  const char* skin = strlen(text) > 4 && text[3] == '_' ? text + 4 : text;
  // Clearing the whole field and copying one byte less than its size keeps the name terminated,
  // with nothing left of a longer old one.
  memset(g->EditedColours.Name, 0, sizeof g->EditedColours.Name);
  memcpy(g->EditedColours.Name, skin, strnlen(skin, sizeof g->EditedColours.Name - 1));
  g->ColoursChanged = g->ColoursRebuilt = 1;
  // Set to 1 outright, replacing a countdown that a colour edit may have started at 8.
  g->SkinCountdown = 1;
}

// The file choice over "data\skins\<code>_*.jpg" (the file chooser of the
// replays comes later and takes its place).
void OpenSkinChooser(GarageScreen* g) {
  // The doubled percent sign leaves a "%s" in the result, for the chosen name. Both buffers are
  // static, so the pointers given to AskText outlast this call.
  static char format[32];
  snprintf(format, sizeof format, "data\\skins\\%%s.jpg");
  static char prefix[8];
  // Takes at most three characters of the code. PreviewCar must not be null, which SkinChoice
  // checks first.
  snprintf(prefix, sizeof prefix, "%.3s_", g->PreviewCar->CarCode);
  AskText(&g->Head, SkinChosen, Text(T_3a_sel_skin), 20, 0, prefix, 4, TEXT_CHOOSE_FILE, format);
}

void SkinChoice(Screen* owner, intptr_t, intptr_t) {
  GarageScreen* g = Garage(owner);
  if (!ColoursEditable(g)) return;
  if (!Config::SelectedCar[0] || !g->PreviewCar) {
    ShowMessage(owner, Text(T_3a_carninvl));
    return;
  }
  OpenSkinChooser(g);
}

// Has no check for a user's file, unlike the other edits: a strategy change is accepted on a
// built-in setup too.
void StrategyEdited(Screen* owner, intptr_t, intptr_t) { Garage(owner)->StrategyChanged = 1; }

}  // namespace

// Filled by position, so the order must match the struct's fields. The functions share one
// signature, and two swapped entries would still compile.
const SetupEditorCallbacks GarageEditorCallbacks = {
    SetupEdited, BodyColourEdited, WheelColourEdited, TyreStep,   DifferentialStep,
    ConfigurationStep, PassengerChange, SetupFlag, SkinChoice, StrategyEdited,
};

/*
 * Draws a tabbed editor whose controls point straight at the fields of the setup, the colours and
 * the strategy. DrawSetupEditor restarts the shared pool of text lines, settles which page is
 * visible and hands an Editor to that page's function. Controls change the values in place and the
 * callbacks tell the owner. The row helpers also clamp what they show, so drawing alone can alter
 * a setup. FindColourSlots has to run for a car before its colour page has pickers.
 */
#include "screens/setup_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "physics/vehicle_types.h"
#include "screens/player_profile.h"
#include "ui/interface_colours.h"
#include "ui/language.h"
#include "ui/menu_rows.h"
#include "ui/text_table.h"

// Shared by the tabs and DrawSetupEditor, which puts it back to the info page when the car does
// not offer the chosen one.
int SetupEditorPage = 0;
// Entries 0..3 belong to the body and 4..7 to the wheels; 255 marks an empty one.
uint8_t ColourSlots[8] = {255, 255, 255, 255, 255, 255, 255, 255};
// In m/s. It feeds the force table of the downforce page and is no part of the setup.
float DownforceTestSpeed = 40.0f;

namespace {

constexpr float LeftX0 = -0.65f, LeftX1 = 0.1f, RightX0 = 0.2f, RightX1 = 0.95f;
constexpr float Top = 0.51f, RowH = 0.06f;
constexpr float KgPerLongTonInverse = 0.0009842067f;

// The lines formatted this frame (the elements point at them until drawn).
char Lines[160][64];
int LineCount;

// The first 159 calls of a frame get lines of their own; later ones share the last line, so a
// crowded page repeats text but does not write past the pool. A line holds 64 bytes, the limit the
// callers pass to snprintf.
char* Line() { return Lines[LineCount < 159 ? LineCount++ : 159]; }

// What each page function needs, borrowed for one draw.
struct Editor {
  Screen* Owner;
  const SetupEditorCallbacks* Cb;
  CarSetup* Setup;
  ColourScheme* Colours;
  ::Car* Car;
};

const Colour4* Chosen(int yes) { return yes ? &TextSelected : &TextUnselected; }

// Changes the display alone; the setup's pressures stay in kPa.
void SetPressureUnit(Screen*, intptr_t, intptr_t value) {
  PlayerProfile::Current.Options[OPT_PRESSURE_DISPLAY] = (int)value;
}

void Label(float x0, float x1, float y, const char* text, const Colour4* colour = nullptr) {
  AddElementLatin(nullptr, x0, y, x1, y + RowH, 0, PtrWord(text), 0, 0, EK_LABEL, colour, nullptr);
}
void Header(float x0, float x1, float y, const char* text) { Label(x0, x1, y, text, &TitleGrey); }

void Button(const Editor& ed, float x0, float x1, float y, const char* text, intptr_t value, ElementCallback cb,
            const Colour4* colour = nullptr) {
  // The inset of 0.005 above and below leaves a gap between buttons in neighbouring rows.
  AddElementLatin(ed.Owner, x0, y + 0.005f, x1, y + RowH - 0.005f, value, PtrWord(text), 0, 0, EK_BUTTON_PARAM, colour, cb);
}

// Two arrows around a name: "<" (value) and ">" (value + 1).
void Stepper(const Editor& ed, float x0, float x1, float y, const char* name, intptr_t down, ElementCallback cb) {
  // One number tells the callback both the item and the direction: a stepper given 2 sends 2 for
  // "<" and 3 for ">". Steppers that share a callback therefore need even starting values, each
  // used once.
  Button(ed, x0, x0 + 0.04f, y, "<", down, cb);
  Label(x0 + 0.05f, x1 - 0.05f, y, name);
  Button(ed, x1 - 0.04f, x1, y, ">", down + 1, cb);
}

// The right part of a setting row: 0.3 wide, 0.15 a value when two are edited.
struct RowParts {
  float LabelEnd, Part0, PartWidth;
};
// With x1 = 0.1 and two values the label ends at -0.225 and the controls start at -0.2 and -0.05,
// each 0.15 wide.
RowParts Parts(float x1, int values) { return RowParts{x1 - 0.3f - 0.025f, x1 - 0.3f, values == 2 ? 0.15f : 0.3f}; }

// kind 12 plain, 13 shown x 0.001, 14 radians shown in degrees.
void FloatRow(const Editor& ed, float x0, float x1, float y, const char* text, float* value, float quantum, float min,
              float max, int kind, ElementCallback cb) {
  // The clamped value is written back to the setup without calling the callback.
  if (*value < min) *value = min;
  if (*value > max) *value = max;
  const RowParts p = Parts(x1, 1);
  Label(x0, p.LabelEnd, y, text);
  const float y0 = y + 0.005f, y1 = y + RowH - 0.005f, a = p.Part0, b = p.Part0 + p.PartWidth;
  AddElement(ed.Owner, a, y0, a + 0.03f, y1, PtrWord(value), 0, FloatWord(quantum), FloatWord(min), EK_FLOAT_DOWN, nullptr, cb);
  // Indexed by kind - 12, so the kind must be 12, 13 or 14.
  static const char* const Formats[3] = {"%.1f", "%.1f", "%.1f"};
  const int slider = kind == 13 ? EK_FLOAT_SLIDER_K : kind == 14 ? EK_ANGLE_SLIDER : EK_FLOAT_SLIDER;
  // The slider gets both limits, while the down button has the minimum and the up button the
  // maximum.
  AddElement(ed.Owner, a + 0.03f, y0, b - 0.03f, y1, PtrWord(value), FloatWord(min), FloatWord(max),
             PtrWord(Formats[kind - 12]), slider, nullptr, cb);
  AddElement(ed.Owner, b - 0.03f, y0, b, y1, PtrWord(value), 0, FloatWord(quantum), FloatWord(max), EK_FLOAT_UP, nullptr, cb);
}

// One or two bytes, shown shownMin..shownMax over rawMin..rawMax.
void ByteRow(const Editor& ed, float x0, float x1, float y, const char* text, uint8_t* v0, uint8_t* v1, int rawMin,
             int rawMax, ElementCallback cb) {
  // A null second pointer means one value, whose control then takes the full width.
  const int values = v1 ? 2 : 1;
  const RowParts p = Parts(x1, values);
  Label(x0, p.LabelEnd, y, text);
  uint8_t* v[2] = {v0, v1};
  for (int i = 0; i < values; ++i) {
    // The limits must fit a byte, as they are cast to one when a value is pulled into range.
    if (*v[i] < rawMin) *v[i] = (uint8_t)rawMin;
    if (*v[i] > rawMax) *v[i] = (uint8_t)rawMax;
    const float a = p.Part0 + p.PartWidth * (float)i, b = a + p.PartWidth, y0 = y + 0.005f, y1 = y + RowH - 0.005f;
    AddElement(ed.Owner, a, y0, a + 0.03f, y1, PtrWord(v[i]), 0, 0, rawMin, EK_BYTE_DOWN, nullptr, cb);
    AddByteSliderElement(ed.Owner, a + 0.03f, y0, b - 0.03f, y1, PtrWord(v[i]), (float)rawMin, (float)rawMax, "%.0f",
                         rawMin, rawMax, nullptr, cb);
    AddElement(ed.Owner, b - 0.03f, y0, b, y1, PtrWord(v[i]), 0, 0, rawMax, EK_BYTE_UP, nullptr, cb);
  }
}

// One or two 16-bit values: raw within min..max, or mapped ratios 0.5..7.5.
void WordRow(const Editor& ed, float x0, float x1, float y, const char* text, uint16_t* v0, uint16_t* v1, int mapped,
             int rawMin, int rawMax, ElementCallback cb) {
  const int values = v1 ? 2 : 1;
  const RowParts p = Parts(x1, values);
  Label(x0, p.LabelEnd, y, text);
  uint16_t* v[2] = {v0, v1};
  // Mapped values ignore rawMin and rawMax, which is why the gear rows pass 0, 0. The top is
  // 65534, so a stored 65535 is lowered by one.
  const int lo = mapped ? 0 : rawMin, hi = mapped ? 65534 : rawMax;
  for (int i = 0; i < values; ++i) {
    if (*v[i] < lo) *v[i] = (uint16_t)lo;
    if (*v[i] > hi) *v[i] = (uint16_t)hi;
    const float a = p.Part0 + p.PartWidth * (float)i, b = a + p.PartWidth, y0 = y + 0.005f, y1 = y + RowH - 0.005f;
    AddElement(ed.Owner, a, y0, a + 0.03f, y1, PtrWord(v[i]), 0, mapped, lo, EK_SHORT_DOWN, nullptr, cb);
    AddSliderElement(ed.Owner, a + 0.03f, y0, b - 0.03f, y1, PtrWord(v[i]), mapped ? 0.5f : (float)rawMin,
                     mapped ? 7.5f : (float)rawMax, mapped ? "%.3f" : "%.0f", mapped, nullptr, cb);
    AddElement(ed.Owner, b - 0.03f, y0, b, y1, PtrWord(v[i]), 0, mapped, hi, EK_SHORT_UP, nullptr, cb);
  }
}

int Symmetric(const CarSetup* s) { return (s->Flags & CarSetup::SymmetricBit) != 0; }
int SolidRear(const Car* car) { return VehicleTypeOf(car->TypeIndex).FixedRear != 0; }
// Part 0 is the rear wing, 1 the front wing, 2 the undertray and 3 the body, the order
// DownforcePage names them in.
int AeroAdjustable(const Car* car, int part) { return (car->Aero[part].Flags & 1) != 0; }

// Force per squared speed; the caller multiplies by v * v. A wing at 15 degrees (0.2618 rad) gives
// (0.5 * 1.03923 + 0.1) = 0.62 times LiftBase, and a flat one still 0.1 times. Other parts have a
// fixed term.
float AeroLift(const AeroElement& e, int wing) {
  return wing ? (std::sin(2.0f * e.Angle) * 1.03923f + 0.1f) * e.LiftBase : e.LiftTerm;
}
// The same scheme for drag: at 15 degrees the factor is (1 - 0.866) * 1.8 + 0.1 = 0.34.
float AeroDrag(const AeroElement& e, int wing) {
  return wing ? ((1.0f - std::cos(2.0f * e.Angle)) * 1.8f + 0.1f) * e.DragBase : e.DragTerm;
}

void InfoPage(const Editor& ed) {
  Car* car = ed.Car;
  float y = Top;
  char* spec[3] = {Line(), Line(), Line()};
  car->CarEngine.FormatSpecText(spec[0], spec[1], spec[2], 64);
  for (char* s : spec) Label(LeftX0, LeftX1, y, s), y += RowH;
  // The body mass stands in while the total is 0; the power-weight line has its own test in case
  // both are.
  const float mass = car->TotalMass > 0 ? car->TotalMass : car->BodyMass;
  char* l = Line();
  snprintf(l, 64, "Total mass : %.0f kg (%.0f lbs)", mass, mass * 2.20462f);
  Label(LeftX0, LeftX1, y, l), y += RowH;
  const float wpk = mass > 0 ? car->CarEngine.MaxPower / mass : 0.0f;
  l = Line();
  // Watts per kg become bhp per long ton: 100 W/kg * 0.0013413 / 0.0009842 is about 136.
  snprintf(l, 64, "Power-weight : %.0f W/kg (%.0f bhp/ton)", wpk, wpk * 0.0013413f / KgPerLongTonInverse);
  Label(LeftX0, LeftX1, y, l), y += RowH;
  // The share on the rear wheels is the distance from the centre of mass to the front axle over
  // the wheelbase: 1.3 m of 2.5 m gives 52.0 % rear and 48.0 % front. Without a wheelbase it is
  // shown as 50 / 50.
  const float behind = car->Wheelbase > 0 ? 100.0f * (car->AxleY[1] - car->CarCentreOfMass.y) / car->Wheelbase : 50.0f;
  l = Line();
  snprintf(l, 64, "Weight dist : %.1f F  %.1f R", 100.0f - behind, behind);
  Label(LeftX0, LeftX1, y, l), y += RowH;
  static const TextId Drives[4] = {T_3a_drv_none, T_3a_drv_rear, T_3a_drv_fron, T_3a_drv_four};
  // Bit 1 drives the rear axle and bit 2 the front, so 3 picks the four-wheel text.
  Label(LeftX0, LeftX1, y, Text(Drives[car->DriveLayout & 3]));
  y = Top;
  if (car->OptionCount > 1) {
    Label(RightX0, RightX0 + 0.3f, y, Text(T_3a_cnfg_hdr));
    char* name = Line();
    // Reads at most 16 characters, so the name needs no terminator when it fills them. An option
    // beyond the count shows the name of option 0.
    snprintf(name, 17, "%.16s", car->Options[ed.Setup->Option < car->OptionCount ? ed.Setup->Option : 0].Name);
    Stepper(ed, RightX0 + 0.3f, RightX1, y, name, 0, ed.Cb->ConfigurationStep);
    y += RowH;
  }
  l = Line();
  snprintf(l, 64, "Fuel capacity : %.1f litres", car->FuelCapacity);
  Label(RightX0, RightX1, y, l), y += RowH * 1.5f;
  Header(RightX0, RightX1, y, "Strategy"), y += RowH;
  // A reference, so these rows edit the configuration and not the car setup; that is why they
  // report to StrategyEdited.
  auto& st = Config::StrategyValues;
  l = Line();
  snprintf(l, 64, "FUEL load at start : %.0f%%", (double)st.FuelStart);
  ByteRow(ed, RightX0, RightX1, y, l, &st.FuelStart, nullptr, 5, 100, ed.Cb->StrategyEdited), y += RowH;
  l = Line();
  snprintf(l, 64, "FUEL load at pit stop : %.0f%%", (double)st.FuelPit);
  ByteRow(ed, RightX0, RightX1, y, l, &st.FuelPit, nullptr, 5, 100, ed.Cb->StrategyEdited), y += RowH;
  l = Line();
  // A limit of 0 means a change at each stop, so it gets words in place of a percentage.
  if (st.TyreLimit == 0) snprintf(l, 64, "TYRE change : always");
  else snprintf(l, 64, "TYRE change : if wear > %.0f%%", (double)st.TyreLimit);
  ByteRow(ed, RightX0, RightX1, y, l, &st.TyreLimit, nullptr, 0, 90, ed.Cb->StrategyEdited);
}

void ColoursPage(const Editor& ed) {
  for (int model = 0; model < 2; ++model) {
    const float x = model ? RightX0 : LeftX0;
    Header(x, x + 0.35f, Top, model ? "Wheels" : "Body");
    int shown = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t slot = ColourSlots[model * 4 + i];
      // Skips the empty entries, which hold 255.
      if (slot > 3) continue;
      // Placed by the count of pickers drawn, not by i, so skipped entries leave no hole: the
      // first two share the upper line, the next two the lower.
      const float px = x + (shown & 1 ? 0.4f : 0.0f), py = shown < 2 ? Top + 0.06f : Top + 0.2f;
      Colour4* c = model ? &ed.Colours->Second[slot] : &ed.Colours->First[slot];
      AddColourPicker(ed.Owner, 0, px, py, px + 0.35f, py + 0.12f, c, 10, 160,
                      model ? ed.Cb->WheelColourEdited : ed.Cb->BodyColourEdited);
      ++shown;
    }
  }
  const float y = Top + 0.36f;
  Label(LeftX0, LeftX0 + 0.3f, y, "Texture name");
  char* prefix = Line();
  snprintf(prefix, 8, "%.3s", ed.Car->CarCode);
  char* skin = Line();
  snprintf(skin, 17, "%.16s", ed.Colours->Name);
  // Both parts of the name lead to the same choice of skin.
  Button(ed, LeftX0 + 0.3f, LeftX0 + 0.4f, y, prefix, 0, ed.Cb->SkinChoice);
  Button(ed, LeftX0 + 0.4f, LeftX1, y, skin, 0, ed.Cb->SkinChoice);
}

void BrakesPage(const Editor& ed) {
  Car* car = ed.Car;
  CarSetup* s = ed.Setup;
  ElementCallback cb = ed.Cb->SetupEdited;
  float y = Top, lo = 0, hi = 0;
  car->GetBrakeTorqueRange(&lo, &hi);
  char* l = Line();
  snprintf(l, 64, "Max per wheel %.0f Nm", s->MaxBrakeTorque);
  // The limits are rounded so that steps of 1 Nm end on whole numbers.
  FloatRow(ed, LeftX0, LeftX1, y, l, &s->MaxBrakeTorque, 1.0f, std::round(lo), std::round(hi), 12, cb), y += RowH;
  // Without front brakes there is nothing to balance.
  if (VehicleTypeOf(car->TypeIndex).FrontBrakes) {
    l = Line();
    snprintf(l, 64, Text(T_3g_b_bal_fr), (double)s->BrakeBalance);
    ByteRow(ed, LeftX0, LeftX1, y, l, &s->BrakeBalance, nullptr, 5, 95, cb), y += RowH;
  }
  // Used as a set of bits, not a yes or no: 4 offers the engine braking row and 1 the traction
  // control rows.
  const int aids = car->HasTractionControl;
  if (aids & 4) {
    l = Line();
    snprintf(l, 64, Text(T_3h_engbrred), (double)s->EngineBrake);
    ByteRow(ed, LeftX0, LeftX1, y, l, &s->EngineBrake, nullptr, 0, 100, cb), y += RowH;
  }
  if (aids & 1) {
    const int on = (s->Flags & CarSetup::TractionOnBit) != 0;
    Label(LeftX0, LeftX1 - 0.3f, y, "Traction Control");
    // SetupFlag gets 2 for off and 3 for on; 0 and 1 are taken by the symmetry buttons of
    // TyresPage.
    Button(ed, LeftX1 - 0.3f, LeftX1 - 0.15f, y, Text(T_3a_off_butt), 2, ed.Cb->SetupFlag, Chosen(!on));
    Button(ed, LeftX1 - 0.15f, LeftX1, y, Text(T_3a_on_buttn), 3, ed.Cb->SetupFlag, Chosen(on));
    y += RowH;
    l = Line();
    // Stored in tenths of a percent: the range 20..100 reads 2.0 % to 10.0 %.
    snprintf(l, 64, "TC Allowed Slip %.1f%%", s->TractionSlip * 0.1);
    ByteRow(ed, LeftX0, LeftX1, y, l, &s->TractionSlip, nullptr, 20, 100, cb), y += RowH;
    l = Line();
    snprintf(l, 64, "TC Minimum Speed %.0f m/s", (double)s->TractionSpeed);
    ByteRow(ed, LeftX0, LeftX1, y, l, &s->TractionSpeed, nullptr, 5, 20, cb);
  }
}

void SuspensionPage(const Editor& ed) {
  Car* car = ed.Car;
  CarSetup* s = ed.Setup;
  ElementCallback cb = ed.Cb->SetupEdited;
  float stiffMin, stiffMax, dampMin, dampMax, rollMax;
  car->GetSuspensionRanges(&stiffMin, &stiffMax, &dampMin, &dampMax, &rollMax);
  // Axle 0 is the rear and 1 the front throughout this editor; here the rear has the left column.
  for (int axle = 0; axle < 2; ++axle) {
    const float x0 = axle == 0 ? LeftX0 : RightX0, x1 = axle == 0 ? LeftX1 : RightX1;
    AxleSetup& a = s->Axles[axle];
    float y = Top;
    Header(x0, x1, y, axle == 0 ? "Rear" : "Front"), y += RowH;
    float lo, hi;
    car->GetRideHeightRange(axle, &lo, &hi);
    FloatRow(ed, x0, x1, y, "Ride Height Reduction", &a.RideHeight, 0.001f, lo, hi, 12, cb), y += RowH;
    // The travel line is left out for a car with a fixed rear, on both axles, and for an axle
    // without travel.
    if (!SolidRear(car) && car->Axles[axle].Travel > 0) {
      char* l = Line();
      snprintf(l, 64, "[Motion Range %.3f m]", car->Axles[axle].Travel);
      Label(x0, x1, y, l), y += RowH;
    }
    char* l = Line();
    // Stored in N/m and shown in kN/m: 45000 reads 45.0, and the step of 1000 moves it by 1.0.
    snprintf(l, 64, "Stiffness %.1f kN/m", a.Stiffness * 0.001);
    FloatRow(ed, x0, x1, y, l, &a.Stiffness, 1000.0f, stiffMin, stiffMax, 13, cb), y += RowH;
    // With a single damper value the row edits ReboundDamping, and BumpDamping is not touched
    // here.
    if (car->DefFlags & DefOneDamper) {
      l = Line();
      snprintf(l, 64, "Damping %.1f kNs/m", a.ReboundDamping * 0.001);
      FloatRow(ed, x0, x1, y, l, &a.ReboundDamping, 100.0f, dampMin, dampMax, 13, cb), y += RowH;
    } else {
      l = Line();
      snprintf(l, 64, "Bump Damping %.1f kNs/m", a.BumpDamping * 0.001);
      FloatRow(ed, x0, x1, y, l, &a.BumpDamping, 100.0f, dampMin, dampMax, 13, cb), y += RowH;
      l = Line();
      snprintf(l, 64, "Rebound Damping %.1f kNs/m", a.ReboundDamping * 0.001);
      FloatRow(ed, x0, x1, y, l, &a.ReboundDamping, 100.0f, dampMin, dampMax, 13, cb), y += RowH;
    }
    // Each axle has its own flag that takes the anti-roll row away.
    const uint32_t noRoll = axle == 1 ? DefNoFrontAntiRoll : DefNoRearAntiRoll;
    if (!(car->DefFlags & noRoll)) {
      l = Line();
      snprintf(l, 64, "Anti Roll %.1f kN/m", a.AntiRoll * 0.001);
      FloatRow(ed, x0, x1, y, l, &a.AntiRoll, 1000.0f, 0.0f, rollMax, 13, cb);
    }
  }
}

// The largest lock among the car's built-in setups, at least 9, is the slider's top: built-in
// locks of 30 and 36 give a range of 9..36.
int LargestLock(const Car* car) {
  int g = 9;
  for (int i = 0; i < car->SetupCount; ++i)
    if (car->BuiltInSetups[i].Setup.Lock > g) g = car->BuiltInSetups[i].Setup.Lock;
  return g;
}

void SteeringPage(const Editor& ed) {
  Car* car = ed.Car;
  CarSetup* s = ed.Setup;
  ElementCallback cb = ed.Cb->SetupEdited;
  float y = Top;
  char* l = Line();
  // The degree sign is one Latin-1 byte, which suits the Latin elements that Label draws.
  snprintf(l, 64, "Maximum Lock %.1f\xb0", (double)s->Lock);
  ByteRow(ed, LeftX0, LeftX1, y, l, &s->Lock, nullptr, 9, LargestLock(car), cb), y += RowH;
  l = Line();
  snprintf(l, 64, "Parallel Steer %.0f%%", (double)s->ParallelSteer);
  ByteRow(ed, LeftX0, LeftX1, y, l, &s->ParallelSteer, nullptr, 0, 100, cb), y += RowH;
  for (int axle = 1; axle >= 0; --axle) {
    // The front comes first, so leaving the loop here drops just the rear rows.
    if (axle == 0 && SolidRear(car)) break;
    AxleSetup& a = s->Axles[axle];
    if (axle == 0) Header(LeftX0, LeftX1, y, "Rear"), y += RowH;
    const int kind = car->Axles[axle].SuspensionType;
    // Offered at the front for suspension types 4 and 0 alone. The value is in tenths of a degree:
    // type 4 runs from 1.0 to 6.0, type 0 from 4.0 to 24.0.
    if (axle == 1 && (kind == 4 || kind == 0)) {
      l = Line();
      snprintf(l, 64, "Caster %.1f\xb0", a.Caster * 0.1);
      ByteRow(ed, LeftX0, LeftX1, y, l, &a.Caster, nullptr, kind == 4 ? 10 : 40, kind == 4 ? 60 : 240, cb), y += RowH;
    }
    l = Line();
    // Stored with 9 as straight ahead, in tenths of a degree: 0 reads -0.9, 12 reads +0.3 and 18
    // reads +0.9.
    snprintf(l, 64, "Toe In %+.1f\xb0", (a.Toe - 9) * 0.1);
    ByteRow(ed, LeftX0, LeftX1, y, l, &a.Toe, nullptr, 0, 18, cb), y += RowH;
  }
  l = Line();
  // The stored angle is in radians to one side, so the factor is 360 over pi, not 180: 7.854 gives
  // 900 degrees from lock to lock.
  snprintf(l, 64, "Car's steering wheel turns %.0f\xb0 (lock to lock)", car->SteeringTurn * 360.0f / 3.14159265f);
  Label(RightX0, RightX1, Top, l);
}

void FinalDrivePage(const Editor& ed) {
  Car* car = ed.Car;
  CarSetup* s = ed.Setup;
  ElementCallback cb = ed.Cb->SetupEdited;
  static const char* const Diffs[4] = {"OPEN DIFF", "LOCKED DIFF", "VISCOUS LSD", "CLUTCH PACK LSD"};
  float y = Top;
  for (int axle = 1; axle >= 0; --axle) {
    // An axle without drive has no differential to set.
    if (!(car->DriveLayout & (axle == 1 ? 2 : 1))) continue;
    AxleSetup& a = s->Axles[axle];
    Header(LeftX0, LeftX1, y, axle == 1 ? "Front" : "Rear"), y += RowH;
    // The front sends 2 or 3, the rear 0 or 1 and the centre 4 or 5 to the same callback. The mask
    // keeps the index inside the four names.
    Stepper(ed, LeftX0, LeftX1, y, Diffs[a.Differential & 3], axle == 1 ? 2 : 0, ed.Cb->DifferentialStep), y += RowH;
    char* l = Line();
    if (a.Differential == 2) {
      snprintf(l, 64, "Viscous Torque %.0f Nms/rad", (double)a.Viscous);
      ByteRow(ed, LeftX0, LeftX1, y, l, &a.Viscous, nullptr, 1, 20, cb), y += RowH;
    } else if (a.Differential == 3) {
      // When coast follows power, the row has one value and CoastLock is not edited.
      if (car->DefFlags & DefCoastEqualsPower) {
        snprintf(l, 64, "Locking %.0f%%", (double)a.PowerLock);
        ByteRow(ed, LeftX0, LeftX1, y, l, &a.PowerLock, nullptr, 10, 80, cb);
      } else {
        snprintf(l, 64, "Locking (power / coast) %.0f%% / %.0f%%", (double)a.PowerLock, (double)a.CoastLock);
        ByteRow(ed, LeftX0, LeftX1, y, l, &a.PowerLock, &a.CoastLock, 10, 80, cb);
      }
      y += RowH;
    }
  }
  // A centre differential and a torque split need both axles driven.
  if ((car->DriveLayout & 3) == 3) {
    static const char* const Centres[2] = {"OPEN DIFF", "VISCOUS LSD"};
    Header(LeftX0, LeftX1, y, "Centre"), y += RowH;
    Stepper(ed, LeftX0, LeftX1, y, Centres[s->CentreDiff & 1], 4, ed.Cb->DifferentialStep), y += RowH;
    char* l = Line();
    if (s->CentreDiff == 1) {
      snprintf(l, 64, "Viscous Torque %.0f Nms/rad", (double)s->CentreViscous);
      ByteRow(ed, LeftX0, LeftX1, y, l, &s->CentreViscous, nullptr, 1, 20, cb), y += RowH;
      // The viscous row still points at the first line, so the torque split needs a fresh one or
      // it would overwrite that text.
      l = Line();
    }
    snprintf(l, 64, "Front Torque Split %.0f%%", (double)s->TorqueSplit);
    ByteRow(ed, LeftX0, LeftX1, y, l, &s->TorqueSplit, nullptr, 5, 95, cb), y += RowH;
  }
  static const char* const Gears[7] = {"First %.3f", "Second %.3f", "Third %.3f", "Fourth %.3f",
                                       "Fifth %.3f", "Sixth %.3f", "Seventh %.3f"};
  // Two of the gears counted have no ratio row: a count of 8 gives six rows. The cap of 7 matches
  // the number of labels.
  int gears = car->GearCount - 2;
  if (gears > 7) gears = 7;
  float g = Top;
  for (int i = 0; i < gears; ++i, g += RowH) {
    char* l = Line();
    snprintf(l, 64, Gears[i], SetupRatio(s->Gears[i]));
    WordRow(ed, RightX0, RightX1, g, l, &s->Gears[i], nullptr, 1, 0, 0, cb);
  }
  char* l = Line();
  snprintf(l, 64, "Final Drive Ratio %.3f", SetupRatio(s->FinalDrive));
  // Seven gears fill the right column, so the final drive moves under the differentials on the
  // left; with fewer it follows the last gear.
  if (gears == 7) WordRow(ed, -0.55f, LeftX1, y, l, &s->FinalDrive, nullptr, 1, 0, 0, cb);
  else WordRow(ed, RightX0, RightX1, g, l, &s->FinalDrive, nullptr, 1, 0, 0, cb);
}

// Degrees between the wheel's plane and the ground's normal.
double LiveCamber(const Wheel* w) {
  if (!w) return 0.0;
  // Clamped because rounding can push the cosine just past 1, where asin gives no number. A value
  // of 0.0349 comes out as 2.0 degrees; a missing wheel gives 0.
  const double c = w->CamberCos < -1.0f ? -1.0 : w->CamberCos > 1.0f ? 1.0 : w->CamberCos;
  return std::asin(c) * 57.2957795;
}

void TyresPage(const Editor& ed) {
  Car* car = ed.Car;
  CarSetup* s = ed.Setup;
  ElementCallback cb = ed.Cb->SetupEdited;
  static const char* const Makers[5] = {"DELVO_PLAIN", "DELVO", "VASKE", "BRANTOCK", "PELMARO"};
  static const char* const Types[8] = {"SLICK_R1",   "SLICK_R2",    "SLICK_R3", "SLICK_R4",
                                       "ROAD_SUPER", "ROAD_NORMAL", "HYBRID",   "KNOBBLY"};
  // Indexed by tyre type like Types, so a change to one table needs the same change in the other.
  static const int Optimum[8] = {70, 85, 100, 115, 60, 50, 50, 40};
  const int bar = PlayerProfile::Current.Options[OPT_PRESSURE_DISPLAY] != 0;
  const int symmetric = Symmetric(s);
  float y = Top;
  Label(LeftX0, LeftX0 + 0.3f, y, "Manufacturer");
  Stepper(ed, LeftX0 + 0.3f, LeftX1, y, Makers[s->TyreBrand % 5], 4, ed.Cb->TyreStep);
  for (int pass = 0; pass < 2; ++pass) {
    // The front comes first and on the left here, the reverse of SuspensionPage.
    const int axle = pass == 0 ? 1 : 0;
    const float x0 = pass == 0 ? LeftX0 : RightX0, x1 = pass == 0 ? LeftX1 : RightX1;
    AxleSetup& a = s->Axles[axle];
    y = Top + RowH;
    Header(x0, x1, y, axle == 1 ? "Front" : "Rear"), y += RowH;
    Stepper(ed, x0, x1, y, Types[a.TyreType & 7], axle == 1 ? 2 : 0, ed.Cb->TyreStep), y += RowH;
    char* l = Line();
    snprintf(l, 64, "Optimum temperature %.0f\xb0", (double)Optimum[a.TyreType & 7]);
    Label(x0, x1, y, l), y += RowH;
    int lo, hi;
    car->GetTyrePressureRange(axle, &lo, &hi);
    l = Line();
    snprintf(l, 64, "Pressure (L / R) %.0f kPa / %.0f kPa", (double)a.PressureLeft,
             (double)(symmetric ? a.PressureLeft : a.PressureRight));
    // A symmetric setup passes no right value, so one wide control edits the left; the stored
    // right value stays as it was while the text repeats the left.
    WordRow(ed, x0, x1, y, l, &a.PressureLeft, symmetric ? nullptr : &a.PressureRight, 0, lo, hi, cb), y += RowH;
    l = Line();
    const int right = symmetric ? a.PressureLeft : a.PressureRight;
    // From kPa: 200 reads 2.00 bar or 29.0 psi.
    if (bar) snprintf(l, 64, "bar (L / R) %.2f bar / %.2f bar", a.PressureLeft * 0.01, right * 0.01);
    else snprintf(l, 64, "psi (L / R) %.1f psi / %.1f psi", a.PressureLeft * 0.14498821, right * 0.14498821);
    Label(x0, x1, y, l), y += RowH;
    const int kind = car->Axles[axle].SuspensionType;
    // Without adjustable camber the pass ends here, so a row for such axles has to be added above
    // this line.
    if (kind == 2 || (axle == 0 && SolidRear(car))) continue;
    const int camberRight = symmetric ? a.CamberLeft : a.CamberRight;
    l = Line();
    // Both formats take the same two numbers. Camber is stored with 45 as upright, in tenths of a
    // degree: 0 reads -4.5, 45 reads 0.0 and 90 reads +4.5.
    snprintf(l, 64, kind == 3 || kind == 4 ? "Camber Adjust (L / R) %+.1f\xb0 / %+.1f\xb0" : "Camber (left / right) %+.1f\xb0 / %+.1f\xb0",
             (a.CamberLeft - 45) * 0.1, (camberRight - 45) * 0.1);
    ByteRow(ed, x0, x1, y, l, &a.CamberLeft, symmetric ? nullptr : &a.CamberRight, 0, 90, cb), y += RowH;
    const Axle& ax = car->Axles[axle];
    l = Line();
    // Measured at the car's wheels, not taken from the setup.
    snprintf(l, 64, "live (L / R) %+.2f\xb0 / %+.2f\xb0", LiveCamber(ax.LeftWheel), LiveCamber(ax.RightWheel));
    Label(x0, x1, y, l);
  }
  y = Top;
  Button(ed, RightX0 + 0.2f, RightX0 + 0.35f, y, "symmetric", 1, ed.Cb->SetupFlag, Chosen(symmetric));
  Button(ed, RightX0 + 0.35f, RightX0 + 0.5f, y, "asymmetric", 0, ed.Cb->SetupFlag, Chosen(!symmetric));
  Button(ed, RightX0 + 0.55f, RightX0 + 0.65f, y, "[psi]", 0, SetPressureUnit, Chosen(!bar));
  Button(ed, RightX0 + 0.65f, RightX1, y, "[bar]", 1, SetPressureUnit, Chosen(bar));
}

void DownforcePage(const Editor& ed) {
  Car* car = ed.Car;
  CarSetup* s = ed.Setup;
  ElementCallback cb = ed.Cb->SetupEdited;
  float y = Top;
  char* l;
  if (AeroAdjustable(car, 1)) {
    l = Line();
    snprintf(l, 64, "Front Wing Angle %.0f\xb0", (double)s->FrontWing);
    ByteRow(ed, LeftX0, LeftX1, y, l, &s->FrontWing, nullptr, 0, 15, cb), y += RowH;
  }
  if (AeroAdjustable(car, 0)) {
    l = Line();
    snprintf(l, 64, "Rear Wing Angle %.0f\xb0", (double)s->RearWing);
    ByteRow(ed, LeftX0, LeftX1, y, l, &s->RearWing, nullptr, 0, 30, cb);
  }
  y = Top;
  l = Line();
  snprintf(l, 64, "Test speed %.1f m/s", DownforceTestSpeed);
  // No callback, because the test speed belongs to no setup.
  FloatRow(ed, RightX0, RightX1, y, l, &DownforceTestSpeed, 0.1f, 0.0f, 100.0f, 12, nullptr), y += RowH;
  static const char* const Names[4] = {"Rear Wing", "Front Wing", "Undertray", "Body"};
  // Forces grow with the square of the speed: at 40 m/s this is 1600, so a lift factor of 0.5
  // makes 800 N.
  const float v2 = DownforceTestSpeed * DownforceTestSpeed;
  float lift = 0, drag = 0;
  for (int i = 0; i < 4; ++i) {
    const AeroElement& e = car->Aero[i];
    // A part without the flag is left out of the totals as well as the table.
    if (!(e.Flags & 1)) continue;
    // The two wings depend on their angle; the undertray and the body use their fixed terms.
    const float li = AeroLift(e, i < 2), dr = AeroDrag(e, i < 2);
    lift += li, drag += dr;
    Label(RightX0, RightX0 + 0.25f, y, Names[i]);
    l = Line();
    snprintf(l, 64, "L : %.0f N", v2 * li);
    Label(RightX0 + 0.25f, RightX0 + 0.5f, y, l);
    l = Line();
    snprintf(l, 64, "D : %.0f N", v2 * dr);
    Label(RightX0 + 0.5f, RightX1, y, l), y += RowH;
  }
  Label(RightX0, RightX0 + 0.25f, y, "Total");
  l = Line();
  snprintf(l, 64, "L : %.0f N", v2 * lift);
  Label(RightX0 + 0.25f, RightX0 + 0.5f, y, l);
  l = Line();
  snprintf(l, 64, "D : %.0f N", v2 * drag);
  Label(RightX0 + 0.5f, RightX1, y, l);
}

void PassengersPage(const Editor& ed) {
  Car* car = ed.Car;
  static const TextId Seats[4] = {T_3a_pssfront, T_3a_pssrleft, T_3a_pssrmidd, T_3a_pssrrght};
  static const char* const Occupants[3] = {"none", "man", "woman"};
  float y = Top;
  int steerAnim = 0, rearSeats = 0;
  car->GetLayoutFlags(&steerAnim, &rearSeats);
  for (int seat = 0; seat < 4; ++seat) {
    if (seat > 0 && !rearSeats) break;
    // The middle place is skipped when the rear seat lies less than 0.35 from the centre line.
    if (seat == 2 && std::fabs(car->RearSeatPosition.x) < 0.35f) continue;
    Label(LeftX0, LeftX0 + 0.3f, y, Text(Seats[seat]));
    // Two bits a seat, the front one lowest: a value of 9 is a man in front (1) and a woman rear
    // left (2).
    const int occupant = (ed.Setup->Passengers >> (2 * seat)) & 3;
    // The button's value packs both choices as seat * 4 + occupant, so a woman in seat 2 sends 10.
    for (int o = 0; o < 3; ++o)
      Button(ed, LeftX0 + 0.3f + 0.15f * (float)o, LeftX0 + 0.45f + 0.15f * (float)o, y, Occupants[o], seat * 4 + o,
             ed.Cb->PassengerChange, Chosen(occupant == o));
    y += RowH;
  }
}

// Slot (digit - 1) of a cell coded "M1".."M4" joins the list (once; four at most).
int ScanCells(const ColourTable& table, uint8_t* list) {
  // Expects a list filled with 255. Codes M3, M1, M3 turn it into 2, 0, 255, 255 and the result is
  // 2.
  int added = 0;
  for (int i = 0; i < table.Rows * table.Columns; ++i) {
    const ColourCell& c = table.Cells[i];
    if ((c.Code[0] != 'M' && c.Code[0] != 'm') || c.Code[1] < '1' || c.Code[1] > '4') continue;
    const uint8_t slot = (uint8_t)(c.Code[1] - '1');
    for (int k = 0; k < 4; ++k) {
      // Entries fill from the front, so meeting the slot before a 255 means it is already listed.
      if (list[k] == slot) break;
      if (list[k] == 255) {
        list[k] = slot;
        ++added;
        break;
      }
    }
  }
  return added;
}

int ScanObject(const EObject* o, uint8_t* list) {
  // The children share the list, so a slot found in several parts is entered and counted once.
  int added = ScanCells(o->Colours, list);
  for (int i = 0; i < o->ChildCount; ++i) added += ScanObject(&o->Children[i], list);
  return added;
}

TextId TabText(const Car* car, int page) {
  static const TextId Tabs[PAGE_COUNT] = {T_3a_grginfop, T_3a_grgcolou, T_3a_grgbrake, T_3a_grgsuspe, T_3a_grgsteer,
                                          T_3a_grgfinal, T_3a_grgtyres, T_3a_grgdownf, T_3a_grgpasse};
  // Any of the aid bits changes the tab's text, not just the traction control one.
  if (page == PAGE_BRAKES && car->HasTractionControl) return T_3h_grgbrktc;
  return Tabs[page];
}

}  // namespace

int EditorPageShown(const Car* car, int page) {
  if (!car || page < 0 || page >= PAGE_COUNT) return 0;
  // The body part does not count here: a car with that flag alone has no downforce page.
  if (page == PAGE_DOWNFORCE) return AeroAdjustable(car, 0) || AeroAdjustable(car, 1) || AeroAdjustable(car, 2);
  if (page == PAGE_PASSENGERS) return !(car->DefFlags & (DefSteerAnimation | DefRearSeats));
  return 1;
}

void SetEditorPage(Screen*, intptr_t, intptr_t value) { SetupEditorPage = (int)value; }

int FindColourSlots(const Car* car) {
  // Cleared first, so slots of an earlier car do not linger; with no model the result is -1 and no
  // pickers are drawn.
  memset(ColourSlots, 255, sizeof ColourSlots);
  if (!car || !car->Model) return -1;
  // The body's parts "M1".."M4" that carry a material of the model, then the
  // wheel's parts of that name.
  return ScanObject(car->Model, ColourSlots) + ScanCells(car->Part.Colours, ColourSlots + 4);
}

void DrawSetupEditor(Screen* screen, const SetupEditorCallbacks& callbacks, CarSetup* setup, ColourScheme* colours,
                     Car* car) {
  // Reuses the lines of the last frame, so those elements must be drawn by now.
  LineCount = 0;
  if (!car || !setup || !colours) return;
  // Another car may lack the page that was open.
  if (!EditorPageShown(car, SetupEditorPage)) SetupEditorPage = PAGE_INFO;
  int visible = 0;
  for (int p = 0; p < PAGE_COUNT; ++p) visible += EditorPageShown(car, p);
  // The tabs share 1.63: nine are 0.181 wide, seven 0.233. The info page is shown for any car, so
  // the count is at least 1 and the division holds.
  const float width = 1.63f / (float)visible;
  float x = -0.68f;
  for (int p = 0; p < PAGE_COUNT; ++p) {
    if (!EditorPageShown(car, p)) continue;
    AddElement(screen, x, 0.42f, x + width, 0.48f, p, PtrWord(Text(TabText(car, p))), 0, 0, EK_BUTTON_PARAM,
               Chosen(p == SetupEditorPage), SetEditorPage);
    x += width;
  }
  const Editor ed{screen, &callbacks, setup, colours, car};
  switch (SetupEditorPage) {
    case PAGE_INFO: InfoPage(ed); break;
    case PAGE_COLOURS: ColoursPage(ed); break;
    case PAGE_BRAKES: BrakesPage(ed); break;
    case PAGE_SUSPENSION: SuspensionPage(ed); break;
    case PAGE_STEERING: SteeringPage(ed); break;
    case PAGE_FINAL_DRIVE: FinalDrivePage(ed); break;
    case PAGE_TYRES: TyresPage(ed); break;
    case PAGE_DOWNFORCE: DownforcePage(ed); break;
    case PAGE_PASSENGERS: PassengersPage(ed); break;
    default: break;
  }
}

// The pit instructions panel (in-car panel 4) and the live settings panel
// (panel 3): what the next pit stop does and the running car's brake balance
// and anti-roll bars, edited with the arrow keys online and sent to the host
// by the car step once the changes rest for 100 steps.
#include "screens/car_panels.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "physics/tyre_tables.h"
#include "physics/vehicle_types.h"
#include "race/race.h"
#include "race/race_length.h"
#include "screens/dashboard.h"
#include "ui/colours.h"
#include "ui/panels.h"
#include "ui/text_draw.h"
#include "ui/text_table.h"

// Shared by both panels, although its numbers mean different things in each. The drawing functions
// set it back to 0 when the item isn't available in their panel.
int PanelItem = 0;
float PanelLeftEdge = 0.4f;

namespace {

constexpr uint32_t Selected = 0xFFFFFFA0u, Plain = 0xFFC8C8C8u, Changed = 0xFFFA8C78u, Title = 0xFFA0A0F0u;
constexpr uint32_t Note = 0xFFF04040u;
// Pit items 0 to 2 are fuel, tyre limit and symmetry, followed by six for the front axle and six
// for the rear.
enum { PitItems = 15, LiveItems = 3 };
enum { KeyUp = 256, KeyDown = 257, KeyRight = 258, KeyLeft = 259, KeyEnter = 13 };

// The panel being drawn: its next line.
struct Lines {
  float Y;
  float Left;
};

void Line(Lines& l, const char* text, uint32_t colour) {
  // Text too wide for the panel is narrowed, not cut. With the left edge at 0.4 the column is
  // 0.53, so a line measuring 1.06 is drawn at width 0.01 in place of 0.02. The height stays the
  // same.
  const float column = 0.95f - l.Left - 0.02f;
  float w = 0.02f;
  const float width = TextWidth(text, w, 0);
  if (width > column && width > 0) w *= column / width;
  DrawText(text, l.Left + 0.01f, l.Y, w, 0.04f, colour, 0);
  l.Y += 0.05f;
}

// The selection colour wins over the changed colour, so a changed item shows as changed once the
// selection moves on.
uint32_t ItemColour(int item, int differs) { return PanelItem == item ? Selected : differs ? Changed : Plain; }

int Symmetric(const CarSetup& s) { return (s.Flags & CarSetup::SymmetricBit) != 0; }

// Returns null for no car or a car without a race slot, which callers have to check.
CarSetup* PitSetup(const Car* car) {
  RacePlayer* slot = car ? car->FindRaceSlot() : nullptr;
  return slot ? &slot->Choice.Setup : nullptr;
}

// Axle of a pit item (3..8 front, 9..14 rear) and its place in the group.
int AxleOfItem(int item) { return item <= 8 ? 1 : 0; }
// Places 0 to 5 are tyre type, left camber, left pressure, right camber, right pressure and wing.
// Item 11 is place 2, the rear left pressure. Items 0 to 2 belong to no axle and must be handled
// before this is asked.
int ItemInGroup(int item) { return item <= 8 ? item - 3 : item - 9; }

int WingAdjustable(const Car* car, int front) { return (car->Aero[front ? 1 : 0].Flags & 1) != 0; }

int AvailableCount(const Car* car, int count, int (*available)(const Car*, int)) {
  int n = 0;
  for (int i = 0; i < count; ++i) n += available(car, i);
  return n;
}

float PanelTop(int lines) { return 0.95f - (float)lines * 0.05f - 0.04f; }

void BeginPanel(int lines) {
  // The background is flushed at once so that it is drawn before the text that goes over it.
  QueueFilledRect(PanelLeftEdge, PanelTop(lines), 0.95f, 0.95f, 0xFF000000u);
  FlushPanelBatch();
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The next available item from the selected one, cyclically.
void Move(const Car* car, int dir, int count, int (*available)(const Car*, int)) {
  int item = PanelItem;
  for (int i = 0; i < count; ++i) {
    // Adding count keeps the remainder from going negative: from item 0 upwards, (0 - 1 + 15) % 15
    // gives 14. After count steps the search is back where it began, so it ends even if no other
    // item is available.
    item = (item + dir + count) % count;
    if (available(car, item)) break;
  }
  PanelItem = item;
}

void StartStrategyCountdown(Car* car) {
  const StrategyRecord& s = Config::StrategyValues;
  // Packs four bytes into one word, fuel at the start lowest. Values 40, 60, 30 and 1 give
  // 0x011E3C28. Each edit sets the countdown back to 100, so a run of key presses ends in one
  // report.
  car->SessionReportValue = (int32_t)((uint32_t)s.FuelStart | (uint32_t)s.FuelPit << 8 | (uint32_t)s.TyreLimit << 16 |
                                      (uint32_t)s.Strategy << 24);
  car->ReportCountdown[1] = 100;
}

void StartLiveCountdown(Car* car) {
  // The anti-roll values are floats, and their bit patterns are stored in the integer report
  // values. Index 0 is the rear axle and 1 the front.
  uint32_t rear, front;
  memcpy(&rear, &car->LiveAntiRoll[0], 4);
  memcpy(&front, &car->LiveAntiRoll[1], 4);
  car->ReportValues[0] = car->LiveBrakeBalance;
  car->ReportValues[1] = (int32_t)rear;
  car->ReportValues[2] = (int32_t)front;
  car->ReportCountdown[0] = 100;
}

void TitleLines(Lines& l, const char* title) {
  Line(l, title, Title);
  if (!PanelsAcceptChanges()) Line(l, Text(T_3g_mlt_only), Note);
}

}  // namespace

void ClosePitInstructions() { PanelItem = 0; }

int PanelsAcceptChanges() { return OnlineMode != ONLINE_NONE; }

int IsPitItemAvailable(const Car* car, int item) {
  if (!car || item < 0 || item >= PitItems) return 0;
  if (item <= 2) return 1;
  const CarSetup* s = PitSetup(car);
  // Without a race slot the car counts as symmetric, which hides the items for the right side.
  const int symmetric = s ? Symmetric(*s) : 1;
  switch (ItemInGroup(item)) {
    case 0: {
      int lo = 0, hi = 0;
      car->GetTyreTypeRange(&lo, &hi);
      // With a single tyre type to choose from there is nothing to edit, so the item is left out.
      return lo < hi;
    }
    case 1: case 2: return 1;
    case 3: case 4: return !symmetric;
    case 5: return WingAdjustable(car, AxleOfItem(item));
    default: return 0;
  }
}

int IsLiveItemAvailable(const Car* car, int item) {
  if (!car) return 0;
  switch (item) {
    case 0: return VehicleTypeOf(car->TypeIndex).FrontBrakes != 0;
    case 1: return !(car->DefFlags & DefNoFrontAntiRoll);
    case 2: return !(car->DefFlags & DefNoRearAntiRoll);
    default: return 0;
  }
}

// Writes up to 24 bytes, so the buffer must be at least that long. It is left empty for no car or
// an item outside 0 to 2.
void FormatLiveSettingText(const Car* car, char* buffer) {
  buffer[0] = 0;
  if (!car) return;
  switch (PanelItem) {
    case 0: snprintf(buffer, 24, "Brake Bal F %d%%", car->LiveBrakeBalance); break;
    case 1: snprintf(buffer, 24, "Front ARB %.1f", (double)(car->LiveAntiRoll[1] * 0.001f)); break;
    case 2: snprintf(buffer, 24, "Rear ARB %.1f", (double)(car->LiveAntiRoll[0] * 0.001f)); break;
    default: break;
  }
}

void DrawPitInstructions(Car* car) {
  RacePlayer* slot = car ? car->FindRaceSlot() : nullptr;
  if (!slot) return;
  CarSetup& pit = slot->Choice.Setup;
  // Differences are shown against the setup the car runs now. If it has none, the pit setup is
  // compared with itself and nothing there is marked as changed.
  const CarSetup& now = car->Setup ? *car->Setup : pit;
  if (!IsPitItemAvailable(car, PanelItem)) PanelItem = 0;
  const Race* race = CurrentRace;
  const int qualifying = race && race->QualifyingLength > 0;
  // Fuel lines, race lines, the title, the note, items 0..2, two headers
  // and the axles' available items.
  const int lines = (car->FuelLaps > 0) + 1 + (race ? qualifying + 1 : 0) + 1 + !PanelsAcceptChanges() + 3 + 2 +
                    AvailableCount(car, PitItems, IsPitItemAvailable) - 3;
  // The line count must match the Line calls below or the background won't fit the text. The 3
  // taken off stands for items 0 to 2, which AvailableCount includes but which were already added.
  BeginPanel(lines);
  Lines l{PanelTop(lines) + 0.02f, PanelLeftEdge};
  char text[96];
  // A capacity of zero or less is replaced by 1 to avoid dividing by zero.
  const float capacity = car->FuelCapacity > 0.0f ? car->FuelCapacity : 1.0f;
  if (car->FuelLaps > 0) {
    // Average fuel per lap as a percentage of the tank: a sum of 9 over 3 laps with a capacity of
    // 60 gives 5.
    snprintf(text, sizeof text, Text(T_3g_fl_pc_pl), (double)(car->FuelLapSum / (float)car->FuelLaps / capacity * 100));
    Line(l, text, Title);
  }
  snprintf(text, sizeof text, Text(T_3g_fl_pc_it), (double)(car->Fuel / capacity * 100.0f));
  Line(l, text, Title);
  if (race) {
    if (qualifying) {
      FormatQualifyText(text, sizeof text, race->QualifyingLength);
      Line(l, text, Title);
    }
    FormatRaceLengthText(text, sizeof text, race->RaceLength);
    Line(l, text, Title);
  }
  TitleLines(l, Text(T_3g_pit_inst));
  const StrategyRecord& st = Config::StrategyValues;
  snprintf(text, sizeof text, Text(T_3g_fuel_pit), (double)st.FuelPit);
  Line(l, text, ItemColour(0, st.FuelPit != slot->Info.Strategy[1]));
  if (st.TyreLimit == 0) snprintf(text, sizeof text, "%s", Text(T_3g_tyre_all));
  else snprintf(text, sizeof text, Text(T_3g_tyre_lim), (double)st.TyreLimit);
  Line(l, text, ItemColour(1, st.TyreLimit != slot->Info.Strategy[2]));
  snprintf(text, sizeof text, Text(T_3g_wheels_x), Symmetric(pit) ? Text(T_3g_symmetri) : Text(T_3g_asymmetr));
  Line(l, text, ItemColour(2, Symmetric(pit) != Symmetric(now)));
  const int bar = PressureInBar();
  for (int group = 0; group < 2; ++group) {
    const int first = group ? 9 : 3, axle = AxleOfItem(first);
    Line(l, Text(group ? T_3g_rear_txt : T_3g_frnt_txt), Title);
    const AxleSetup &a = pit.Axles[axle], &c = now.Axles[axle];
    const int adjust = car->Axles[axle].SuspensionType == 3 || car->Axles[axle].SuspensionType == 4;
    for (int item = first; item < first + 6; ++item) {
      if (!IsPitItemAvailable(car, item)) continue;
      const int k = ItemInGroup(item), right = k == 3 || k == 4;
      const char* side = right ? Text(T_3g_capsrigh) : Symmetric(pit) ? "" : Text(T_3g_capsleft);
      char value[80] = {};
      int differs = 0;
      switch (k) {
        case 0:
          // The mask keeps the index within 0 to 7, while the comparison below uses the whole
          // value.
          snprintf(value, sizeof value, Text(T_3g_l_tt_x_x), TyreCompoundNames[a.TyreType & 7],
                   TyreCompoundNames[c.TyreType & 7]);
          differs = a.TyreType != c.TyreType;
          break;
        case 1: case 3: {
          const int v = right ? a.CamberRight : a.CamberLeft, was = right ? c.CamberRight : c.CamberLeft;
          // Camber is stored in tenths with 45 as zero, so 25 shows -2.0. The second number is the
          // change from the present value and needs no offset.
          snprintf(value, sizeof value, Text(adjust ? T_3g_l_cr_adj : T_3g_l_cr_abs), (v - 45) * 0.1, (v - was) * 0.1);
          differs = v != was;
          break;
        }
        case 2: case 4: {
          const int v = right ? a.PressureRight : a.PressureLeft, was = right ? c.PressureRight : c.PressureLeft;
          // One unit is 0.01 bar, so 200 gives 2.0 bar or about 29.0 psi.
          if (bar) snprintf(value, sizeof value, Text(T_3g_l_pr_bar), v * 0.01, (v - was) * 0.01);
          else snprintf(value, sizeof value, Text(T_3g_l_pr_psi), v * 0.14498821, (v - was) * 0.14498821);
          differs = v != was;
          break;
        }
        case 5: {
          const int v = axle ? pit.FrontWing : pit.RearWing, was = axle ? now.FrontWing : now.RearWing;
          snprintf(value, sizeof value, Text(T_3g_l_wg_ang), (double)v, (double)(v - was));
          differs = v != was;
          break;
        }
        default: break;
      }
      if (side[0]) snprintf(text, sizeof text, "%s  %s", side, value);
      else snprintf(text, sizeof text, "%s", value);
      Line(l, text, ItemColour(item, differs));
    }
  }
}

void DrawLiveSettings(Car* car) {
  if (!car) return;
  if (!IsLiveItemAvailable(car, PanelItem)) PanelItem = 0;
  // Both axle headers are counted as a fixed 2, because they are drawn even when the bar below
  // them isn't available.
  const int lines = 1 + !PanelsAcceptChanges() + 2 + AvailableCount(car, LiveItems, IsLiveItemAvailable);
  BeginPanel(lines);
  Lines l{PanelTop(lines) + 0.02f, PanelLeftEdge};
  TitleLines(l, Text(T_3g_live_set));
  const CarSetup* s = car->Setup;
  char text[96];
  if (IsLiveItemAvailable(car, 0)) {
    snprintf(text, sizeof text, Text(T_3g_b_bal_fr), (double)car->LiveBrakeBalance);
    Line(l, text, ItemColour(0, s && s->BrakeBalance != car->LiveBrakeBalance));
  }
  for (int item = 1; item <= 2; ++item) {
    const int axle = item == 1 ? 1 : 0;
    Line(l, Text(item == 1 ? T_3g_frnt_txt : T_3g_rear_txt), Title);
    if (!IsLiveItemAvailable(car, item)) continue;
    snprintf(text, sizeof text, Text(T_3g_arol_val), (double)(car->LiveAntiRoll[axle] * 0.001f));
    Line(l, text, ItemColour(item, s && s->Axles[axle].AntiRoll != car->LiveAntiRoll[axle]));
  }
}

// Returns 1 when the key was used and 0 when it is left for others, which includes all keys while
// offline.
int PitInstructionsKey(Car* car, int key) {
  if (!car || !PanelsAcceptChanges()) return 0;
  if (key == KeyUp || key == KeyDown) {
    Move(car, key == KeyUp ? -1 : 1, PitItems, IsPitItemAvailable);
    return 1;
  }
  // 2 marks a key that isn't handled. Enter gives a step of 0: it toggles symmetry on item 2, and
  // on the fuel and tyre limit items it restarts the countdown with the value unchanged.
  const int step = key == KeyRight ? 1 : key == KeyLeft ? -1 : key == KeyEnter ? 0 : 2;
  if (step == 2) return 0;
  CarSetup* pit = PitSetup(car);
  StrategyRecord& st = Config::StrategyValues;
  switch (PanelItem) {
    case 0: st.FuelPit = (uint8_t)Clamp(st.FuelPit + 5 * step, 5, 100); StartStrategyCountdown(car); return 1;
    case 1: st.TyreLimit = (uint8_t)Clamp(st.TyreLimit + 10 * step, 0, 90); StartStrategyCountdown(car); return 1;
    default: break;
  }
  // The strategy items above don't need a race slot, so the missing setup is tested after them.
  // The key still counts as used.
  if (!pit) return 1;
  if (PanelItem == 2) {
    // Left, right and Enter all toggle the flag. Turning it on copies the axle settings straight
    // away, as the right side items then disappear from the panel.
    pit->Flags ^= CarSetup::SymmetricBit;
    if (Symmetric(*pit)) CarSetup::CopyAxleSettings(pit);
    return 1;
  }
  AxleSetup& a = pit->Axles[AxleOfItem(PanelItem)];
  const int k = ItemInGroup(PanelItem), axle = AxleOfItem(PanelItem);
  int lo = 0, hi = 0;
  switch (k) {
    case 0:
      car->GetTyreTypeRange(&lo, &hi);
      // The inner limit is the car's own tyre range, the outer one keeps the result within a byte.
      a.TyreType = (uint8_t)Clamp(Clamp(a.TyreType + step, lo, hi), 0, 255);
      break;
    case 1: a.CamberLeft = (uint8_t)Clamp(a.CamberLeft + step, 0, 90); break;
    case 3: a.CamberRight = (uint8_t)Clamp(a.CamberRight + step, 0, 90); break;
    case 2: case 4: {
      car->GetTyrePressureRange(axle, &lo, &hi);
      uint16_t& p = k == 2 ? a.PressureLeft : a.PressureRight;
      // A step is 5 units, or 0.05 bar, when bar is shown, and 7 units, about 1 psi, otherwise.
      p = (uint16_t)Clamp(Clamp(p + step * (PressureInBar() ? 5 : 7), lo, hi), 0, 65535);
      break;
    }
    case 5:
      if (axle) pit->FrontWing = (uint8_t)Clamp(pit->FrontWing + step, 0, 15);
      else pit->RearWing = (uint8_t)Clamp(pit->RearWing + step, 0, 30);
      break;
    default: break;
  }
  // While symmetry is on, the copy is repeated after each axle edit to keep the hidden side in
  // step.
  if (Symmetric(*pit)) CarSetup::CopyAxleSettings(pit);
  return 1;
}

int LiveSettingsKey(Car* car, int key) {
  if (!car || !PanelsAcceptChanges()) return 0;
  if (key == KeyUp || key == KeyDown) {
    Move(car, key == KeyUp ? -1 : 1, LiveItems, IsLiveItemAvailable);
    return 1;
  }
  const int step = key == KeyRight ? 1 : key == KeyLeft ? -1 : key == KeyEnter ? 0 : 2;
  if (step == 2) return 0;
  if (PanelItem == 0) {
    car->LiveBrakeBalance = (uint8_t)Clamp(car->LiveBrakeBalance + step, 5, 95);
  } else {
    float stiffMin, stiffMax, dampMin, dampMax, antiRollMax;
    car->GetSuspensionRanges(&stiffMin, &stiffMax, &dampMin, &dampMax, &antiRollMax);
    // The panel lists the front bar first, but the array holds the rear at index 0, so item 1 maps
    // to index 1 and item 2 to index 0.
    float& v = car->LiveAntiRoll[PanelItem == 1 ? 1 : 0];
    // One step is 1000, shown on the panel as 1.0, and the result stays between 0 and the car's
    // maximum.
    v = std::fmax(0.0f, std::fmin(v + 1000.0f * (float)step, antiRollMax));
  }
  StartLiveCountdown(car);
  return 1;
}

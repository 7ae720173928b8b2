// The results table and the race-order list: interface text elements, one
// per cell, that the frame's interface drawing shows after the game frame.
#include "race/race_standings.h"

#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/main_window.h"
#include "frame/text_helpers.h"
#include "net/connection.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/race.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/ui_elements.h"

namespace {

// The cells' texts live until the interface is drawn after the frame.
enum { CellCount = 8 * (Race::MaxResults + 1), CellSize = 40 };
char Cells[CellCount][CellSize];
// Next free cell. Both public functions set it back to 0, so the pool holds the texts of the table
// built last.
int CellsUsed;

// Takes the next cell of the pool; once the pool is used up the text is empty rather than written
// past the end. A result row takes at most six cells (place, name, car, best lap, total, pit
// stops) and the heading one, so eight a row are enough. snprintf cuts a text at 39 characters.
const char* Cell(const char* format, auto... values) {
  if (CellsUsed >= CellCount) return "";
  char* c = Cells[CellsUsed++];
  snprintf(c, CellSize, format, values...);
  return c;
}

// x0 and x1 are both edges, but h is a height: the lower edge is y + h.
void Label(float x0, float y, float x1, float h, const char* text, const Colour4* colour) {
  AddElementLatin(nullptr, x0, y, x1, y + h, 0, PtrWord(text), 0, 0, EK_LABEL, colour, nullptr);
}

// A missed pit stop counts as a disqualification here; the 30 and 45 penalties do not, so such a
// result keeps its place number.
int Disqualified(const RaceResult& r) {
  return (r.ResultFlags & (RaceResult::DisqualifiedDrive | RaceResult::DisqualifiedStop | RaceResult::MissedPitStop)) != 0;
}

// One tag per result, the first match in this order: with Added30 and DisqualifiedDrive both set
// the cell shows [30].
const char* PenaltyTag(const RaceResult& r) {
  if (r.ResultFlags & RaceResult::Added30) return "[30]";
  if (r.ResultFlags & RaceResult::Added45) return "[45]";
  if (r.ResultFlags & RaceResult::DisqualifiedDrive) return "[DT]";
  if (r.ResultFlags & RaceResult::DisqualifiedStop) return "[SG]";
  if (r.ResultFlags & RaceResult::MissedPitStop) return "[PIT]";
  return "";
}

// The local buffer ends with this call, so the text is copied into a cell that outlives it.
const char* TimeCell(const char* prefix, int time) {
  char text[LapTimeTextSize];
  FormatLapTime(text, prefix, 0, time, 0);
  return Cell("%s", text);
}

// The gap of another car to the viewed one at the timing line both passed
// last on the same lap: light blue when it is behind, light yellow ahead.
void AddGapCell(const Car* viewed, const Car* other, float y, float h) {
  if (!viewed || !other || other->LapsDone != viewed->LapsDone || other->TimingState != viewed->TimingState ||
      viewed->TimingState == 1 || !(viewed->GapDisplayActive() || other->GapDisplayActive()))
    return;
  // The sign survives only in the colour: a RaceTime of 65200 against the viewed 64000 shows 1200
  // in light blue, 62800 shows 1200 in light yellow.
  const int gap = other->RaceTime - viewed->RaceTime;
  Label(0.7f, y, 0.8f, h, TimeCell("", gap < 0 ? -gap : gap), gap < 0 ? &LightYellow : &LightBlue);
}

}  // namespace

void AddResultsTable(const GameSession& s, int letterbox) {
  const Race* race = CurrentRace;
  if (!race || race->ResultCount == 0) return;
  CellsUsed = 0;
  const int qualifying = race->QualifyingLength > 0 && race->SessionState == 2;
  const float b = qualifying ? 0.2f : 0.0f;
  const int count = race->ResultCount < Race::MaxResults ? race->ResultCount : Race::MaxResults;
  // Up to 16 rows are 0.04 high; more share 0.64, so 32 rows would be 0.02 each. The heading row
  // comes on top of that.
  const float rowH = count > 16 ? 0.64f / (float)count : 0.04f;
  float y = letterbox ? -0.45f : -0.7f;
  const RaceResult& winner = race->Results[0];
  Label(b + 0.45f, y, b + 0.65f, rowH, "DRIVER", &White);
  Label(b + 0.65f, y, b + 0.7f, rowH, "CAR", &White);
  Label(b + 0.7f, y, b + 0.8f, rowH, "BEST LAP", &White);
  if (!qualifying) Label(b + 0.8f, y, b + 0.9f, rowH, winner.Laps > 1 ? Cell("%d LAPS", winner.Laps) : "TOTAL", &White);
  Label(b + 0.9f, y, b + 0.95f, rowH, "PIT", &White);
  Label(b + 0.95f, y, b + 1.0f, rowH, "PTY", &White);
  int32_t fastest = 0;
  for (int i = 0; i < count; ++i)
    if (race->Results[i].BestLap > 0 && (!fastest || race->Results[i].BestLap < fastest)) fastest = race->Results[i].BestLap;
  if (qualifying) fastest = winner.BestLap;
  const int viewed = [&] {
    for (int i = 0; i < race->SlotCount; ++i)
      if (CarInSlot(*race, i) == s.ViewedCar) return i;
    return -1;
  }();
  for (int i = 0; i < count; ++i) {
    const RaceResult& r = race->Results[i];
    y += rowH;
    // A race place shows as a question mark until the result is confirmed; in qualifying the
    // number shows at once.
    const char* place = Disqualified(r) ? "\x95"
                        : !qualifying && !(r.ResultFlags & RaceResult::Confirmed) ? "?"
                                                                                   : Cell("%d", i + 1);
    Label(b + 0.4f, y, b + 0.45f, rowH, place, &LightGrey);
    const int mine = viewed >= 0 && !strncmp(r.Name, race->Slots[viewed].Info.Name, sizeof r.Name);
    Label(b + 0.45f, y, b + 0.65f, rowH, Cell("%.31s", r.Name), mine ? &TitleGrey : &TextUnselected);
    Label(b + 0.65f, y, b + 0.7f, rowH, Cell("%.3s", r.CarCode), &LightGrey);
    if (r.BestLap > 0)
      Label(b + 0.7f, y, b + 0.8f, rowH, TimeCell("", r.BestLap), r.BestLap == fastest ? &TitleGrey : &LightGrey);
    if (!qualifying) {
      const char* total;
      const Colour4* colour = &LightGrey;
      if (Disqualified(r)) {
        total = "DISQUALIFIED";
      } else if (r.Laps == winner.Laps) {
        // Cars on the winner's lap show their gap, or the full time with this option bit: 612500
        // against 600000 gives "+" and the time 12500. Cars with fewer laps show laps instead, 18
        // against 20 as "+2 laps".
        if (i == 0 || (Config::ScreenOptions & 0x2000)) {
          total = TimeCell("", r.Time);
          if (i == 0) colour = &TitleGrey;
        } else {
          total = TimeCell("+", r.Time - winner.Time);
        }
      } else {
        const int behind = winner.Laps - r.Laps;
        total = behind == 1 ? "+1 lap" : Cell("+%d laps", behind);
      }
      Label(b + 0.8f, y, b + 0.9f, rowH, total, colour);
    }
    Label(b + 0.9f, y, b + 0.95f, rowH, Cell("%d", r.PitStops), &LightGrey);
    Label(b + 0.95f, y, b + 1.0f, rowH, PenaltyTag(r), &LightGrey);
  }
}

void AddRaceOrder(const GameSession& s, int letterbox) {
  const Race* race = CurrentRace;
  if (!race || race->OrderCount < 2 || !(Config::ScreenOptions & 0x1000)) return;
  CellsUsed = 0;
  const int count = race->OrderCount < Race::MaxSlots ? race->OrderCount : Race::MaxSlots;
  const float rowH = count > 16 ? 0.64f / (float)count : 0.04f;
  const float bottom = 0.95f - (letterbox ? 0.25f : 0.0f);
  const int userNames = CtrlHeld && ShiftHeld;
  for (int i = 0; i < count; ++i) {
    const int slot = race->Order[i];
    if (slot >= race->SlotCount) continue;
    // Rows are counted up from the bottom edge: with 5 cars and no letterbox the first is at 0.95
    // - 0.2 = 0.75 and the last at 0.91. A skipped slot leaves its row empty.
    const float y = bottom - rowH * (float)(count - i);
    const RacePlayer& p = race->Slots[slot];
    const char* name = userNames && p.Info.Connection < ConnectionCount ? Connections[p.Info.Connection].UserName
                                                                        : p.Info.Name;
    // The second test matters when no car is viewed: a slot without a car would otherwise match,
    // null against null.
    const int viewed = CarInSlot(*race, slot) == s.ViewedCar && s.ViewedCar;
    if (viewed) Label(0.775f, y, 0.8f, rowH, "\x9b", &White);
    Label(0.8f, y, 0.95f, rowH, Cell("%s", FormatNameForDisplay(name)), viewed ? &White : &LightGrey);
    if (!viewed) AddGapCell(s.ViewedCar, CarInSlot(*race, slot), y, rowH);
  }
}

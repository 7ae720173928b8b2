// The race interface drawn over the scene each frame: the letterbox bars,
// the centre message (the first of a chain of rules from "exiting..." to
// "Riding with %s"), the timing panel with the lap counter and the place,
// the start-light indicator and the notice line.
#include "race/race_interface.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "graphics/d3d_device.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/in_car_displays.h"
#include "race/race.h"
#include "race/race_mirror.h"
#include "race/race_standings.h"
#include "race/votes.h"
#include "ui/colours.h"
#include "ui/font.h"
#include "ui/interface_colours.h"
#include "ui/panels.h"
#include "ui/text_draw.h"
#include "world/world.h"

// When set, receives each text before it is drawn. The last argument says what x means: 0 the left
// edge, 1 the right edge, 2 the centre.
void (*RaceTextHook)(const char* text, float x, float y, uint32_t colour, int align) = nullptr;

namespace {

constexpr uint32_t HeadingWhite = 0xFFFFFFFFu, OverOrange = 0xFFFF9614u, PenaltyRed = 0xFFFF2828u;
constexpr uint32_t YellowFlag = 0xFFFFFF78u, BlueFlag = 0xFF5050FFu;

void Say(const char* text, float x, float y, float w, float h, uint32_t colour) {
  if (RaceTextHook) RaceTextHook(text, x, y, colour, 0);
  DrawText(text, x, y, w, h, colour, CurrentCodePageIndex);
}

void SayRight(const char* text, float right, float y, float w, float h, uint32_t colour) {
  if (RaceTextHook) RaceTextHook(text, right, y, colour, 1);
  DrawText(text, right - TextWidth(text, w, CurrentCodePageIndex), y, w, h, colour, CurrentCodePageIndex);
}

// The y passed to DrawText is the upper edge, half a height above the line: -0.55 - 0.0625 =
// -0.6125 for the large text.
void SayCentred(const char* text, uint32_t colour, int lower = 0) {
  if (RaceTextHook) RaceTextHook(text, 0.0f, lower ? -0.3f : -0.55f, colour, 2);
  // Centred on the line, in a text run of its own.
  const float w = lower ? 0.03125f : 0.0625f, h = lower ? 0.0625f : 0.125f, centre = lower ? -0.3f : -0.55f;
  DrawText(text, -TextWidth(text, w, TranslationCodePage) / 2, centre - h / 2, w, h, colour, TranslationCodePage);
}

// The alpha bits are forced on, so the text is opaque whatever the setting holds.
uint32_t SplitColour() { return PackArgb(Config::SplitText) | 0xFF000000u; }

int LetterboxShown(const GameSession& s) { return (s.IntroReplay || (Config::ScreenOptions & 4)) && !TripleScreenFlag; }

// Laps of a coded race length (0 for practice and timed races).
int RaceLaps(int length) { return length <= 0 || length > 190 ? 0 : length <= 100 ? length : 10 * length - 900; }

int Qualifying(const Race& race) { return race.QualifyingLength > 0 && race.SessionState == 2; }

const char* const SkillNames[5] = {"NEWBIE", "LEARNER", "OK", "QUICK", "PRO"};

// The race information: configuration, length and skill, for the first
// seconds of the start-light clock.
int RaceInformation(const Race& race, const World& world) {
  const int players = race.SlotCount;
  // Small fields get a shorter display: 3000 for none or one player, 4000 for two or three, 5000
  // from four on.
  const uint32_t shown = players < 4 ? 5000u - 1000u * (uint32_t)((5 - players) / 2) : 5000u;
  if (world.LightClock >= shown) return 0;
  char line[160];
  int n = snprintf(line, sizeof line, "%s ", world.GetConfigName());
  // snprintf returns the length it wanted, so n can pass the end of the buffer. The test then
  // turns later calls into nothing and the line stays cut off but ended.
  auto add = [&](const char* format, auto... values) {
    if (n >= 0 && n < (int)sizeof line) n += snprintf(line + n, sizeof line - (size_t)n, format, values...);
  };
  if (race.Reversed) add("[%s] ", "reversed");
  if (race.HotLapOption) {
    add(": hot lapping");
  } else if (race.RaceLength > 0) {
    if (Qualifying(race)) {
      if (race.QualifyingLength == 1) add(": 1 min qualifying");
      else add(": %d mins qualifying", race.QualifyingLength);
    } else if (race.RaceLength == 1) {
      add(LessonState ? ": training" : ": 1 lap");
    } else if (race.RaceLength > 190) {
      // Lengths above 190 are hours: 191 is one hour, 192 two.
      const int hours = race.RaceLength - 190;
      if (hours == 1) add(": 1 hour");
      else add(": %d hours", hours);
    } else {
      add(": %d laps", RaceLaps(race.RaceLength));
    }
  } else {
    add(": %s", "practice");
  }
  if (!race.HotLapOption && race.SkillLevel < 5) add(" (%s)", SkillNames[race.SkillLevel]);
  SayCentred(line, SplitColour());
  if (race.Wind && std::isfinite(world.WindSpeed)) {
    char wind[64];
    // The factor 3.6 turns metres per second into km/h, so 5 is shown as 18.
    snprintf(wind, sizeof wind, "wind speed %.0f %s", world.WindSpeed * 3.6f, "km/h");
    SayCentred(wind, SplitColour(), 1);
  }
  return 1;
}

void DrawLetterbox() {
  // The screen is 2 units wide, so this is two pixels. The bars reach that far past the edges and
  // leave no uncovered line at the border.
  const float pixel = DisplayWidth > 0 ? 4.0f / (float)DisplayWidth : 0.0f;
  QueueFilledRect(-1.0f - pixel, -1.0f - pixel, 1.0f + pixel, -0.75f, 0xFF000000u);
  QueueFilledRect(-1.0f - pixel, 0.75f, 1.0f + pixel, 1.0f + pixel, 0xFF000000u);
  FlushPanelBatch();
}

// The start lights as three strips of discs at the top left.
void DrawStartLights(const GameSession& s, float panelBottom, float panelTop) {
  const Race* race = CurrentRace;
  const World* world = CurrentWorld;
  if (!race || !world || race->RaceLength == 0 || !(RaceInterfaceShown || LessonState > 1) || !Config::StartLights)
    return;
  // The clock runs at 100 steps a second, so the lights go out two seconds after the start delay:
  // with a delay of 5, at step 700.
  if (race->StepCounter >= (uint32_t)race->StartDelay * 100u + 200u || race->SessionState == 2) return;
  const int lamps = 4;
  // Mode 2 puts the lights at the right, but lessons and races with results fall back to the left.
  const int mode = Config::StartLights == 2 && !LessonState && !race->ResultCount ? 2 : 1;
  const float w = DisplayWidth > 0 ? (float)DisplayWidth : 4.0f, h = DisplayHeight > 0 ? (float)DisplayHeight : 3.0f;
  // Scales the vertical sizes to the screen's shape: 1 at 4:3 and 0.75 at 16:9. A triple screen
  // counts as three screens side by side.
  const float k = TripleScreenFlag ? 4.0f * h / w : 4.0f * h / (3.0f * w);
  const float length = ((float)lamps * 0.058f + 0.022f) * k;
  // y grows downwards, so with the letterbox the strips start at -0.7, below the bar that ends at
  // -0.75.
  float x0 = -0.9f, y0 = panelTop < 1.0f ? -0.7f : -0.9f;
  if (LessonState > 1) y0 = 0.73f - length;
  if (mode == 2) {
    x0 = 0.73f;
    // At the right the lights share the side with the timing panel and are pushed below its last
    // row.
    y0 = std::fmax(y0, panelBottom + 0.04f * k);
  }
  for (int column = 0; column < 3; ++column) {
    const float x = x0 + 0.06f * (float)column;
    QueueFilledRect(x, y0, x + 0.05f, y0 + length, 0x60000000u);
  }
  // The strips are flushed before the discs are drawn so that they lie beneath them.
  FlushPanelBatch();
  for (int column = 0; column < 3; ++column) {
    const float x = x0 + 0.06f * (float)column + 0.025f;
    for (int lamp = 0; lamp < lamps; ++lamp) {
      const uint32_t level = world->Lamps[lamp].Lit ? 240u : 60u;
      // The level goes into the red byte for the first three lamps and the green byte for the
      // fourth; an unlit lamp is dim, not black.
      const uint32_t colour = 0xFF000000u | (lamp < 3 ? level << 16 : level << 8);
      DrawDisc(12, x, y0 + 0.04f * k + 0.058f * k * (float)lamp, 0.018f, colour, 1);
    }
  }
  (void)s;
}

// The notice line at the top left: the key notices, else the frame rate.
void DrawNoticeLine(GameSession* s, int letterbox) {
  if (!RaceInterfaceShown || !(Config::ShowFPS || s->NoticeTime > 0)) return;
  if (s->NoticeTime > 0) {
    // The time runs down only while this line is drawn, so hiding the interface holds a notice
    // back.
    s->NoticeTime -= FrameElapsed;
    if (s->NoticeTime <= 0) {
      // A waiting second notice moves up and gets 4000 of its own; clearing its place keeps it
      // from being shown twice.
      if (s->Notice2[0]) {
        snprintf(s->Notice1, sizeof s->Notice1, "%s", s->Notice2);
        s->Notice2[0] = 0;
        s->NoticeTime = 4000;
      } else {
        s->NoticeTime = 0;
      }
    }
  }
  const uint32_t colour = letterbox ? HeadingWhite : 0xFFA0A0A0u;
  if (s->NoticeTime > 0) {
    if (Config::ShowFPS == 2) SayRight(s->Notice1, 0.98f, -0.99f, 0.03f, 0.06f, colour);
    else Say(s->Notice1, -0.98f, -0.99f, 0.03f, 0.06f, colour);
    return;
  }
  int sum = 0;
  for (int t : FrameTimeRing) sum += t;
  char fps[16];
  // 16000 suits a ring of sixteen frame times in milliseconds: sixteen times 20 sum to 320 and
  // give 50.0. A sum of zero shows 0.0.
  snprintf(fps, sizeof fps, "%.1f", sum > 0 ? 16000.0f / (float)sum : 0.0f);
  SayRight(fps, Config::ShowFPS == 1 ? -0.88f : 0.98f, -0.99f, 0.03f, 0.06f, colour);
}

}  // namespace

// The first rule that applies draws its message and returns, so the order of the tests is the
// order of importance.
void DrawRaceOverlay(GameSession* s, float panelTop) {
  if (!RaceInterfaceShown && LessonState) return;
  const Race* race = CurrentRace;
  const World* world = CurrentWorld;
  const uint32_t colour = SplitColour();
  if (ExitState == 2) return SayCentred("exiting...", colour);
  // Bit 1024 of the clock makes the text blink. In the dark half the chain goes on, so a less
  // important message can appear in between.
  if (s->ReplayHalted && (GameTime & 1024)) return SayCentred("replay OOS error", colour);
  if (GamePaused && (GameTime & 1024)) return SayCentred("paused", colour);
  if (world && world->IsLoading()) return SayCentred(world->ProgressText, colour);
  if (race && !race->CarsLoaded) return SayCentred("car error", colour);
  Car* car = s->ViewedCar;
  if (!car) {
    if (!DedicatedMode) SayCentred("no cars in race", colour);
    return;
  }
  if (car->RemovedFromRace) return SayCentred("RETIRED", colour);
  if (s->Notice3[0]) return SayCentred(s->Notice3, colour);
  if (s->Countdown1 > 0) return SayCentred("YELLOW FLAG", YellowFlag);
  if (s->Countdown2 > 0) return SayCentred("BLUE FLAG", BlueFlag);
  // More than 300 steps driven backwards, three seconds at 100 steps a second.
  if (car->BackwardSteps * 10 > 3000) return SayCentred("WRONG WAY", colour);
  char line[LapTimeTextSize + 48];
  if (car->Finished) {
    if (car->StatusText && car->StatusText[0]) {
      char prefix[48];
      snprintf(prefix, sizeof prefix, "%s in", car->StatusText);
      FormatLapTime(line, prefix, 1, car->RaceTime + car->TimePenalty, 0);
    } else {
      FormatLapTime(line, "", 0, car->RaceTime + car->TimePenalty, 0);
    }
    return SayCentred(line, colour);
  }
  static const char* const Penalties[7] = {nullptr,
                                           "DRIVE-THROUGH PENALTY",
                                           "DRIVE-THROUGH PENALTY",
                                           "STOP-GO PENALTY",
                                           "STOP-GO PENALTY",
                                           "30 SECOND TIME PENALTY",
                                           "45 SECOND TIME PENALTY"};
  if (car->PenaltyDue >= 1 && car->PenaltyDue <= 6) return SayCentred(Penalties[car->PenaltyDue], colour);
  // In state 2 the lap has just been completed and its time is in entry 3; otherwise state 3 gives
  // entry 0 and state 4 entry 1. Lower states fall outside the array and count as no split.
  const int lastLine = car->TimingState == 2 ? 3 : car->TimingState - 3;  // the split shown last
  const int32_t split = lastLine >= 0 && lastLine < 4 ? car->SplitTimes[lastLine] : 0;
  if (car->SplitTimer > 0 && split > 0 && Config::CheckpointText) {
    FormatLapTime(line, car->TimingState == 2 ? "lap time" : "split time", 1, split, 0);
    return SayCentred(line, colour);
  }
  // RaceInformation draws its own lines and returns 1 while its time lasts, which ends the chain.
  if (race && world && RaceInformation(*race, *world)) return;
  if (race && world && world->LightState < 4 && Qualifying(*race)) {
    // Counts down with the lights: states 0 to 3 show 4, 3, 2, 1.
    snprintf(line, sizeof line, "Ready : %d", 4 - world->LightState);
    return SayCentred(line, colour);
  }
  if (car->SplitTimer > 0 && ViewMode != 2) {
    const RacePlayer* slot = car->FindRaceSlot();
    if (slot) {
      snprintf(line, sizeof line, "Riding with %s", FormatNameForDisplay(slot->Info.Name));
      SayCentred(line, colour);
    }
  }
  (void)panelTop;
}

// Returns the y below the last row, which DrawStartLights uses to keep clear of the panel, or -1
// without a car or race.
float DrawRaceHud(GameSession* s, Car* car, int place, float panelTop) {
  const Race* race = CurrentRace;
  if (!car || !race) return -1.0f;
  // The panel starts at -0.98, at -0.92 when the frame rate occupies the right corner, and at
  // -0.73 below the letterbox bar.
  float y0 = Config::ShowFPS == 2 && panelTop == 1.0f ? 0.08f - panelTop : 0.02f - panelTop;
  struct Row {
    const char* Label;
    char Value[LapTimeTextSize];
    uint32_t Colour;
  } rows[12];
  int count = 0;
  uint32_t colour = HeadingWhite;
  auto add = [&](const char* label, int time, uint32_t c) {
    if (count >= 12) return;
    rows[count].Label = label;
    FormatLapTime(rows[count].Value, "", 0, time, 0);
    rows[count].Colour = c;
    ++count;
  };
  const int started = car->TimingState != 1;
  const uint32_t qualifyFrom = (uint32_t)race->StartDelay * 100u;
  if (race->QualifyingLength && race->StepCounter > qualifyFrom) {
    // Time left in hundredths of a second: a delay of 5 and 2 minutes end at step 12500, so step
    // 12000 leaves 500.
    const int left = (int)((race->StartDelay + 60 * race->QualifyingLength) * 100) - (int)race->StepCounter;
    // Overtime shows zero, and the orange stays in use for the best, lap and split rows that
    // follow.
    if (left < 0) colour = OverOrange;
    add("qualify", left < 0 ? 0 : left, colour);
  } else if (started && race->RaceLength) {
    add("total", (int)(car->StepCount - (uint32_t)car->RaceStartStep), colour);
  }
  if (car->BestLap > 0) add("best", car->BestLap, colour);
  if (started && !LessonState) {
    add("lap", car->LapTime, colour);
    // The sectors timed so far, never more than the car stores.
    const int sectors = car->TimingState == 2 ? (CurrentWorld ? CurrentWorld->GetCheckpointCount() : 0)
                                              : car->TimingState - 2;
    // The last sector with a positive time wins, so a sector without one doesn't hide an earlier
    // split.
    int32_t last = 0;
    for (int i = 0; i < sectors && i < 4; ++i)
      if (car->SplitTimes[i] > 0) last = car->SplitTimes[i];
    if (last > 0) add("split", last, colour);
  }
  if (car->TimePenalty) add("penalty", car->TimePenalty, PenaltyRed);
  // The widest value sets the left edge of the column, so the labels beside it line up.
  float left = 0.98f;
  for (int i = 0; i < count; ++i)
    left = std::fmin(left, 0.98f - TextWidth(rows[i].Value, 0.025f, CurrentCodePageIndex));
  float y = y0;
  for (int i = 0; i < count; ++i, y += 0.05f) {
    SayRight(rows[i].Value, 0.98f, y, 0.025f, 0.04f, rows[i].Colour);
    SayRight(rows[i].Label, left - 0.02f, y, 0.03f, 0.04f, rows[i].Colour);
  }
  if (started && !(LessonState && race->RaceLength == 1)) {
    char lap[24];
    // Lengths to 100 are laps and 101 to 190 go in tens: 101 gives 110 laps, 190 gives 1000. Timed
    // races and practice give 0, and the counter then shows no total.
    const int laps = RaceLaps(race->RaceLength);
    if (laps) snprintf(lap, sizeof lap, "%d/%d", car->LapsDone + 1, laps);
    else snprintf(lap, sizeof lap, "%d", car->LapsDone + 1);
    float labelLeft = left - 0.02f;
    for (int i = 0; i < count; ++i)
      labelLeft = std::fmin(labelLeft, left - 0.02f - TextWidth(rows[i].Label, 0.03f, CurrentCodePageIndex));
    const float lapRight = labelLeft - 0.02f;
    SayRight(lap, lapRight, y0, 0.08f, 0.12f, HeadingWhite);
    // A finished car's status text takes precedence over its place; a place of -1 without such a
    // text draws nothing.
    const char* placeText = car->Finished && car->StatusText ? car->StatusText : place >= 0 ? GetPlaceText(place + 1) : nullptr;
    if (placeText)
      SayRight(placeText, lapRight - TextWidth(lap, 0.08f, CurrentCodePageIndex) - 0.04f, y0, 0.08f, 0.12f, YellowFlag);
  }
  (void)s;
  return y;
}

void DrawRaceInterface(GameSession* s, Material* mirror) {
  float top = 1.0f;
  const int letterbox = LetterboxShown(*s);
  if (letterbox) {
    DrawLetterbox();
    top = 0.75f;
  }
  // The intro replay shows the bars and nothing else of the interface.
  if (s->IntroReplay) return;
  DrawOnScreenMirror(*s, mirror, letterbox);
  DrawDashboardFallback();
  DrawSuspensionOverlay(s);
  const Race* race = CurrentRace;
  int place = -1;
  // A place is looked for only with at least two cars in the order; otherwise it stays -1 and
  // isn't drawn.
  if (race && race->OrderCount >= 2 && s->ViewedCar)
    for (int i = 0; i < race->OrderCount && i < Race::MaxSlots; ++i)
      if (CarInSlot(*race, race->Order[i]) == s->ViewedCar) place = i;
  if (OverlayMode == 0) DrawRaceOverlay(s, top);
  float bottom = -1.0f;
  if (s->ViewedCar && (RaceInterfaceShown || LessonState) && OverlayMode == 0)
    bottom = DrawRaceHud(s, s->ViewedCar, place, top);
  // Must follow the timing panel, whose lower edge it needs; without a panel that edge is -1, the
  // top of the screen.
  DrawStartLights(*s, bottom, top);
  if (RaceInterfaceShown) {
    if (race && race->ResultCount && (Config::ScreenOptions & 0x800) && OverlayMode == 0) AddResultsTable(*s, letterbox);
    else AddRaceOrder(*s, letterbox);
  }
  DrawInCarDisplays(s, top);
  DrawNoticeLine(s, letterbox);
}

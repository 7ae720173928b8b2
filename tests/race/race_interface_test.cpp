// The race interface through a recorder of the texts it draws: the centre
// message's priorities, the timing rows and the lap counter and place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/text_helpers.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/race_interface.h"
#include "race/race_standings.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/ui_elements.h"
#include "test_support/session_screen.h"
#include "world/world.h"

namespace {

// One text as the interface asked for it. Text is a copy, so the caller may reuse its buffer after
// the call.
struct Drawn {
  std::string Text;
  float X, Y;
  uint32_t Colour;
  int Align;
};
// Filled by Record in drawing order. It is cleared before each drawing under test, so a search
// sees the texts of that drawing alone.
std::vector<Drawn> Texts;

void Record(const char* text, float x, float y, uint32_t colour, int align) {
  Texts.push_back(Drawn{text, x, y, colour, align});
}

class RaceInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Texts.clear();
    RaceTextHook = Record;
  }
  void TearDown() override {
    // This runs even when a failed ASSERT leaves the test early, so neither the hook nor the pause
    // reaches the next test.
    RaceTextHook = nullptr;
    GamePaused = 0;
  }
  // The centre line of one overlay call, "" when none.
  std::string Centre(GameSession* s) {
    // The whole overlay is drawn and the centre message picked out by its alignment and height.
    // The height is compared exactly, so moving that line in the interface means changing the
    // value here too.
    Texts.clear();
    DrawRaceOverlay(s, 1.0f);
    for (const Drawn& d : Texts)
      if (d.Align == 2 && d.Y == -0.55f) return d.Text;
    return "";
  }
  // The comparison is by content, and the first match wins. The pointer leads into Texts and is
  // good only until the next clear or drawing.
  const Drawn* Find(const char* text) const {
    for (const Drawn& d : Texts)
      if (d.Text == text) return &d;
    return nullptr;
  }
};

// Uses the formatter itself rather than a fixed text, so the tests state times in hundredths and
// do not depend on the format.
std::string Time(int hundredths) {
  char text[LapTimeTextSize];
  FormatLapTime(text, "", 0, hundredths, 0);
  return text;
}

}  // namespace

// Conditions are added without clearing the earlier ones, so each expectation also proves that the
// new message outranks those before it. The order of the steps is therefore part of the test.
TEST_F(RaceInterfaceTest, TheCentreMessageIsTheFirstRuleThatApplies) {
  SessionScreen rig(2);
  GameSession* s = TheSession;
  ASSERT_NE(s, nullptr);
  Car* car = rig.CarAt(0);
  ASSERT_NE(car, nullptr);
  s->ViewedCar = car;
  // With 0 here the overlay says "car error" whatever else is set, as the end of the sequence
  // shows.
  rig.Record->CarsLoaded = 1;
  // From the lowest rule upwards: each one set hides the ones below it.
  car->PenaltyDue = 5;
  EXPECT_EQ(Centre(s), "30 SECOND TIME PENALTY");
  // A step lasts 10 ms, so 301 steps are 3010 ms. The limit itself, 300 steps, does not yet count.
  car->BackwardSteps = 301;
  EXPECT_EQ(Centre(s), "WRONG WAY") << "after 3000 ms driving backwards";
  car->BackwardSteps = 300;
  EXPECT_EQ(Centre(s), "30 SECOND TIME PENALTY") << "not at 3000 ms";
  s->Countdown2 = 100;
  EXPECT_EQ(Centre(s), "BLUE FLAG");
  s->Countdown1 = 100;
  EXPECT_EQ(Centre(s), "YELLOW FLAG");
  snprintf(s->Notice3, sizeof s->Notice3, "%s", "race notice");
  EXPECT_EQ(Centre(s), "race notice");
  car->RemovedFromRace = 1;
  EXPECT_EQ(Centre(s), "RETIRED");
  s->ViewedCar = nullptr;
  EXPECT_EQ(Centre(s), "no cars in race");
  rig.Record->CarsLoaded = 0;
  EXPECT_EQ(Centre(s), "car error");
  // "paused" blinks: 1024 ms shown out of every 2048.
  GamePaused = 1;
  int shown = 0;
  const uint32_t start = GameTime;
  // The 32 samples span exactly one blink period, so 16 of them fall in the shown half wherever in
  // the period the clock starts.
  for (uint32_t t = 0; t < 2048; t += 64) {
    GameTime = start + t;
    shown += Centre(s) == "paused";
  }
  EXPECT_EQ(shown, 1024 / 64);
  // The clock is global and outlives the rig, so it is set back.
  GameTime = start;
  car->RemovedFromRace = 0;
  car->BackwardSteps = 0;
  car->PenaltyDue = 0;
  s->Notice3[0] = 0;
  s->Countdown1 = s->Countdown2 = 0;
}

TEST_F(RaceInterfaceTest, TheRaceInformationShowsLongerWithMorePlayers) {
  const struct {
    int Players;
    uint32_t Shown;
  } cases[] = {{1, 3000}, {2, 4000}, {3, 4000}, {4, 5000}, {8, 5000}};
  // The player count is fixed when the screen is built, so each case needs a new one, and
  // TheSession must be fetched after that.
  for (const auto& c : cases) {
    SessionScreen rig(c.Players);
    GameSession* s = TheSession;
    s->ViewedCar = rig.CarAt(0);
    rig.Record->CarsLoaded = 1;
    rig.Record->RaceLength = 5;
    ASSERT_NE(CurrentWorld, nullptr);
    CurrentWorld->LightClock = c.Shown - 1;
    EXPECT_NE(Centre(s).find(": 5 laps"), std::string::npos) << c.Players;
    // The limit is exclusive: for one player the text is there at 2999 ms and gone at 3000.
    CurrentWorld->LightClock = c.Shown;
    EXPECT_EQ(Centre(s).find(": 5 laps"), std::string::npos) << c.Players;
  }
}

TEST_F(RaceInterfaceTest, TheTimingPanelShowsItsRowsTheLapAndThePlace) {
  SessionScreen rig(2);
  GameSession* s = TheSession;
  Car* car = rig.CarAt(0);
  Race& race = *rig.Record;
  race.RaceLength = 5;
  race.StartDelay = 6;
  car->TimingState = 4;  // the second split crossed
  car->BestLap = 6543;
  car->LapTime = 1234;
  car->SplitTimes[0] = 2000;
  // Splits count from the start of the lap, so the second is the larger one. With two crossed the
  // panel must show 4100, not 2000.
  car->SplitTimes[1] = 4100;
  car->SplitTimes[2] = 7777;  // stored by an earlier lap, not yet this one
  car->TimePenalty = 3000;
  // Two laps done means the third is being driven, hence "3/5" below.
  car->LapsDone = 2;
  Texts.clear();
  // The place is passed counting from zero, so 1 is drawn as "2nd"; the later call passes -1 for
  // no place.
  DrawRaceHud(s, car, 1, 1.0f);
  for (const char* label : {"total", "best", "lap", "split", "penalty"}) EXPECT_NE(Find(label), nullptr) << label;
  ASSERT_NE(Find("best"), nullptr);
  EXPECT_NE(Find(Time(6543).c_str()), nullptr);
  EXPECT_NE(Find(Time(4100).c_str()), nullptr) << "the last split this lap";
  EXPECT_EQ(Find(Time(7777).c_str()), nullptr) << "never a split beyond the ones timed";
  const Drawn* penalty = Find("penalty");
  ASSERT_NE(penalty, nullptr);
  EXPECT_EQ(penalty->Colour, 0xFFFF2828u);
  const Drawn* lap = Find("3/5");
  ASSERT_NE(lap, nullptr) << "the current lap of the race's laps";
  EXPECT_EQ(lap->Colour, 0xFFFFFFFFu);
  const Drawn* place = Find("2nd");
  ASSERT_NE(place, nullptr);
  EXPECT_LT(place->X, lap->X) << "left of the lap counter";

  // Qualifying over: the time left shows 0 and its rows turn orange.
  race.QualifyingLength = 1;
  // At 100 steps a second, the 6 s start delay and one minute of qualifying end at step 6600. This
  // is step 6650, half a second past the end, where the time left must stay at zero instead of
  // going negative.
  race.StepCounter = (6 + 60) * 100 + 50;
  Texts.clear();
  DrawRaceHud(s, car, -1, 1.0f);
  const Drawn* qualify = Find("qualify");
  ASSERT_NE(qualify, nullptr);
  EXPECT_EQ(qualify->Colour, 0xFFFF9614u);
  EXPECT_NE(Find(Time(0).c_str()), nullptr);
  const Drawn* best = Find("best");
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->Colour, 0xFFFF9614u) << "the later rows too";
  EXPECT_EQ(Find("2nd"), nullptr) << "no place without an order";
}

namespace {

// The labels the frame's interface drawing will show, by their text.
const UIElement* Element(const char* text) {
  for (int i = 0; i < ElementCount; ++i)
    if (ElementList[i].Text && !strcmp((const char*)ElementList[i].Text, text)) return &ElementList[i];
  return nullptr;
}

}  // namespace

TEST(RaceStandings, TheResultsTableMarksDisqualificationsPenaltiesAndGaps) {
  SessionScreen rig(3);
  Race& race = *rig.Record;
  race.ResultCount = 3;
  // The cheat has the lowest time but stands last, being disqualified. The second is 61234 - 60000
  // = 1234 behind and holds the fastest lap, so the highlight cannot come from simply marking the
  // winner.
  const RaceResult results[3] = {
      {"Winner", "XRG", 5, 0, RaceResult::Confirmed, 1, {}, 60000, 11000},
      {"Second", "FZ5", 5, 0, RaceResult::Confirmed | RaceResult::Added30, 0, {}, 61234, 10900},
      {"Cheat", "XRG", 5, 0, RaceResult::DisqualifiedDrive, 2, {}, 59000, 11500}};
  for (int i = 0; i < 3; ++i) race.Results[i] = results[i];
  ResetElements();
  AddResultsTable(*TheSession, 0);
  EXPECT_NE(Element("5 LAPS"), nullptr);
  EXPECT_NE(Element("DISQUALIFIED"), nullptr);
  EXPECT_NE(Element("\x95"), nullptr) << "the disqualified place";
  EXPECT_NE(Element("[DT]"), nullptr);
  EXPECT_NE(Element("[30]"), nullptr);
  char gap[LapTimeTextSize];
  FormatLapTime(gap, "+", 0, 1234, 0);
  EXPECT_NE(Element(gap), nullptr) << "the second's gap to the winner";
  char best[LapTimeTextSize];
  FormatLapTime(best, "", 0, 10900, 0);
  const UIElement* fastest = Element(best);
  ASSERT_NE(fastest, nullptr);
  // Colours are compared by address: the element must refer to the shared TitleGrey itself.
  EXPECT_EQ(fastest->Colour, &TitleGrey) << "the fastest lap of all";
  const UIElement* heading = Element("DRIVER");
  ASSERT_NE(heading, nullptr);
  EXPECT_FLOAT_EQ(heading->Y0, -0.7f);
  ResetElements();
  AddResultsTable(*TheSession, 1);
  EXPECT_FLOAT_EQ(Element("DRIVER")->Y0, -0.45f) << "under the letterbox";
  race.ResultCount = 0;
  ResetElements();
}

TEST(RaceStandings, TheRaceOrderListsTheCarsWithTheViewedOneMarked) {
  SessionScreen rig(3);
  Race& race = *rig.Record;
  TheSession->ViewedCar = rig.CarAt(2);
  race.OrderCount = 3;
  // The order holds slot indexes with the leader first, so Car2 leads and Car1 is last. The leader
  // is also the viewed car, which is why it is expected in white.
  race.Order[0] = 2, race.Order[1] = 0, race.Order[2] = 1;
  const int saved = Config::ScreenOptions;
  Config::ScreenOptions |= 0x1000;
  ResetElements();
  AddRaceOrder(*TheSession, 0);
  const UIElement* first = Element("Car2");
  const UIElement* last = Element("Car1");
  ASSERT_TRUE(first && last);
  EXPECT_LT(first->Y0, last->Y0) << "the leader on top";
  EXPECT_FLOAT_EQ(last->Y1, 0.95f) << "the list ends at the bottom";
  EXPECT_EQ(first->Colour, &White);
  EXPECT_EQ(last->Colour, &LightGrey);
  EXPECT_NE(Element("\x9b"), nullptr);
  // Clears the option bit whatever the saved value held, so the list must stay empty here.
  Config::ScreenOptions = saved & ~0x1000;
  ResetElements();
  AddRaceOrder(*TheSession, 0);
  EXPECT_EQ(ElementCount, 0) << "off without its option";
  Config::ScreenOptions = saved;
}

// The one results table: places with penalties, confirmation while cars
// could still pass, the announcements and sounds, qualifying entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "physics/car.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "race/track_path.h"
#include "sound/interface_sound.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "ui/text_table.h"
#include "world/world.h"

namespace {

// The sound hook captures nothing, so the numbers it receives are collected at file level, in the
// order played. Each ResultsRig empties the list before it installs the hook.
std::vector<int> Sounds;

// Publishes a race as CurrentRace with its slots pointing at the rig's own cars. Members are
// destroyed in reverse order, so the cars go before the race; the destructor therefore clears the
// slot pointers first. Thirteen cars are one more than an offline table holds.
struct ResultsRig {
  Race race;
  Car cars[13];
  explicit ResultsRig(int players) {
    InitTextPalette();
    ClearMessages();
    Sounds.clear();
    SetInterfaceSoundHook([](int n) { Sounds.push_back(n); });
    race.SlotCount = players;
    for (int i = 0; i < players; ++i) {
      race.Slots[i].Car = &cars[i];
      // Slot 0 is the local human and the rest are computer drivers, so the local winner's sound
      // can be provoked by letting slot 0 win.
      race.Slots[i].Info.Kind = i == 0 ? PlayerInfo::LocalHuman : PlayerInfo::LocalAI;
      snprintf(race.Slots[i].Info.Name, sizeof race.Slots[i].Info.Name, "Driver %d", i);
    }
    CurrentRace = &race;
  }
  ~ResultsRig() {
    for (auto& s : race.Slots) s.Car = nullptr;
    CurrentRace = nullptr;
    SetInterfaceSoundHook(nullptr);
  }
  // Finishes the slot's car as its timing would.
  void Finish(int slot, int32_t time, int laps) {
    // The car's own counters are set before the submission because the table also reads laps and
    // totals from the cars, both to sweep in late crossings and to judge who could still pass.
    cars[slot].LapsDone = (uint16_t)laps;
    cars[slot].TotalTime = time;
    race.SubmitFinish(slot, time, laps);
  }
  std::string Names() const {
    std::string s;
    // Cuts the seven characters of "Driver " so that the table order reads as slot digits, such as
    // "1 0 2 " with a trailing space. A result name shorter than seven characters would make
    // substr throw.
    for (int i = 0; i < race.ResultCount; ++i) s += std::string(race.Results[i].Name).substr(7) + " ";
    return s;
  }
};

// Returns the message lines that hold text, in display order. Empty lines are skipped, so a test
// can compare the whole screen with a short list.
std::vector<std::string> Shown() {
  std::vector<std::string> texts;
  for (const MessageLine& m : ShownMessages)
    if (m.Text[0]) texts.emplace_back(m.Text);
  return texts;
}

TEST(RaceResults, PlacesGoByLapsThenTimeWithPenalties) {
  const struct {
    const char* what;
    // Penalty kinds as they stand on the car at the finish: 5 and 6 add time, while 2 and 4 are
    // penalties that had to be served and now disqualify.
    uint8_t penalty[3];
    // Hundredths of a second. With kind 6, 10000 + 4500 = 14500 drops behind 14000. With kind 5,
    // 9000 + 3000 = 12000 drops behind 10000, although 9000 alone would have led.
    int32_t time[3];
    int laps[3];
    const char* order;
    uint8_t flags[3];  // of the entries in order
  } cases[] = {
      {"equal laps and time keep the first", {0, 0, 0}, {5000, 5000, 5000}, {5, 5, 5}, "0 1 2 ", {0, 0, 0}},
      {"45 s added to a car 40 s ahead", {6, 0, 0}, {10000, 14000, 20000}, {5, 5, 5}, "1 0 2 ", {0, RaceResult::Added45, 0}},
      {"30 s added", {0, 5, 0}, {10000, 9000, 20000}, {5, 5, 4}, "0 1 2 ", {0, RaceResult::Added30, 0}},
      {"a drive-through left unserved is appended", {2, 0, 0}, {1000, 9000, 8000}, {5, 5, 5}, "2 1 0 ",
       {0, 0, RaceResult::DisqualifiedDrive}},
      {"a stop-go left unserved", {0, 4, 0}, {1000, 900, 8000}, {5, 5, 4}, "0 2 1 ", {0, 0, RaceResult::DisqualifiedStop}},
      {"more laps first", {0, 0, 0}, {9000, 9000, 1000}, {5, 6, 4}, "1 0 2 ", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    ResultsRig rig(3);
    // Penalties go onto the cars before any submission, because SubmitFinish works them into the
    // time and flags of the entry it makes.
    for (int i = 0; i < 3; ++i) rig.cars[i].PenaltyDue = c.penalty[i];
    // Submitted in slot order, none later than the first (no late crossings).
    for (int i = 0; i < 3; ++i) rig.race.SubmitFinish(i, c.time[i], c.laps[i]);
    EXPECT_EQ(rig.Names(), c.order) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.race.Results[i].ResultFlags, c.flags[i]) << c.what << " " << i;
    for (const Car& car : rig.cars)
      if (&car < rig.cars + 3) EXPECT_EQ(car.Finished, 1);
  }
  ResultsRig rig(3);
  rig.cars[0].PenaltyDue = 6;
  rig.race.SubmitFinish(0, 6000, 5);
  // The stored time already contains the penalty: 6000 + 4500 = 10500.
  EXPECT_EQ(rig.race.Results[0].Time, 10500);
  EXPECT_EQ(rig.race.ConfirmationStep, 100) << "a second after the finish";
  // Nine laps in 100 would lead the table if the slot were accepted, but slot 7 has no car here
  // and the call must leave the count alone.
  rig.race.SubmitFinish(7, 100, 9);  // no such slot
  EXPECT_EQ(rig.race.ResultCount, 1);
}

TEST(RaceResults, AFullTableTakesNoMoreFinishers) {
  ResultsRig rig(13);  // offline: 12 players at most
  // Times rise with the slot number, so the thirteenth car is both the last to submit and the
  // slowest. It is refused, and its Finished flag stays 0.
  for (int i = 0; i < 13; ++i) rig.race.SubmitFinish(i, 1000 + i, 1);
  EXPECT_EQ(rig.race.ResultCount, 12);
  EXPECT_EQ(rig.cars[12].Finished, 0);
  for (int i = 0; i < 13; ++i) rig.race.SubmitLapTime(i, 500, 0);
  EXPECT_EQ(rig.race.ResultCount, 12) << "a full table takes no lap either";
}

// The first finish also looks at the other cars. Slot 1 never submits anything, yet it gets an
// entry because it has five laps and its total of 10050 lies after the winning 10000.
TEST(RaceResults, TheWinnersFinishTakesCarsThatCrossedLater) {
  ResultsRig rig(3);
  rig.cars[1].LapsDone = 5;
  rig.cars[1].TotalTime = 10050;  // its crossing was reported after the winner's time
  rig.cars[2].LapsDone = 4;
  rig.cars[2].TotalTime = 9900;  // earlier: still racing
  rig.Finish(0, 10000, 5);
  EXPECT_EQ(rig.Names(), "0 1 ");
  EXPECT_EQ(rig.cars[1].Finished, 1);
  EXPECT_EQ(rig.race.Results[1].Time, 10050);
  EXPECT_EQ(rig.cars[2].Finished, 0);
}

TEST(RaceResults, AnEntryStaysOpenWhileACarCouldPassIt) {
  ResultsRig rig(3);
  rig.cars[1].LapsDone = 4;
  rig.cars[2].LapsDone = 3;
  rig.Finish(0, 10000, 5);
  // A finish at step 0 sets the confirmation for step 100. Step 99 is still too early and step 100
  // itself counts as due.
  rig.race.StepCounter = 99;
  EXPECT_EQ(rig.race.IsConfirmationDue(), 0);
  rig.race.StepCounter = 100;
  ASSERT_EQ(rig.race.IsConfirmationDue(), 1);
  rig.race.ConfirmResults();
  EXPECT_EQ(rig.race.Results[0].ResultFlags, RaceResult::Confirmed) << "nobody can reach five laps first";
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Driver 0^8 won the race"}));
  EXPECT_EQ(Sounds, (std::vector<int>{5, 2})) << "the local winner's sound, then the confirmation's";
  EXPECT_EQ(rig.cars[0].StatusText, std::string("WINNER"));

  // Slot 2 finishes a lap down while slot 1, on that lap already, still races.
  rig.cars[1].LapsDone = 5;
  ClearMessages();
  Sounds.clear();
  rig.Finish(2, 11000, 4);
  rig.race.StepCounter = 300;
  rig.race.ConfirmResults();
  // Announced without Confirmed means the provisional message is out but the place may change. The
  // entry stays pending and the next look moves to 300 + 100 = 400.
  EXPECT_EQ(rig.race.Results[1].ResultFlags, RaceResult::Announced);
  EXPECT_EQ(rig.race.ResultsPending, 1);
  EXPECT_EQ(rig.race.ConfirmationStep, 400) << "looked at again a second later";
  rig.race.ConfirmResults();  // announced once only
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Driver 2^8 finished 1 lap behind"}));
  EXPECT_EQ(ShownMessages[0].Colour, &LightGrey);

  // The late crossing passes it: slot 1 enters in front and both confirm.
  rig.Finish(1, 10500, 5);
  EXPECT_EQ(rig.Names(), "0 1 2 ");
  ClearMessages();
  rig.race.ConfirmResults();
  // The wording depends on the flags: slot 1 is new and gets the ordinary message, while slot 2
  // was announced before and gets its final position instead.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Driver 1^8 finished 2nd", "Driver 2^8's final position is 3rd"}));
  EXPECT_EQ(ShownMessages[0].Colour, &Peach);
  EXPECT_EQ(rig.race.ResultsPending, 0);
}

TEST(RaceResults, DisqualifiedLoneAndUnknownFinishers) {
  {
    ResultsRig rig(2);
    rig.cars[1].PenaltyDue = 2;
    // The disqualified car submits first and with the lower time, yet slot 0 must still be entered
    // above it and win.
    rig.Finish(1, 9000, 5);
    rig.Finish(0, 9500, 5);
    // The step counter has not been advanced to 100, so this shows that ConfirmResults does not
    // check the wait itself; that is asked through IsConfirmationDue. However the work falls over
    // the two calls, each entry may produce one line.
    rig.race.ConfirmResults();
    rig.race.ConfirmResults();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Driver 0^8 won the race", "Driver 1^8 is disqualified"}));
    EXPECT_EQ(rig.cars[1].StatusText, std::string("DISQUALIFIED"));
  }
  {
    ResultsRig rig(1);
    rig.Finish(0, 9000, 3);
    rig.race.ConfirmResults();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Driver 0^8 finished"}));
    EXPECT_EQ(rig.cars[0].StatusText, Text(T_3a_cpfinish)) << "no place text for a lone driver";
  }
  {
    ResultsRig rig(2);
    rig.Finish(1, 9000, 3);
    // The result keeps the name "Driver 1" from the finish. Renaming the slot afterwards leaves
    // that entry without a matching player, which gives the unknown text.
    snprintf(rig.race.Slots[1].Info.Name, 24, "Gone");
    rig.race.ConfirmResults();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Unknown finisher"}));
    EXPECT_EQ(ShownMessages[0].Colour, &LightRed);
  }
}

// A zero third argument ranks by lap time and a nonzero one by the route total. In both modes a
// player has one entry, which a slower attempt leaves unchanged.
TEST(RaceResults, QualifyingLapsKeepEachPlayersBest) {
  ResultsRig rig(3);
  rig.race.SubmitLapTime(1, 5000, 0);
  rig.race.SubmitLapTime(1, 5200, 0);  // slower: kept out
  rig.race.SubmitLapTime(0, 5100, 0);
  rig.race.SubmitLapTime(1, 4900, 0);  // better: replaces
  EXPECT_EQ(rig.Names(), "1 0 ");
  EXPECT_EQ(rig.race.Results[0].BestLap, 4900);
  EXPECT_EQ(rig.race.Results[1].BestLap, 5100);
  EXPECT_TRUE(Sounds.empty()) << "lap times alone are silent";
  // Timed-route totals: first among several 5, another place 6, appended 2.
  rig.race.ClearResults();
  // The lap times are all equal, so the totals decide. Slot 0 is appended (sound 2), 19000 goes in
  // front (5), 19500 lands between them (6), and the 25000 is slower than slot 2's own entry and
  // stays silent.
  rig.race.SubmitLapTime(0, 3000, 20000);
  rig.race.SubmitLapTime(1, 3000, 19000);
  rig.race.SubmitLapTime(2, 3000, 19500);
  rig.race.SubmitLapTime(2, 3000, 25000);
  EXPECT_EQ(rig.Names(), "1 2 0 ");
  EXPECT_EQ(Sounds, (std::vector<int>{2, 5, 6}));
}

// Places 1 to 12 have texts. Values on either side, including 0 and negatives, give "unclassified"
// rather than reading outside the list.
TEST(RaceResults, PlaceTexts) {
  ResultsRig rig(1);
  const struct {
    int place;
    const char* text;
  } table[] = {{0, "unclassified"}, {1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"},
               {12, "12th"},        {13, "unclassified"}, {-1, "unclassified"}};
  for (const auto& row : table) EXPECT_STREQ(GetPlaceText(row.place), row.text) << row.place;
}

TEST(RaceResults, HotLapInvalidation) {
  ResultsRig rig(1);
  // Validity goes from 1, valid, to 2, invalid. The wall and ground reasons spoil the next lap as
  // well, while the wrong way spoils the current one alone.
  const struct {
    int reason;
    int current, next;
    const char* text;
  } table[] = {{1, 2, 2, "Hot lap invalid (wall)"}, {3, 2, 1, "Hot lap invalid (wrong way)"},
               {0, 2, 2, "Hot lap invalid (ground)"}};
  for (const auto& row : table) {
    ClearMessages();
    rig.race.CurrentLapValid = rig.race.NextLapValid = 1;
    rig.race.InvalidateHotLap(row.reason);
    EXPECT_EQ(rig.race.CurrentLapValid, row.current);
    EXPECT_EQ(rig.race.NextLapValid, row.next);
    EXPECT_EQ(Shown(), (std::vector<std::string>{row.text}));
  }
  ClearMessages();
  // The last row left both laps at 2, so this call finds no valid lap and must stay quiet.
  rig.race.InvalidateHotLap(2);  // nothing left to invalidate: no message
  EXPECT_TRUE(Shown().empty());
}

// The order: most laps first, then the farther past the finish node round
// the path; ties keep slot order; empty without a timed path or a race.
TEST(RaceResults, TheOrderGoesByLapsThenDistancePastTheFinish) {
  ResultsRig rig(4);
  World world;
  TrackPath path;
  PathNode nodes[40];
  path.Nodes = nodes;
  path.NodeCount = 40;
  path.FinishNode = 10;
  world.Path = &path;
  CurrentWorld = &world;
  // A nonzero length is needed, since practice yields no order at all.
  rig.race.RaceLength = 5;
  const struct {
    int laps, node;
  } cars[4] = {{1, 12}, {1, 5}, {2, 11}, {1, 5}};  // node 5 is 35 past the finish, 12 only 2
  for (int i = 0; i < 4; ++i) {
    rig.cars[i].LapsDone = (uint16_t)cars[i].laps;
    rig.cars[i].Follower->Path = &path;
    rig.cars[i].Follower->Node = cars[i].node;
  }
  rig.race.UpdateOrder();
  ASSERT_EQ(rig.race.OrderCount, 4);
  // Distance wraps at 40 nodes: node 5 gives 5 - 10 + 40 = 35. Slot 2 leads on laps, slots 1 and 3
  // tie at 35 and stay in slot order, and slot 0 trails with 2.
  const int expected[4] = {2, 1, 3, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.race.Order[i], expected[i]) << i;
  path.FinishNode = -1;
  rig.race.UpdateOrder();
  EXPECT_EQ(rig.race.OrderCount, 0) << "no finish node";
  path.FinishNode = 10;
  rig.race.RaceLength = 0;
  rig.race.UpdateOrder();
  EXPECT_EQ(rig.race.OrderCount, 0) << "practice";
  // The world, path and nodes live on the stack, so each borrowed pointer is dropped before they
  // go out of scope. ResultsRig does not reset CurrentWorld.
  world.Path = nullptr;
  path.Nodes = nullptr;
  path.NodeCount = 0;
  for (Car& car : rig.cars) car.Follower->Path = nullptr;
  CurrentWorld = nullptr;
}

// A race start resets the hot-lap mode for a lone local driver offline and
// clears the results unless asked to keep them.
TEST(RaceResults, TheResetSetsHotLapModeAndClearsTheResults) {
  // Hot-lap mode needs the option on, a single player and a local human; each later row fails one
  // of these. Either keep or layoutStart is enough to preserve the results.
  const struct {
    int hotLapOption, players, kind, keep, layoutStart;
    int mode, results;
  } cases[] = {{1, 1, PlayerInfo::LocalHuman, 0, 0, 1, 0}, {1, 2, PlayerInfo::LocalHuman, 0, 0, 0, 0},
               {1, 1, PlayerInfo::LocalAI, 1, 0, 0, 1},    {0, 1, PlayerInfo::LocalHuman, 0, 1, 0, 1}};
  for (const auto& c : cases) {
    ResultsRig rig(c.players);
    rig.race.Slots[0].Info.Kind = (uint8_t)c.kind;
    rig.race.HotLapOption = (uint8_t)c.hotLapOption;
    rig.race.LayoutStartActive = (uint8_t)c.layoutStart;
    rig.race.SubmitFinish(0, 1000, 1);
    // A stale order count, so that the zero checked after Reset proves it was cleared.
    rig.race.OrderCount = 2;
    rig.race.Reset(c.keep);
    EXPECT_EQ(rig.race.HotLapMode, c.mode);
    EXPECT_EQ(rig.race.NextLapValid, c.mode);
    EXPECT_EQ(rig.race.ResultCount, c.results);
    EXPECT_EQ(rig.race.OrderCount, 0);
    EXPECT_EQ(rig.race.ResultsPending, 0);
  }
}

// Long after a finish, a car stopped for more than 8 s that has no more
// laps than the result is asked out of the race, one a call.
TEST(RaceResults, ACarStoppedAfterTheFinishIsAskedOut) {
  ResultsRig rig(3);
  rig.Finish(0, 10000, 3);
  for (int i = 1; i < 3; ++i) {
    rig.cars[i].LapsDone = 2;
    rig.cars[i].Stopped = 1;
    rig.cars[i].StoppedStep = 1000;
    rig.cars[i].StepCount = 1700;
  }
  EXPECT_EQ(rig.race.CheckStoppedAfterFinish(), 0) << "stopped 7 s only";
  // 1801 - 1000 = 801 steps, just over the 800 that make 8 s. Slot 1 stays at 700, so a single car
  // qualifies for the request.
  rig.cars[2].StepCount = 1801;
  EXPECT_EQ(rig.race.CheckStoppedAfterFinish(), 1);
  rig.race.SessionState = 2;
  EXPECT_EQ(rig.race.CheckStoppedAfterFinish(), 0) << "not in qualifying";
  rig.race.SessionState = 0;
  rig.race.Results[0].ResultFlags |= RaceResult::Confirmed;
  EXPECT_EQ(rig.race.CheckStoppedAfterFinish(), 0) << "the result is confirmed";
}

}  // namespace

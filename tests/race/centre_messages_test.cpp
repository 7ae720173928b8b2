// The centre messages that follow the race's state, through a recorder of
// the texts the interface draws: the pending vote's countdown, the yellow
// flag raised by a hazard ahead, the pit-stop lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/globals.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "race/race_interface.h"
#include "race/track_path.h"
#include "race/votes.h"
#include "test_support/session_screen.h"
#include "world/world.h"

namespace {

// One text the overlay drew, kept with its height because the tests tell the upper line (-0.55)
// from the lower one (-0.3) by Y alone.
struct Line {
  std::string Text;
  float Y;
  uint32_t Colour;
};
std::vector<Line> Lines;

// Only texts with align 2 are kept, so whatever else the overlay draws cannot be mistaken for a
// centre message.
void Record(const char* text, float, float y, uint32_t colour, int align) {
  if (align == 2) Lines.push_back(Line{text, y, colour});
}

// The hook, the pending action and its countdown are globals. TearDown clears them so that a
// countdown left by one test cannot cover the messages the next one expects.
class CentreMessages : public ::testing::Test {
 protected:
  void SetUp() override { RaceTextHook = Record; }
  void TearDown() override {
    RaceTextHook = nullptr;
    PendingAction = ActionNone;
    ActionCountdown = 0;
  }
  // The upper and lower lines of one overlay call.
  void Draw(GameSession* s) {
    // Emptied before each call, so At sees the lines of the latest overlay alone.
    Lines.clear();
    DrawRaceOverlay(s, 1.0f);
  }
  // Gives the first recorded text at exactly this height, or an empty string when there is none,
  // which lets a case expect "no line" by naming "". The comparison is exact, so the heights asked
  // for must equal the ones the overlay passes.
  std::string At(float y) const {
    for (const Line& l : Lines)
      if (l.Y == y) return l.Text;
    return "";
  }
};

}  // namespace

// The viewed car stays retired throughout, so RETIRED is the message underneath and each case
// shows whether the vote covers it.
TEST_F(CentreMessages, TheVoteCountdownOutranksTheRaceMessages) {
  SessionScreen rig(2);
  GameSession* s = TheSession;
  s->ViewedCar = rig.CarAt(0);
  rig.Record->CarsLoaded = 1;
  rig.CarAt(0)->RemovedFromRace = 1;
  // The number shown is the whole hundreds of the countdown plus one: 250 gives 2 + 1 = 3, 99
  // gives 0 + 1 = 1 and 100 gives 1 + 1 = 2. At 0 the vote line goes even though the action is
  // still set.
  const struct {
    int Action, Countdown;
    const char* Text;
  } cases[] = {{ActionEnd, 250, "Race ENDS : 3"},
               {ActionRestart, 99, "Race RESTARTS : 1"},
               {ActionQualify, 100, "Qualifying STARTS : 2"},
               {ActionEnd, 0, "RETIRED"},  // the countdown ran out
               {ActionNone, 300, "RETIRED"}};
  for (const auto& c : cases) {
    PendingAction = c.Action;
    ActionCountdown = c.Countdown;
    Draw(s);
    EXPECT_EQ(At(-0.55f), c.Text) << c.Action << " " << c.Countdown;
  }
  rig.CarAt(0)->RemovedFromRace = 0;
}

// The distance is counted forwards along the path and wraps at its 100 nodes: from 95 to 5 is 10
// nodes ahead, while from 10 to 5 is 95 ahead and so too far.
TEST_F(CentreMessages, AHazardUpToThirtyNodesAheadRaisesTheYellowFlag) {
  SessionScreen rig(2);
  GameSession* s = TheSession;
  Car* viewed = rig.CarAt(0);
  Car* other = rig.CarAt(1);
  ASSERT_NE(CurrentWorld, nullptr);
  s->ViewedCar = viewed;
  rig.Record->CarsLoaded = 1;
  TrackPath path;
  path.NodeCount = 100;
  // The world is about to point at a path on this test's stack, so its own path is kept and put
  // back before the test ends.
  TrackPath* kept = CurrentWorld->InfoPath;
  const struct {
    int Own, Other, Flagged;
    float Speed;
    int Yellow;
  } cases[] = {
      {10, 20, 1, 30.0f, 1},  {10, 40, 1, 30.0f, 1},  {10, 41, 1, 30.0f, 0},  // 30 nodes at most
      {10, 10, 1, 30.0f, 0},  {10, 5, 1, 30.0f, 0},                           // level or behind
      {95, 5, 1, 30.0f, 1},                                                   // ahead over the path's end
      {10, 20, 0, 30.0f, 0},                                                  // not a hazard
      {10, 20, 1, 0.5f, 0},                                                   // the viewed car is slow
  };
  // The first pass has no path, and then no case may raise the flag, whatever the nodes say.
  for (int withPath = 0; withPath < 2; ++withPath) {
    CurrentWorld->InfoPath = withPath ? &path : nullptr;
    for (const auto& c : cases) {
      // A raised flag leaves 100 here, so it is cleared to keep one case's flag from showing in
      // the next.
      s->Countdown1 = 0;
      viewed->Follower->Node = c.Own;
      other->Follower->Node = c.Other;
      // Bit 1 (value 2) marks the hazard; bit 0 is the blue flag used further down.
      other->FlagBits = c.Flagged ? 2 : 0;
      viewed->Speed = c.Speed;
      Draw(s);
      const int yellow = withPath && c.Yellow;
      EXPECT_EQ(At(-0.55f) == "YELLOW FLAG", yellow == 1) << c.Own << " " << c.Other << " path " << withPath;
      EXPECT_EQ(s->Countdown1, yellow ? 100 : 0);
    }
  }
  CurrentWorld->InfoPath = kept;
  other->FlagBits = 0;
  s->Countdown1 = 0;
  // The blue-flag bit of the viewed car holds the blue flag.
  viewed->FlagBits = 1;
  Draw(s);
  EXPECT_EQ(At(-0.55f), "BLUE FLAG");
  EXPECT_EQ(s->Countdown2, 100);
  viewed->FlagBits = 0;
  s->Countdown2 = 0;
}

// The upper line is built from the stage, the penalty and the time since the stop began, the lower
// one from the job while the stage is 2.
TEST_F(CentreMessages, APitStopShowsItsSecondsAndTheWorkInProgress) {
  SessionScreen rig(2);
  GameSession* s = TheSession;
  Car* car = rig.CarAt(0);
  s->ViewedCar = car;
  rig.Record->CarsLoaded = 1;
  // Elapsed is in steps of a hundredth of a second and the seconds are cut, not rounded: 150 shows
  // 1 and 1250 shows 12. With penalty 4 the text turns from [penalty] to [finished] between 999
  // and 1000 steps.
  const struct {
    int Work, Stage, Penalty, Elapsed;
    const char *Upper, *Lower;
  } cases[] = {
      {1, 2, 0, 150, "PIT STOP : 1", "STOP"},
      {2, 2, 0, 300, "PIT STOP : 3", "DAMAGE TO FRONT"},
      {5, 2, 0, 400, "PIT STOP : 4", "LEFT FRONT TYRE CHANGE"},
      {12, 2, 0, 400, "PIT STOP : 4", "DAMAGE TO RIGHT REAR"},
      {13, 2, 0, 400, "PIT STOP : 4", "RIGHT REAR TYRE CHANGE"},
      {14, 2, 0, 400, "PIT STOP : 4", "MINOR DAMAGE"},
      {15, 2, 0, 400, "PIT STOP : 4", "MAJOR DAMAGE"},
      {16, 2, 0, 400, "PIT STOP : 4", "SETUP CHANGES"},
      {17, 2, 0, 1250, "PIT STOP : 12", "REFUELLING"},
      {17, 4, 0, 1300, "PIT STOP [finished] : 13", ""},
      {1, 4, 2, 200, "PIT STOP [no work] : 2", ""},        // a drive-through served
      {1, 4, 4, 999, "PIT STOP [penalty] : 9", ""},        // a stop-go being served
      {1, 4, 4, 1000, "PIT STOP [finished] : 10", ""},     // and served
      {0, 0, 0, 0, "", ""},                                 // no stop
  };
  for (const auto& c : cases) {
    car->PitJob = c.Work;
    car->PitState = c.Stage;
    car->PenaltyDue = (uint8_t)c.Penalty;
    // The stop starts at a step other than zero, so the seconds come out right only if they are
    // taken from the difference: 5400 - 5000 = 400 steps, shown as 4.
    car->PitStopStep = 5000;
    car->StepCount = 5000 + c.Elapsed;
    Draw(s);
    const std::string upper = At(-0.55f);
    if (c.Work) {
      EXPECT_EQ(upper, c.Upper) << c.Work << "/" << c.Stage;
      EXPECT_EQ(At(-0.3f), c.Lower) << c.Work << "/" << c.Stage;
    } else {
      // Without a job another message may use this height, so only the absence of a pit text is
      // checked.
      EXPECT_EQ(upper.find("PIT STOP"), std::string::npos);
    }
  }
  // A car driven elsewhere shows its pit flag alone.
  car->RemoteCar = 1;
  // The last case left the job at 0, so the text can come only from this flag, and it carries no
  // seconds.
  car->RemotePitStop = 1;
  Draw(s);
  EXPECT_EQ(At(-0.55f), "PIT STOP");
  car->RemotePitStop = 0;
  car->RemoteCar = 0;
}

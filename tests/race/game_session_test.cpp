/*
 * Runs whole game sessions by handing frames a number of milliseconds, which the session turns
 * into 10 ms steps, and checks the race's counter, the cars and the globals afterwards. Requests
 * to end, restart or pause go in as queued packets and take effect only after further steps, so
 * those tests run several frames before looking. A session that stops is torn down by a following
 * frame, after which TheSession is null. Flags such as GamePaused, LessonState and ExitState
 * outlive a session.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "frame/globals.h"
#include "frame/screen.h"
#include "graphics/backdrop_stack.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "physics/car_tables.h"
#include "race/game_session.h"
#include "race/game_step.h"
#include "race/race.h"
#include "race/votes.h"
#include "ui/message_lines.h"
#include "test_support/last_message.h"
#include "test_support/session_screen.h"

namespace {

// The sessions run on the flat test world with computer-driven slots
// (test_support/session_screen.h); no script is set, so the cars stand.
using SessionRig = SessionScreen;

// Time left over from a frame is carried to the next: 5 ms gives no step, 10 more make 15 and give
// one, and 25 on top of the remaining 5 give three, so the counter reads 4. The 1000 ms frame adds
// its full 100 steps.
TEST(GameSession, CatchUpRunsTheStepsTheClockAsksFor) {
  SessionRig rig(1);
  ASSERT_NE(TheSession, nullptr);
  ASSERT_NE(CarInSlot(*rig.Record, 0), nullptr);
  rig.Frame(250);  // a car's creation time: the clock has not started
  EXPECT_EQ(rig.Record->StepCounter, 0u);
  const struct {
    int ms;
    uint32_t steps;
  } frames[] = {{0, 0}, {5, 0}, {10, 1}, {25, 4}, {1000, 104}, {0, 104}};
  for (const auto& f : frames) {
    rig.Frame(f.ms);
    EXPECT_EQ(rig.Record->StepCounter, f.steps) << f.ms;
    EXPECT_EQ(TheSession->StepCount, f.steps) << f.ms;
  }
  GamePaused = 1;
  // The network clock takes these 100 ms as 10 steps, from 104 to 114, while the race stands.
  rig.Frame(100);
  EXPECT_EQ(rig.Record->StepCounter, 104u) << "paused offline the counter stands";
  EXPECT_EQ(NetStepClock, 114u) << "the network steps go on";
  GamePaused = 0;
  // One step for 10 ms: the time spent paused is not caught up.
  rig.Frame(10);
  EXPECT_EQ(rig.Record->StepCounter, 105u);
}

// Calls GameStep directly, so each call is exactly one step and no clock is involved.
TEST(GameSession, StoppedOrHaltedStepsMoveOnlyTheCounterOrNothing) {
  SessionRig rig(2);
  GameSession* s = TheSession;
  Car* car = CarInSlot(*rig.Record, 1);
  ASSERT_NE(car, nullptr);
  car->LapsDone = 1;
  rig.Record->Order[0] = 0, rig.Record->Order[1] = 1;
  rig.Record->OrderCount = 2;
  // Two steps short of 128, where the running order is rebuilt; the order filled in above has to
  // survive the step to 127.
  rig.Record->StepCounter = 126;
  GameStep(s, 2);
  EXPECT_EQ(rig.Record->OrderCount, 2) << "not rebuilt at 127";
  GameStep(s, 2);
  EXPECT_EQ(rig.Record->OrderCount, 0) << "rebuilt at 128: empty without a timed path";
  const FixedVec at = car->Position;
  // With the session stopped the race's counter still moves on to 129, but the session's own count
  // stays at the two steps already run.
  s->Running = 0;
  GameStep(s, 2);
  EXPECT_EQ(rig.Record->StepCounter, 129u);
  EXPECT_EQ(s->StepCount, 2u);
  EXPECT_EQ(std::memcmp(&car->Position, &at, sizeof at), 0);
  s->Running = 1;
  // A halted replay stops even the race's counter.
  s->ReplayHalted = 1;
  GameStep(s, 2);
  EXPECT_EQ(rig.Record->StepCounter, 129u);
}

// The last slot's car fails to load in both rounds: offline that leaves no car at all, online 23
// of 24.
TEST(GameSession, TeardownRestoresTheMenusAndEndsWithAMessage) {
  for (int online : {0, 1}) {
    const int cars = online ? 24 : 1;
    // Started under a menu picture (as the garage leaves one): the session
    // ends with its message over it.
    SessionRig rig(cars, online, cars - 1, 0, 0, [](Race&) { PushBackdropMode(1); });
    EXPECT_EQ(rig.Record->CarsLoaded, 0) << cars;
    EXPECT_EQ(CarInSlot(*rig.Record, cars - 1), nullptr);
    EXPECT_EQ(TheSession->Physics.Count, cars - 1);
    char expected[64];
    snprintf(expected, sizeof expected, "Could not load Car%d^8's car", cars - 1);
    // Each car made takes 250 ms off the clock: 23 cars make 5750 ms online, none make 0 offline.
    // The 40 ms that follow are therefore exactly four steps.
    rig.Frame(250 * (cars - 1));  // the creation time of the cars made
    rig.Frame(40);
    EXPECT_EQ(rig.Record->StepCounter, 4u) << "the race goes on";
    // Among the lines: the race start also says that the flat world's laps
    // are not timed (it has no timing lines and no layout).
    int shown = 0;
    for (const MessageLine& line : ShownMessages) shown |= !strcmp(line.Text, expected);
    EXPECT_TRUE(shown) << expected;
    // Stopping only marks the session; the next frame tears it down and restores the picture
    // stack.
    TheSession->Running = 0;
    rig.Frame(10);
    EXPECT_EQ(TheSession, nullptr);
    EXPECT_EQ(BackdropCount, 1) << "the stack as it was before the session";
    EXPECT_EQ(TopBackdropMode(), 1);
    EXPECT_EQ(CurrentPhysicsList, nullptr);
    EXPECT_STREQ(LastMessageText(), "The practice session has ended");
    EXPECT_EQ(CurrentRace, rig.Record) << "origin 0 keeps the race";
    EXPECT_EQ(rig.Record->Slots[0].Car, nullptr) << "its cars are deleted";
    EXPECT_STREQ(rig.Top.Name, "race");
  }
}

// The counterpart of origin 0, which keeps its race: here CurrentRace must be null once the
// session has gone.
TEST(GameSession, SessionsOfTheIntroAndTheEntryScreenDeleteTheirRace) {
  for (int origin : {1, 2}) {
    SessionRig rig(1, 0, -1, origin);
    StopGameSimulation();
    rig.Frame(10);
    EXPECT_EQ(TheSession, nullptr);
    EXPECT_EQ(CurrentRace, nullptr) << origin;
  }
}

// Each block has its own rig, so one session is gone before the next begins.
TEST(GameSession, LeavingEarlyOrARequestToEndStopsTheSession) {
  {
    SessionRig rig(1);
    rig.Frame(400);
    LeaveGameSession();
    EXPECT_EQ(TheSession->Running, 0);
    EXPECT_EQ(LessonState, 2);
    rig.Frame(10);
    EXPECT_EQ(TheSession, nullptr);
    // A global that the session's end does not reset, so it is put back for later tests.
    LessonState = 0;
  }
  {
    SessionRig rig(1);
    rig.Frame(260);
    // The first byte, 17, is the same in all three packets here; the second picks the action: 0
    // ends, 1 restarts, 4 pauses.
    const uint8_t end[4] = {17, 0, 0, 0};
    QueueGamePacket(end, 4);  // this computer's own decision to end
    rig.Frame(10);
    // The session may go before the sixth frame, so the loop stops as soon as it is null.
    for (int i = 0; i < 6 && TheSession; ++i) rig.Frame(100);
    EXPECT_EQ(TheSession, nullptr) << "the ended race tears the session down";
  }
  {
    SessionRig rig(1);
    rig.Frame(260);
    const uint8_t restart[4] = {17, 1, 0, 0};
    QueueGamePacket(restart, 4);
    for (int i = 0; i < 3; ++i) rig.Frame(1000);  // 50 steps to run the block, 100 more to restart
    EXPECT_NE(TheSession, nullptr);
    EXPECT_EQ(PendingAction, ActionNone);
    // The three frames hold 300 steps, so without a restart the counter would be past 300;
    // restarting after about 150 leaves it well under 200.
    EXPECT_LT(rig.Record->StepCounter, 200u) << "the race restarted";
    const uint8_t pause[4] = {17, 4, 0, 0};
    QueueGamePacket(pause, 4);
    // 600 ms make 60 steps, enough for the 50 a queued block waits.
    for (int i = 0; i < 6; ++i) rig.Frame(100);
    EXPECT_EQ(GamePaused, 1);
  }
}

// The function passed to the rig changes the race before the session enters it, as if the race had
// been under way for 4000 steps. Each slot's stored state must then show up in its own car.
TEST(GameSession, EnteringARunningRaceTakesWhatTheSlotsWereTold) {
  SessionRig rig(2, 0, -1, 0, 1, [](Race& race) {
    race.StepCounter = 4000;
    race.Slots[0].Finished = 1;
    race.Slots[1].Impacts[3][0] = 2;   // point 2
    race.Slots[1].Impacts[3][1] = 90;  // strength: the impact is stored
    race.Slots[1].Impacts[5][0] = 1;   // no strength: skipped
    race.Slots[1].Progress[4] = 7;     // laps shown
  });
  const Car* first = rig.CarAt(0);
  const Car* second = rig.CarAt(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Finished, 1);
  EXPECT_EQ(second->Finished, 0);
  EXPECT_EQ(second->ImpactCount, 1);
  EXPECT_EQ(second->StepCount, 4000);
  EXPECT_EQ(second->LapsDone, 7);
  EXPECT_EQ(rig.Drive.Scene.Flat->Track.LightState, 4) << "green";
  EXPECT_EQ(rig.Record->StepCounter, 4000u) << "the counter of the running race stands";
}

TEST(GameSession, AnEmptyRaceEndsAtOnce) {
  SessionRig rig(1);
  rig.Frame(300);
  // Removing the player must also take the car out of the physics list and the view, or both would
  // keep pointing at it.
  rig.Record->RemovePlayer(0);
  EXPECT_EQ(TheSession->Physics.Count, 0) << "the car left the physics step";
  EXPECT_EQ(TheSession->ViewedCar, nullptr);
  rig.Frame(10);
  rig.Frame(10);
  EXPECT_EQ(TheSession, nullptr);
}

TEST(GameSession, ClosingTheWindowEndsAnOfflineRace) {
  SessionRig rig(1);
  rig.Frame(300);
  ExitState = 1;
  for (int i = 0; i < 8 && TheSession; ++i) rig.Frame(100);
  EXPECT_EQ(TheSession, nullptr);
  // ExitState goes from 1, the request, to 2 once the race has been ended for it.
  EXPECT_EQ(ExitState, 2);
  ExitState = 0;
}

TEST(GameSession, AMenuOverTheGameRunsAndPacesTheFrames) {
  SessionRig rig(1);
  // Static because the screen takes a plain function, and a lambda that captures a local could not
  // be passed as one.
  static int runs = 0;
  Screen menu{};
  Screen::Init(&menu, &rig.Top, [](Screen* s) { ++runs; return s; }, nullptr, nullptr, 0);
  rig.Top.Child = &menu;
  rig.Frame(300);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(MenuPacingFlag, 1) << "the cover picture is still on top";
  // The 300 ms frame ran the menu, so no driving time was added.
  EXPECT_EQ(TheSession->DriveTime, 0.0f);
  // Unlinked before the test ends, since the menu is destroyed before the rig that points at it.
  rig.Top.Child = nullptr;
  rig.Frame(300);
  EXPECT_EQ(MenuPacingFlag, 0);
}

}  // namespace

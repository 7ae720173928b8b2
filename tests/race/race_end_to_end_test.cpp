// A whole race through the real session on a generated venue: three cars
// driven by a script that follows the track path start on the grid, wait
// for the lights, lap the circuit with their splits timed, and finish in
// order; one speeds through the pit lane, and its penalty reaches the
// results through the game packets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "input/control_settings.h"
#include "input/controllers.h"
#include "physics/car.h"
#include "platform/window.h"
#include "race/game_session.h"
#include "race/path_follower.h"
#include "race/race.h"
#include "race/race_config.h"
#include "test_support/path_script.h"
#include "test_support/sdl_input.h"
#include "test_support/session_screen.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"
#include "world/venue_fixture.h"
#include "world/world.h"

namespace {

World* Venue = nullptr;

int VenueLaps = 2;

void PrepareVenueRace(Race& race) {
  CurrentWorld = Venue;
  race.RaceLength = (uint8_t)VenueLaps;
  std::snprintf(race.Track, sizeof race.Track, "Gravenmoor");  // as the setup screen names it
}

// Runs the race until every car has finished and the results are
// confirmed; returns how often the order was checked at its rebuild.
int RunToConfirmedResults(SessionScreen& screen) {
  Race& race = *screen.Record;
  int orderChecked = 0;
  for (uint32_t step = screen.Step() / 128 * 128; TheSession && step < 60000; step += 128) {
    screen.RunToStep(step + 128, {16});
    if (race.StepCounter % 128 == 0 && race.ResultCount == 0 && race.OrderCount == 3) {
      // Most laps lead; on a lap the car farther round the path.
      EXPECT_GE(screen.CarAt(race.Order[0])->LapsDone, screen.CarAt(race.Order[2])->LapsDone);
      ++orderChecked;
    }
    if (race.ResultCount == 3 && !race.ResultsPending) break;
  }
  return orderChecked;
}

std::vector<std::string> ShownTexts() {
  std::vector<std::string> texts;
  for (const MessageLine& m : ShownMessages)
    if (m.Text[0]) texts.emplace_back(m.Text);
  return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

TEST(RaceEndToEnd, ThreeCarsLapTheVenueAndFinishInOrder) {
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(world);
  ASSERT_NE(world->Path, nullptr);
  Venue = world.get();
  const PitLaneZone* zone = FindPitZone(*world);
  ASSERT_NE(zone, nullptr);
  {
    SessionScreen screen(3, 0, -1, 0, 0, PrepareVenueRace);
    Race& race = *screen.Record;
    ASSERT_NE(screen.Session, nullptr);
    EXPECT_EQ(race.StartDelay, 7) << "3 players: 3 / 2 + 6 s";
    // Slot 0 starts at the front and would win; it speeds through the pit lane.
    PathScript scripts[3];
    scripts[0].Speeder = 1;
    scripts[0].Zone = zone;
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(screen.CarAt(i), nullptr);
      EXPECT_GE(screen.CarAt(i)->Follower->Node, 0) << "placed on the path";
    }
    DriveAlongPath(race, scripts);
    screen.RunToStep(race.StartDelay * 100 - 50, {16});
    for (int i = 0; i < 3; ++i) EXPECT_LT(screen.CarAt(i)->Speed, 0.5f) << "waiting at the red lights";
    EXPECT_NE(CurrentWorld->LightState, 4);
    screen.RunToStep(race.StartDelay * 100 + 200, {16});
    EXPECT_EQ(CurrentWorld->LightState, 4) << "green";
    EXPECT_EQ(RaceRunning, 1);
    // The race: until every car has finished and the results are confirmed.
    EXPECT_GT(RunToConfirmedResults(screen), 10) << "the order is rebuilt every 128 steps";
    ASSERT_EQ(race.ResultCount, 3);
    const std::vector<std::string> shown = ShownTexts();
    // Laps and splits timed in hundredths from the green light.
    for (int i = 0; i < 3; ++i) {
      const Car* car = screen.CarAt(i);
      EXPECT_EQ(car->Finished, 1);
      EXPECT_EQ(car->LapsDone, 2);
      EXPECT_GT(car->BestLap, 3000) << i;
      EXPECT_LT(car->SplitTimes[0], car->SplitTimes[1]);
      EXPECT_LT(car->SplitTimes[1], car->SplitTimes[3]);
    }
    // The speeder's penalty came as packet 66 and added 30 s: behind the others.
    EXPECT_EQ(screen.CarAt(0)->PenaltyDue, 5);
    EXPECT_STREQ(race.Results[2].Name, "Car0");
    EXPECT_EQ(race.Results[2].ResultFlags & ~(RaceResult::Confirmed | RaceResult::Announced), RaceResult::Added30);
    EXPECT_EQ(race.Results[2].Time, screen.CarAt(0)->TotalTime + 3000);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(race.Results[i].Laps, 2);
      EXPECT_NE(race.Results[i].ResultFlags & RaceResult::Confirmed, 0);
      if (i) EXPECT_LE(race.Results[i - 1].Time, race.Results[i].Time);
    }
    for (int i = 0; i < 3; ++i)
      std::printf("%d. %s %d laps %.2f s, best %.2f s, flags %d\n", i + 1, race.Results[i].Name, race.Results[i].Laps,
                  race.Results[i].Time / 100.0, race.Results[i].BestLap / 100.0, race.Results[i].ResultFlags);
    const std::string winner = race.Results[0].Name;
    EXPECT_TRUE(Has(shown, winner + "^8 won the race")) << "announced";
    EXPECT_TRUE(Has(shown, std::string(race.Results[1].Name) + "^8 finished 2nd") ||
                Has(shown, std::string(race.Results[1].Name) + "^8's final position is 2nd"));
    EXPECT_EQ(RaceRunning, 0) << "the first finish ends the running phase";

    // The setup is kept in cfg.rac, written whole and read back.
    TempProgramFolder folder;
    folder.Write("data/misc/.keep", "");
    char savedMap[32];
    std::memcpy(savedMap, Config::MapName, sizeof savedMap);
    const int savedConfig = Config::ConfigIndex, savedFlip = Config::Flip, savedLighting = Config::Lighting;
    std::snprintf(Config::MapName, sizeof Config::MapName, "Gravenmoor");
    Config::ConfigIndex = 1;
    Config::Flip = 0;
    Config::Lighting = 0;
    ASSERT_EQ(WriteRaceConfig(&race, RaceConfigPath, nullptr), 1);
    {
      Race back;
      char failure[128] = {};
      EXPECT_EQ(ReadRaceConfig(&back, RaceConfigPath, nullptr, failure, sizeof failure), 1) << failure;
      EXPECT_EQ(back.RaceLength, 2);
      EXPECT_EQ(back.StartDelay, race.StartDelay);
      ASSERT_EQ(back.SlotCount, 3);
      for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(back.Slots[i].Info.Name, race.Slots[i].Info.Name);
        EXPECT_STREQ(back.Slots[i].Choice.CarName, race.Slots[i].Choice.CarName);
      }
      back.SlotCount = 0;  // the records hold no cars
    }
    std::memcpy(Config::MapName, savedMap, sizeof savedMap);
    Config::ConfigIndex = savedConfig;
    Config::Flip = savedFlip;
    Config::Lighting = savedLighting;
  }
  CurrentWorld = nullptr;
  Venue = nullptr;
}

// Speeding in the pit lane before the last three laps gives a drive-through;
// left unserved it disqualifies at the finish: last, and said once.
TEST(RaceEndToEnd, AnUnservedDriveThroughDisqualifies) {
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(world);
  Venue = world.get();
  VenueLaps = 4;
  {
    SessionScreen screen(3, 0, -1, 0, 0, PrepareVenueRace);
    Race& race = *screen.Record;
    PathScript scripts[3];
    scripts[0].Speeder = 1;
    scripts[0].Zone = FindPitZone(*world);
    ASSERT_NE(scripts[0].Zone, nullptr);
    DriveAlongPath(race, scripts);
    ClearMessages();
    RunToConfirmedResults(screen);
    ASSERT_EQ(race.ResultCount, 3);
    EXPECT_TRUE(screen.CarAt(0)->PenaltyDue == 1 || screen.CarAt(0)->PenaltyDue == 2);
    EXPECT_STREQ(race.Results[2].Name, "Car0");
    EXPECT_EQ(race.Results[2].ResultFlags, RaceResult::DisqualifiedDrive | RaceResult::Confirmed);
    EXPECT_EQ(race.Results[0].Laps, 4);
    int said = 0;
    for (const MessageLine& m : MessageHistory) said += std::string(m.Text) == "Car0^8 is disqualified";
    for (const std::string& t : ShownTexts()) said += t == "Car0^8 is disqualified";
    EXPECT_EQ(said, 1);
  }
  VenueLaps = 2;
  CurrentWorld = nullptr;
  Venue = nullptr;
}

void LocalHumanOnVenue(Race& race) {
  PrepareVenueRace(race);
  race.Slots[0].Info.Kind = PlayerInfo::LocalHuman;
}

void PumpWindow() {
  WindowMessage m;
  while (PlatformPeekMessage(&m)) DispatchWindowMessage(m);
}

// The local player's car driven through the real input path: the pointer
// steers and the left button accelerates (SDL events through the window
// layer into the session's controls, once a frame), against a scripted car.
TEST(RaceEndToEnd, TheLocalCarRacesThroughTheControls) {
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(world);
  Venue = world.get();
  VenueLaps = 1;
  std::memset(KeyDown, 0, sizeof KeyDown);
  TheMouseEvent = MouseEvent{};
  CurrentScreen = nullptr;
  RegisterMessageHandlers();
  ASSERT_EQ(CreateMainWindow(nullptr, 0, 0), 1);
  PumpWindow();
  DefaultControlSettings();
  Config::MouseNonLinear = 0.0f;
  {
    SessionScreen screen(2, 0, -1, 0, 0, LocalHumanOnVenue);
    Race& race = *screen.Record;
    Car* local = screen.CarAt(0);
    ASSERT_NE(local, nullptr);
    ASSERT_EQ(screen.Session->LocalCar, local);
    EXPECT_EQ(screen.Session->ViewedCar, local) << "the local human is viewed";
    EXPECT_EQ(ViewMode, 3) << "from the driver's seat";
    PathScript scripts[2];
    scripts[0].StraightSpeed = 16.0f;  // the human coasts into the bends: no brake
    scripts[0].BendSpeed = 12.0f;
    DriveAlongPath(race, scripts);
    int held = 0;
    for (int frame = 0; frame < 40000 && TheSession && !(race.ResultCount == 2 && !race.ResultsPending); ++frame) {
      float throttle, brake, steer;
      AimAlongPath(local, scripts[0], race.StepCounter, &throttle, &brake, &steer);
      const int x = (int)std::lround(512.0f - 512.0f * steer);
      PushMouseMotion(x, 384);
      const int hold = throttle > 0.2f;
      if (hold != held) PushMouseButton(hold, x, 384);
      held = hold;
      PumpWindow();
      screen.Frame(10);
    }
    ASSERT_EQ(race.ResultCount, 2);
    EXPECT_GT(local->LapsDone, 0);
    EXPECT_EQ(local->Finished, 1);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(race.Results[i].Laps, 1);
    std::printf("local car: lap %.2f s\n", local->BestLap / 100.0);
  }
  ReleaseControllers();
  DestroyMainWindow();
  std::memset(KeyDown, 0, sizeof KeyDown);
  VenueLaps = 2;
  CurrentWorld = nullptr;
  Venue = nullptr;
}

}  // namespace

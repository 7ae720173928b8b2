// The single-player road through the real program: the menu, the race setup
// screen, computer drivers added, GO, the race on the venue's grid driven by
// a held key, back to the setup screen, and the grid kept in cfg.rac.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/config_keys.h"
#include "frame/fixed_point.h"
#include "frame/screen.h"
#include "graphics/backdrop_stack.h"
#include "graphics/screenshot.h"
#include "input/control_assignments.h"
#include "net/connection.h"
#include "net/game_blocks.h"
#include "physics/car.h"
#include "race/game_session.h"
#include "race/race.h"
#include "screens/entry_screen.h"
#include "screens/options_screen.h"
#include "screens/setup_screen.h"
#include "test_support/program_driver.h"
#include "front_end_steps.h"
#include "world/world.h"

namespace {

bool Racing(ProgramDriver&) { return TheSession != nullptr; }
bool NotRacing(ProgramDriver&) { return TheSession == nullptr; }

int SlotsOfKind(int kind) {
  int n = 0;
  for (int i = 0; CurrentRace && i < CurrentRace->SlotCount; ++i) n += CurrentRace->Slots[i].Info.Kind == kind;
  return n;
}

float Metres(int32_t fixed) { return FixedToFloatValue(fixed); }

// From the start to the setup screen by "Single player", the player in and GO offered.
int ToSetupScreen(ProgramDriver& program) {
  return RunUntil(program, AtMenu) && Press(program, "Single player") && RunUntil(program, ShowsGo, 100);
}

}  // namespace

TEST(RaceSetupRoad, SinglePlayerAddsDriversStartsOnTheGridDrivesAndKeepsTheGrid) {
  std::string keptGrid;
  {
    ProgramDriver program(1);
    program.Folder.Write("cfg.txt", "KVO First Run 0\nMap Name Gravenmoor\nConfig 1\n");
    if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
    ASSERT_TRUE(RunUntil(program, AtMenu)) << program.Log();
    ASSERT_NE(CurrentWorld, nullptr);

    // Single player with the venue loaded opens the setup screen; the local
    // player joins through the join request and its block.
    ASSERT_TRUE(Press(program, "Single player"));
    ASSERT_NE(TheSetupScreen, nullptr);
    ASSERT_TRUE(RunUntil(program, ShowsGo, 100)) << "the player joins and the track is marked loaded";
    ASSERT_NE(CurrentRace, nullptr);
    EXPECT_EQ(CurrentRace->SlotCount, 1);
    EXPECT_EQ(SlotsOfKind(PlayerInfo::LocalHuman), 1);
    EXPECT_TRUE(program.Shows("swap position") || !program.Shows("join race")) << "the player is in";

    ASSERT_TRUE(Press(program, "add AI driver"));
    ASSERT_TRUE(Press(program, "add AI driver"));
    program.Frames(60, 20);
    ASSERT_EQ(CurrentRace->SlotCount, 3);
    EXPECT_EQ(SlotsOfKind(PlayerInfo::LocalAI), 2);
    EXPECT_STREQ(CurrentRace->Slots[1].Info.Name, "AI 1");
    EXPECT_STREQ(CurrentRace->Slots[2].Info.Name, "AI 2");
    EXPECT_TRUE(program.SaveBackBuffer(program.Folder.Path() + "/setup.png"));

    // "-" on the last row removes that driver; the next added takes the next name.
    ASSERT_TRUE(Press(program, "-"));
    program.Frames(60, 20);
    ASSERT_EQ(CurrentRace->SlotCount, 2);
    ASSERT_TRUE(Press(program, "add AI driver"));
    program.Frames(60, 20);
    ASSERT_EQ(CurrentRace->SlotCount, 3);
    EXPECT_STREQ(CurrentRace->Slots[2].Info.Name, "AI 3");

    // The race length arrows ask the host; the answer comes with the block.
    // An arrow asks the host; the answer comes with the block (the last ">"
    // drawn is qualifying's when it shows, else the wind's).
    const int options = HostQualifyMinutes + HostWind, laps = HostRaceLength;
    ASSERT_TRUE(Press(program, ">"));
    program.Frames(40, 20);
    EXPECT_EQ(HostQualifyMinutes + HostWind, options + 1);
    EXPECT_EQ(HostRaceLength, laps);

    // GO: the race starts on the venue's grid with every driver's car.
    AssignKey(CONTROL_ACCELERATE, KEY_NAV_UP);
    ASSERT_TRUE(Press(program, "GO"));
    ASSERT_TRUE(RunUntil(program, Racing, 100)) << program.Log();
    EXPECT_EQ(CurrentWorld->LoadState, World::WL_DONE) << "the rebuild that applies the light scheme has ended";
    Car* own = TheSession->LocalCar;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(CurrentRace->SlotCount, 3);
    for (int i = 0; i < CurrentRace->SlotCount; ++i) EXPECT_NE(CarInSlot(*CurrentRace, i), nullptr) << i;
    FixedVec grid{};
    float heading = 0;
    CurrentWorld->GetStartPosition(&grid, &heading, CurrentRace->FirstLocalHumanIndex());
    ASSERT_TRUE(grid.x || grid.y) << "the venue has grid places";
    const FixedVec start = own->Position;
    EXPECT_LT(std::fabs(Metres(start.x - grid.x)) + std::fabs(Metres(start.y - grid.y)), 1.0f);

    // Once the start cover has gone, the engine runs (the ignition key starts
    // it if not) and the held throttle key moves the car.
    program.Frames(60, 20);
    if (!own->CarEngine.Running) {
      program.HoldKey(SDLK_i, SDL_SCANCODE_I);
      program.Frames(3, 20);
      program.ReleaseKey(SDLK_i, SDL_SCANCODE_I);
      program.Frames(3, 20);
    }
    EXPECT_TRUE(own->CarEngine.Running);
    // Held through the start delay: the car goes at green.
    program.HoldKey(SDLK_UP, SDL_SCANCODE_UP);
    program.Frames(100 * CurrentRace->StartDelay / 2 + 100, 20);
    program.ReleaseKey(SDLK_UP, SDL_SCANCODE_UP);
    program.Frames(1, 20);
    ASSERT_EQ(TheSession ? TheSession->LocalCar : nullptr, own);
    const float moved = std::hypot(Metres(own->Position.x - start.x), Metres(own->Position.y - start.y));
    EXPECT_GT(moved, 2.0f) << "the throttle drove the car";
    // And the race is drawn: the menu picture that covered its start is gone.
    std::vector<uint32_t> shot;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadBackBufferPixels(&shot, &w, &h));
    size_t lit = 0;
    for (uint32_t p : shot) lit += (p & 0xFFFFFFu) != 0;
    EXPECT_GT(lit, shot.size() / 2) << "the venue and the cars fill the picture";
    EXPECT_NE(TopBackdropMode(), 1);
    // Every view the V key steps through is drawn too.
    for (int v = 0; v < 5; ++v) {
      program.Key(SDLK_v, SDL_SCANCODE_V);
      program.Frames(3, 20);
      ASSERT_TRUE(ReadBackBufferPixels(&shot, &w, &h));
      lit = 0;
      for (uint32_t p : shot) lit += (p & 0xFFFFFFu) != 0;
      EXPECT_GT(lit, shot.size() / 2) << "view " << ViewMode;
      if (ViewMode == 0) program.SaveBackBuffer(std::string(KIVORA_BINARY_DIR) + "/setup_race_chase.png");
    }

    // Shift+X ends the race: back at the setup screen, ready to go again.
    program.HoldKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    program.Key(SDLK_x, SDL_SCANCODE_X);
    program.ReleaseKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    ASSERT_TRUE(RunUntil(program, NotRacing, 50));
    ASSERT_TRUE(RunUntil(program, ShowsGo, 50));
    EXPECT_EQ(Connections[OwnConnIndex].Ready, 0);
    EXPECT_EQ(CurrentRace->SlotCount, 3);

    // back: the menu, and the grid written to cfg.rac.
    ASSERT_TRUE(Press(program, "back"));
    ASSERT_TRUE(RunUntil(program, AtMenu, 20));
    EXPECT_EQ(TheSetupScreen, nullptr);
    EXPECT_EQ(CurrentRace, nullptr);
    keptGrid = program.Folder.Read("data/misc/cfg.rac");
    ASSERT_FALSE(keptGrid.empty());
  }
  {
    // A second run, with no track loaded at the start, chooses it on the
    // track screen and reads the grid back: the same three drivers, nobody
    // joins twice.
    ProgramDriver program(1);
    program.Folder.Write("cfg.txt", "KVO First Run 0\nEditor Options 4\nMap Name Gravenmoor\nConfig 1\n");
    if (!program.Start()) GTEST_SKIP() << "no display: " << program.Log();
    program.Folder.Write("data/misc/cfg.rac", keptGrid);
    ASSERT_TRUE(RunUntil(program, AtMenu)) << program.Log();
    ASSERT_EQ(CurrentWorld, nullptr);
    ASSERT_TRUE(Press(program, "Single player"));
    ASSERT_TRUE(Press(program, "GP Track"));
    ASSERT_TRUE(Press(program, "OK"));
    ASSERT_TRUE(RunUntil(program, ShowsGo, 100));
    program.Frames(40, 20);
    ASSERT_NE(CurrentRace, nullptr);
    ASSERT_EQ(CurrentRace->SlotCount, 3);
    EXPECT_EQ(SlotsOfKind(PlayerInfo::LocalHuman), 1);
    EXPECT_STREQ(CurrentRace->Slots[2].Info.Name, "AI 3");
  }
}

TEST(RaceSetupRoad, HotLappingHasNoSkillLevelNoRaceButtonsAndNoArrows) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nMap Name Gravenmoor\nConfig 1\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunUntil(program, AtMenu)) << program.Log();
  ASSERT_TRUE(Press(program, "Hot lapping"));
  ASSERT_NE(TheSetupScreen, nullptr);
  ASSERT_TRUE(RunUntil(program, [](ProgramDriver& p) -> bool { return p.Shows("ready"); }, 100));
  EXPECT_EQ(CurrentRace->SlotCount, 1);
  for (const char* absent : {"add AI driver", "<", ">", "GO"}) EXPECT_FALSE(program.Shows(absent)) << absent;
  EXPECT_EQ(HostQualifyMinutes, 0);
  EXPECT_EQ(HostRaceLength, 0);
  EXPECT_EQ(HostWind, 0);
  ASSERT_TRUE(Press(program, "ready"));
  ASSERT_TRUE(RunUntil(program, Racing, 100));
  EXPECT_EQ(CurrentRace->HotLapMode, 1);
  program.HoldKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  program.Key(SDLK_x, SDL_SCANCODE_X);
  program.ReleaseKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  ASSERT_TRUE(RunUntil(program, NotRacing, 50));
  ASSERT_TRUE(Press(program, "back"));
  ASSERT_TRUE(RunUntil(program, AtMenu, 20));
  EXPECT_EQ(HotLapFlag, 0);
}

TEST(RaceSetupRoad, ADamagedRaceFileLeavesTheDefaultsThenTrackAndPlayerOpenTheirScreens) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nMap Name Gravenmoor\nConfig 1\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  program.Folder.Write("data/misc/cfg.rac", std::string("KVOGSC\xFA\0garbage", 15));
  ASSERT_TRUE(ToSetupScreen(program)) << program.Log();
  program.Frames(20, 20);
  ASSERT_NE(CurrentRace, nullptr);
  EXPECT_EQ(CurrentRace->SlotCount, 1);
  EXPECT_EQ(SlotsOfKind(PlayerInfo::LocalHuman), 1);
  EXPECT_EQ(HostRaceLength, 3) << "three laps on a circuit";

  // "Track" opens the track screen over the setup screen; another
  // configuration of the loaded venue changes it without a reload.
  World* world = CurrentWorld;
  ASSERT_TRUE(Press(program, "Track"));
  ASSERT_TRUE(Press(program, "Rallycross"));
  ASSERT_TRUE(Press(program, "OK"));
  ASSERT_TRUE(RunUntil(program, ShowsGo, 100));
  EXPECT_EQ(CurrentWorld, world);
  EXPECT_EQ(CurrentWorld->ConfigIndex, 2);
  EXPECT_EQ(CurrentRace->SlotCount, 1);

  // "Player" opens the options screen at the player page.
  ASSERT_TRUE(Press(program, "Player"));
  EXPECT_NE(TheSetupScreen->Head.Child, nullptr);
  EXPECT_EQ(OptionsOpenPage, OPTIONS_PLAYER);
}

TEST(RaceSetupRoad, ThePreviewShowsAnotherPlayersCarForFourSecondsAndKeepsTheOwn) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nMap Name Gravenmoor\nConfig 1\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(ToSetupScreen(program)) << program.Log();
  ASSERT_TRUE(Press(program, "add AI driver"));
  program.Frames(60, 20);
  ASSERT_EQ(CurrentRace->SlotCount, 2);
  SetupScreen* s = TheSetupScreen;
  // The driver who joined shows first, then the own car.
  program.Frames(220, 20);
  ASSERT_NE(s->PreviewCar, nullptr) << "the own car turns on the screen";
  EXPECT_EQ(CurrentRace->SelectedPlayer, 0) << "the own row";
  const uint16_t turn = s->PreviewTurn;
  program.Frames(10, 20);
  const int turned = (uint16_t)(s->PreviewTurn - turn);
  EXPECT_GE(turned, 4 * 200) << "4 units a millisecond";
  EXPECT_EQ(turned % 4, 0);

  // The computer driver's row: its car for 4000 ms (frames are at least 20 ms).
  const std::string aiName = CurrentRace->Slots[1].Info.Name;
  ASSERT_TRUE(Press(program, aiName.c_str()));
  EXPECT_EQ(CurrentRace->SelectedPlayer, 1);
  EXPECT_TRUE(CarSetup::Equals(&s->PreviewSetup, &CurrentRace->Slots[1].Choice.Setup));
  EXPECT_FALSE(s->PreviewColours.Differs(CurrentRace->Slots[1].Choice.Colours));
  program.Frames(100, 20);
  EXPECT_EQ(CurrentRace->SelectedPlayer, 1) << "still shown before 4 s";
  program.Frames(200, 20);
  EXPECT_EQ(CurrentRace->SelectedPlayer, 0) << "back to the own car";
  ASSERT_NE(s->PreviewCar, nullptr);

  // The own row stays; a frame without a change does not reload.
  const int settled = s->PreviewLoads;
  program.Frames(250, 20);
  EXPECT_EQ(CurrentRace->SelectedPlayer, 0);
  EXPECT_EQ(s->PreviewLoads, settled);
}

namespace {

std::vector<std::vector<uint8_t>> Queued;
void Capture(int index, const void* data, int length) {
  if (index == -1) Queued.emplace_back((const uint8_t*)data, (const uint8_t*)data + length);
}
// The packets of the given type queued by one click.
std::vector<std::vector<uint8_t>> ClickQueues(ProgramDriver& program, const char* text, int right, int type) {
  Queued.clear();
  EXPECT_TRUE(program.ClickText(text, right)) << text;
  program.Frames(2, 20);
  std::vector<std::vector<uint8_t>> of;
  for (auto& p : Queued)
    if (!p.empty() && p[0] == type) of.push_back(p);
  return of;
}

}  // namespace

TEST(RaceSetupRoad, ArrowsAskWithinTheirLimitsAndAFullRaceTakesNoMoreDrivers) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", "KVO First Run 0\nMap Name Gravenmoor\nConfig 1\n");
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(ToSetupScreen(program)) << program.Log();
  ASSERT_TRUE(ShowsText("no qualify")) << "qualifying shows on a circuit";
  OnlinePacketHook = Capture;

  // The last "<" and ">" drawn are qualifying's: step 1, 10 with the right button.
  struct Case {
    int minutes;
    const char* arrow;
    int right;
    int sent;  // -1 nothing
  } cases[] = {{55, ">", 1, 60}, {60, ">", 0, -1}, {59, ">", 0, 60}, {5, "<", 1, 0}, {0, "<", 0, -1}, {12, "<", 1, 2}};
  for (const Case& c : cases) {
    HostQualifyMinutes = c.minutes;
    const auto sent = ClickQueues(program, c.arrow, c.right, 27);
    if (c.sent < 0) {
      EXPECT_TRUE(sent.empty()) << c.minutes << c.arrow;
    } else {
      ASSERT_EQ(sent.size(), 1u) << c.minutes << c.arrow;
      EXPECT_EQ(sent[0][1], c.sent) << c.minutes << c.arrow;
    }
  }
  HostQualifyMinutes = 0;
  program.Frames(60, 20);

  // Computer drivers up to the offline limit of 12; then nothing is sent.
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(Press(program, "add AI driver")) << i;
  program.Frames(60, 20);
  ASSERT_EQ(CurrentRace->SlotCount, 12);
  EXPECT_TRUE(ClickQueues(program, "add AI driver", 0, 3).empty());
  Queued.clear();
  OnlinePacketHook = nullptr;
}

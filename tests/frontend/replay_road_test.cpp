// Replays through the real program: a single-player race driven, the Esc
// menu over it, the replay kept under a typed name and replayed at once,
// then chosen in the replay list and played to its end; a replay given at
// start plays from the entry screen; a damaged one gives its message.
#include <gtest/gtest.h>
#include <SDL.h>

#include <string>

#include "input/control_assignments.h"
#include "platform/files.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/single_replay.h"
#include "front_end_steps.h"

namespace {

const char* const Settings = "KVO First Run 0\nMap Name Gravenmoor\nConfig 1\nSPR Auto Save 1\n";

bool Racing(ProgramDriver&) { return TheSession != nullptr; }
bool NotRacing(ProgramDriver&) { return TheSession == nullptr; }
bool ReplayOver(ProgramDriver&) { return !TheSession || SPRPlaybackState() != 1; }

void PressKey(ProgramDriver& program, int key, int scan) {
  program.Key(key, scan);
  program.Frames(2, 20);
}

// The menu's rows, each shown or not.
void ExpectRows(const std::vector<std::pair<const char*, bool>>& rows) {
  for (const auto& r : rows) EXPECT_EQ(ShowsText(r.first), r.second) << r.first;
}

TEST(ReplayRoad, RaceRecordedSavedChosenInTheListAndReplayedToItsEnd) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", Settings);
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunToMenu(program)) << program.Log();
  ASSERT_TRUE(Press(program, "Single player"));
  ASSERT_TRUE(RunUntilShown(program, "GO", 100));
  AssignKey(CONTROL_ACCELERATE, KEY_NAV_UP);
  ASSERT_TRUE(Press(program, "GO"));
  ASSERT_TRUE(RunUntil(program, Racing, 100)) << program.Log();
  ASSERT_EQ(RecordingSPR, 1);
  program.HoldKey(SDLK_UP, SDL_SCANCODE_UP);
  program.Frames(100 * CurrentRace->StartDelay / 2 + 150, 20);
  program.ReleaseKey(SDLK_UP, SDL_SCANCODE_UP);
  program.Frames(20, 20);
  const float driven = CarInSlot(*CurrentRace, 0)->Speed;
  EXPECT_GT(driven, 1.0f);

  // Esc opens the menu of a running race; Esc in it resumes.
  PressKey(program, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(ShowsText("Escape Menu"));
  ExpectRows({{"Options", true}, {"Pits", true}, {"Spectate", true}, {"Replay", true}, {"Start race", true},
              {"Resume", true}, {"end race", true}, {"Join", false}, {"Output lap data", false},
              {"Test drive", false}, {"Qualify", false}});
  Snapshot(program, "esc_menu.png");
  PressKey(program, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(ShowsText("Escape Menu"));
  EXPECT_EQ(TheSession->Parent->Child, nullptr);
  EXPECT_EQ(RecordingSPR, 1) << "resuming did nothing else";
  // "Options" opens the options screen in the menu's place.
  PressKey(program, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(Press(program, "Options"));
  EXPECT_TRUE(ShowsText("OK"));
  ASSERT_TRUE(Press(program, "OK"));
  program.Frames(2, 20);
  EXPECT_EQ(TheSession->Parent->Child, nullptr);

  // The replay-save key asks a name; the kept replay plays at once.
  PressKey(program, SDLK_2, SDL_SCANCODE_2);
  ASSERT_TRUE(ShowsText("Name of SPR replay to SAVE"));
  program.Text("road replay");
  PressKey(program, SDLK_RETURN, SDL_SCANCODE_RETURN);
  program.Frames(4, 20);
  EXPECT_TRUE(FileExists("data\\spr\\road replay.spr"));
  ASSERT_NE(TheSession, nullptr);
  EXPECT_TRUE(TheSession->ReplayPlayback);
  EXPECT_EQ(SPRPlaybackState(), 1);
  PressKey(program, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(ShowsText("Replay Menu (in-game)"));
  ExpectRows({{"Options", true}, {"Replay", true}, {"Output lap data", true}, {"Pits", false}});
  ASSERT_TRUE(Press(program, "end race"));
  ASSERT_TRUE(RunUntil(program, NotRacing, 100));
  ASSERT_TRUE(Press(program, "back"));
  ASSERT_TRUE(RunToMenu(program, 50));

  // The list opens on the replay kept last, with its summary; a click on
  // the selected row plays it.
  ASSERT_TRUE(Press(program, "Replays"));
  ASSERT_TRUE(ShowsText("Replays"));
  EXPECT_TRUE(ShowsText("^7road replay"));
  EXPECT_TRUE(ShowsText("KVO 0.5V2") || ShowsText("Single player")) << "summary lines";
  Snapshot(program, "replay_list.png");
  ASSERT_TRUE(Press(program, "road replay"));
  ASSERT_TRUE(RunUntil(program, Racing, 200)) << program.Log();
  EXPECT_TRUE(TheSession->ReplayPlayback);
  PressKey(program, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(ShowsText("Replay Menu (loaded)"));
  ExpectRows({{"Test drive", true}, {"Output lap data", true}, {"Start race", false}});
  ASSERT_TRUE(Press(program, "Resume"));
  ASSERT_TRUE(RunUntil(program, ReplayOver, 3000));
  EXPECT_EQ(SPRPlaybackState(), 2) << "played to its end with every check value equal";
  PressKey(program, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(Press(program, "end race"));
  ASSERT_TRUE(RunUntil(program, NotRacing, 100));
  ASSERT_TRUE(RunToMenu(program, 50));
  EXPECT_EQ(CurrentRace, nullptr) << "the replay's race went with its session";
}

TEST(ReplayRoad, DamagedReplayInTheListGivesItsMessageAndPlaysNothing) {
  ProgramDriver program(1);
  program.Folder.Write("cfg.txt", Settings);
  program.Folder.Write("data/spr/broken.spr", std::string("KVOSPR\0\xfa\x08", 9));
  if (!program.Start()) GTEST_SKIP() << "no generated data or no display: " << program.Log();
  ASSERT_TRUE(RunToMenu(program)) << program.Log();
  ASSERT_TRUE(Press(program, "Replays"));
  ASSERT_TRUE(Press(program, "broken"));
  EXPECT_TRUE(ShowsText("File failed header check : broken"));
  ASSERT_TRUE(Press(program, "broken"));
  program.Frames(6, 20);
  EXPECT_EQ(TheSession, nullptr);
  EXPECT_EQ(SPRPlaybackState(), 0);
  EXPECT_NE(program.Top, nullptr) << "still running";
}

}  // namespace

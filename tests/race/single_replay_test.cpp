/*
 * Records scripted races to replay files, plays them back and compares the state reached, then
 * damages the files and checks how playback stops. RecordRace runs a session, ends it and keeps
 * the finished recording under a name; Playback opens that name, builds a session from it and
 * steps it in Run. SPRPlaybackState tells the outcome: 1 while playing, 2 at the end packet, 3
 * when a check value differs, 4 at an unknown packet. Recording, race and session are globals, so
 * a recording must be finished before it can be saved or played.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/binary_file.h"
#include "frame/file_helpers.h"
#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/backdrop_stack.h"
#include "net/game_blocks.h"
#include "net/online_session.h"
#include "platform/files.h"
#include "race/game_session.h"
#include "race/race.h"
#include "race/single_replay.h"
#include "test_support/file_size_limit.h"
#include "test_support/last_message.h"
#include "test_support/session_screen.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"
#include "world/track_table.h"
#include "world/world.h"

namespace {

const char* const Venue = TrackTable[0].Name;

void NameTheVenue(Race& race) { snprintf(race.Track, sizeof race.Track, "%s", Venue); }

// Records `steps` steps of `cars` scripted cars at 16 ms frames and keeps
// the replay as `name`; the state check value where the recording ended.
uint32_t RecordRace(int cars, uint32_t steps, const char* name) {
  // Set before the screen is built, because recording is expected to be running as soon as the
  // constructor returns.
  Config::SPRAutoSave = 1;
  SessionScreen screen(cars, 0, -1, 0, 0, NameTheVenue);
  snprintf(CurrentWorld->TrackName, sizeof CurrentWorld->TrackName, "%s", Venue);
  EXPECT_EQ(RecordingSPR, 1);
  screen.SetScript(WeaveScript, WeaveStagger);
  screen.RunToStep(steps, {16});
  // Taken before the closing frame, which ends the session; playback must arrive at this same
  // value.
  const uint32_t check = Race::StateChecksum();
  TheSession->Running = 0;
  screen.Frame(16);
  EXPECT_EQ(RecordingSPR, 0);
  EXPECT_EQ(SPRFinished(), 1);
  // A null name leaves the finished recording unsaved, so the caller can try SaveSPRAs itself.
  if (name) EXPECT_EQ(SaveSPRAs(name, 0), 1);
  return check;
}

Screen* PlaybackFrame(Screen* screen) {
  if (TheSession) GameFrame(TheSession);
  return screen;
}

// A replay played as the entry screen plays it: a race record of its own
// under a session of origin 0, on the flat world named as the venue.
struct Playback {
  CarDrive Drive;
  Screen Top{};
  int Opened = 0;

  // Opening the file and reading its header both return 0 on success. If either fails, Opened
  // stays 0 and no session is created, so a test must look at Opened before it uses CurrentRace or
  // TheSession.
  explicit Playback(const char* name) {
    ClearBackdropStack();
    GameTime = 10000;
    OnlineMode = ONLINE_NONE;
    InitGameSession(1, 0);
    snprintf(CurrentWorld->TrackName, sizeof CurrentWorld->TrackName, "%s", Venue);
    Screen::Init(&Top, nullptr, PlaybackFrame, nullptr, "race", 0);
    if (OpenSPRForPlayback(nullptr, name, 1) != 0 || ReadSPRHeader(nullptr) != 0) return;
    Opened = 1;
    GameState = 3;
    CreateGameSession(&Top, 0, 0);
    // The cars as the recording's rig set them up.
    for (int i = 0; CurrentRace && i < CurrentRace->SlotCount; ++i)
      if (Car* car = CarInSlot(*CurrentRace, i)) {
        car->AutoGears = car->AutoClutch = 1;
        car->AutoCut = car->AutoBlip = 1;
        car->CarEngine.Start();
      }
  }
  ~Playback() {
    if (TheSession) {
      TheSession->Running = 0;
      GameFrame(TheSession);
    }
    // The record inside Drive is a member and must not be deleted; any other current record is
    // freed here, and a null one does no harm.
    if (CurrentRace != &Drive.Scene.RaceRecord) delete CurrentRace;
    CurrentRace = &Drive.Scene.RaceRecord;
    InitGameSession(0, 0);
    ClearBackdropStack();
    GameTime = 0;
    GameState = 1;
  }
  // Frames of the given times in turn until the replay stops or `limit` steps.
  void Run(const std::vector<int>& frames, uint32_t limit) {
    // The times are used in rotation, so `frames` must not be empty. The limit is tested only
    // between frames: a 250 ms frame can carry the counter past it, while 10 ms frames advance a
    // step at a time.
    for (size_t i = 0; TheSession && SPRPlaybackState() == 1 && CurrentRace->StepCounter < limit; ++i) {
      GameTime += (uint32_t)frames[i % frames.size()];
      FrameStep = FrameElapsed = frames[i % frames.size()];
      Top.Frame(&Top);
    }
  }
};

std::string LastMessage() { return LastMessageText(); }

// The size of one player record in a replay.
long PlayerRecordSize() {
  // Measures the record by writing an empty player to a scratch file and taking off the 8 bytes
  // that stand before it, so Packets needs no fixed size. The file goes under data, so a
  // TempProgramFolder must be in place.
  BinaryFile f;
  f.CreateInPlace("data\\record.bin", "KVOSPR", 0, 250);
  RacePlayer p{};
  const uint32_t key[4] = {};
  p.Write(f, 2, key);
  const long size = f.Tell() - 8;
  f.Close();
  DeleteFileA("data\\record.bin");
  return size;
}

// At is the offset of the packet's first byte in the file, which lets a test patch it: the code is
// at At + 2 and the body starts at At + 4.
struct Packet {
  size_t At;
  int Step, Code, Value;
};

// The packets of a replay of `players` players with an empty layout.
std::vector<Packet> Packets(const std::string& bytes, int players) {
  std::vector<Packet> list;
  // The packets follow the fixed part, 12 bytes a player, the player records and 4 bytes more. For
  // two players that is 1168 + 24 + 4 = 1196 plus two records.
  size_t at = 1168 + 12 * players + players * PlayerRecordSize() + 4;
  while (at + 4 <= bytes.size()) {
    const uint8_t* h = (const uint8_t*)bytes.data() + at;
    // The step is stored low byte first: bytes 0, 4, 252 give step 1024 and code 252.
    Packet p{at, h[0] | h[1] << 8, h[2], h[3]};
    list.push_back(p);
    if (p.Code == 255) break;
    // The first body byte of a 254 packet counts its 4-byte units, itself included, and 0 counts
    // as 1: a 3 there means 12 bytes. Code 253 has 64 bytes and the others 4. If the data stops
    // right after the four header bytes, h[4] reads the string's terminating zero.
    const size_t body = p.Code == 254 ? 4u * (h[4] ? h[4] : 1) : p.Code == 253 ? 64u : 4u;
    at += 4 + body;
  }
  return list;
}

TEST(SingleReplay, RecordedRacePlaysBackToTheSameStateAtAnyFramePattern) {
  TempProgramFolder folder;
  const uint32_t recorded = RecordRace(6, 1500, "six_cars");
  ReplayInfo info;
  ASSERT_EQ(ReadSPRInfo("six_cars", &info), nullptr);
  EXPECT_STREQ(info.Track, Venue);
  EXPECT_EQ(info.PlayerCount, 6);
  for (const std::vector<int>& frames : std::vector<std::vector<int>>{{16}, {7}, {3, 41, 16, 0, 250, 9, 12}}) {
    Playback play("six_cars");
    ASSERT_TRUE(play.Opened);
    // The limit lies far beyond the 1500 recorded steps, so only the replay itself can stop the
    // run there.
    play.Run(frames, 5000);
    EXPECT_EQ(SPRPlaybackState(), 2) << "ended at the end packet, no check value differed";
    EXPECT_EQ(CurrentRace->StepCounter, 1500u) << "the end packet stops the cars where the recording ended";
    EXPECT_EQ(Race::StateChecksum(), recorded);
    EXPECT_GT(CarInSlot(*CurrentRace, 0)->Speed, 1.0f) << "the recorded controls drove the cars";
  }
}

TEST(SingleReplay, ReplayThatDepartsFromItsCheckValueHalts) {
  TempProgramFolder folder;
  RecordRace(2, 1600, "two_cars");
  // The check value of step 1024 no longer matches the re-simulation.
  const std::string path = "data/spr/two_cars.spr";
  std::string bytes = folder.Read(path);
  size_t at = std::string::npos;
  for (const Packet& p : Packets(bytes, 2))
    if (p.Code == 252 && p.Step == 1024) at = p.At;
  ASSERT_NE(at, std::string::npos);
  // Flipping one bit guarantees a stored value that differs from the recorded one, whatever that
  // was.
  bytes[at + 4] = (char)((uint8_t)bytes[at + 4] ^ 1);
  folder.Write(path, bytes);
  Playback play("two_cars");
  ASSERT_TRUE(play.Opened);
  play.Run({10}, 5000);
  EXPECT_EQ(SPRPlaybackState(), 3);
  EXPECT_EQ(TheSession->ReplayHalted, 1);
  EXPECT_EQ(CurrentRace->StepCounter, 1024u) << "nothing advances after the halt";
}

TEST(SingleReplay, CutOffRecordingPlaysWithSeedZero) {
  TempProgramFolder folder;
  Config::SPRAutoSave = 1;
  {
    SessionScreen screen(2, 0, -1, 0, 0, NameTheVenue);
    screen.SetScript(WeaveScript, WeaveStagger);
    screen.RunToStep(600, {16});
    // The program ends here: the file stands as written so far.
    std::string bytes = folder.Read("data/spr/temp_spr.spr");
    folder.Write("data/spr/cut.spr", bytes);
  }
  const std::string cut = folder.Read("data/spr/cut.spr");
  // The header of two players takes 1168 + 2 * 12 = 1192 bytes, so a file above 1200 holds more
  // than the header.
  ASSERT_GT(cut.size(), 1200u);
  EXPECT_EQ(cut.substr(192, 4), std::string(4, '\0')) << "seed 0";
  Playback play("cut");
  ASSERT_TRUE(play.Opened);
  play.Run({10}, 5000);
  EXPECT_NE(SPRPlaybackState(), 1) << "playback stopped at the end of the file";
}

TEST(SingleReplay, KeptNamesNumberOnAndNeverReplaceUnasked) {
  TempProgramFolder folder;
  RecordRace(1, 600, "same");
  RecordRace(1, 600, "same");
  EXPECT_TRUE(FileExists("data\\spr\\same.spr"));
  EXPECT_TRUE(FileExists("data\\spr\\same_2.spr"));
  RecordRace(1, 600, "same");
  EXPECT_TRUE(FileExists("data\\spr\\same_3.spr"));
  const std::string before = folder.Read("data/spr/same.spr");
  // 700 steps instead of 600, so the replacing file cannot equal the one read before.
  RecordRace(1, 700, nullptr);
  EXPECT_EQ(SaveSPRAs("same", 1), 1);
  EXPECT_NE(folder.Read("data/spr/same.spr"), before) << "replace takes the name over";
  EXPECT_FALSE(FileExists("data\\spr\\same_4.spr"));
  RecordRace(1, 600, nullptr);
  // The refused name does not cost the recording: the same one is saved as "a:b" just below.
  EXPECT_EQ(SaveSPRAs(std::string(64, 'x').c_str(), 0), 0);
  EXPECT_NE(LastMessage().find("Name is too long"), std::string::npos);
  EXPECT_EQ(SaveSPRAs("a:b", 0), 1);
  EXPECT_TRUE(FileExists("data\\spr\\ab.spr")) << "characters files may not hold are removed";
}

TEST(SingleReplay, FailedWriteKeepsNothing) {
  TempProgramFolder folder;
  Config::SPRAutoSave = 1;
  {
    SessionScreen screen(3, 0, -1, 0, 0, NameTheVenue);
    screen.SetScript(WeaveScript, WeaveStagger);
    // Room for only 40 bytes beyond what is already written, so a write fails during the race and
    // not at its start.
    FileSizeLimit limit(FileSize("data\\spr\\temp_spr.spr") + 40);
    screen.RunToStep(900, {16});
    TheSession->Running = 0;
    screen.Frame(16);
  }
  EXPECT_EQ(SPRFinished(), 0);
  EXPECT_FALSE(FileExists("data\\spr\\temp_spr.spr"));
  EXPECT_EQ(SaveSPRAs("kept", 0), 0);
  EXPECT_FALSE(FileExists("data\\spr\\kept.spr"));
}

// Damaged files: every cut of a small replay and the fields that must be refused.
TEST(SingleReplay, DamagedFilesAreRefusedOrStopCleanly) {
  TempProgramFolder folder;
  RecordRace(2, 520, "small");
  const std::string whole = folder.Read("data/spr/small.spr");
  const size_t header = 1168 + 2 * 12;
  // Cuts every 7 bytes through the header and the 800 bytes after it, then every 97, which keeps
  // the number of playbacks down.
  for (size_t cut = 0; cut < whole.size(); cut += cut < header + 800 ? 7 : 97) {
    folder.Write("data/spr/cut.spr", whole.substr(0, cut));
    ReplayInfo info;
    const char* failure = ReadSPRInfo("cut", &info);
    // Cuts below 132 lack the byte at offset 131, which the first case further down alters, and
    // must be refused. Longer ones may open, but then playback has to stop by itself.
    if (cut < 132) EXPECT_NE(failure, nullptr) << cut;
    Playback play("cut");
    if (play.Opened) play.Run({10}, 2000);
    EXPECT_NE(SPRPlaybackState(), 1) << cut;
  }
  struct Case {
    size_t Offset;
    uint8_t Value;
    const char* Message;  // null: refused without a particular text
  } cases[] = {
      {131, 200, "Not enough start positions"},
      {8, 9, "Replay was made with a later version"},
      {8, 6, "Obsolete replay"},
  };
  for (const Case& c : cases) {
    std::string bytes = whole;
    bytes[c.Offset] = (char)c.Value;
    folder.Write("data/spr/bad.spr", bytes);
    Playback play("bad");
    EXPECT_FALSE(play.Opened) << c.Offset;
    EXPECT_NE(LastMessage().find(c.Message), std::string::npos) << LastMessage();
  }
  // A control index of 18 and an unknown code end playback with the message.
  for (int field : {0, 1}) {
    std::string bytes = whole;
    size_t at = std::string::npos;
    // Takes the first control packet after step 0, so that playback has opened and is running when
    // it meets the damage.
    for (const Packet& p : Packets(bytes, 2))
      if (p.Code == 254 && p.Step > 0) {
        at = p.At;
        break;
      }
    ASSERT_NE(at, std::string::npos);
    if (field == 0) bytes[at + 5] = 18;
    else bytes[at + 2] = (char)200;
    folder.Write("data/spr/bad.spr", bytes);
    Playback play("bad");
    ASSERT_TRUE(play.Opened) << field << " " << LastMessage();
    play.Run({10}, 2000);
    EXPECT_EQ(SPRPlaybackState(), 4);
    EXPECT_NE(LastMessage().find("Unknown SPR packet type"), std::string::npos);
    EXPECT_EQ(TheSession->ReplayHalted, 1) << "the view stays";
  }
}

TEST(SingleReplay, AutomaticNameOfAHotLap) {
  Race race;
  Race* old = CurrentRace;
  CurrentRace = &race;
  snprintf(race.Track, sizeof race.Track, "%s", Venue);
  race.Configuration = 1;
  PlayerInfo p{};
  snprintf(p.Name, sizeof p.Name, "^1Ann^7a");
  p.Kind = PlayerInfo::LocalHuman;
  race.AddPlayer(p);
  race.HotLapOption = 1;
  race.BestLap.Lap = 3;
  race.BestLap.SplitCount = 2;
  // The lap time is the last split, in hundredths: 6507 is 65.07 s, or 1:05.07, and appears in the
  // name as 10507. The name also drops the ^1 and ^7 marks from the player's name.
  race.BestLap.Splits[1] = 6507;
  char name[ReplayNameSize];
  BuildSPRAutoName(name);
  char track[16];
  GetTrackShortName(track, sizeof track, Venue, 1, 0);
  EXPECT_EQ(std::string(name), std::string("Anna_") + track + "_10507");
  // The race is a local, so the global must be pointed back before it goes out of scope.
  CurrentRace = old;
}

}  // namespace

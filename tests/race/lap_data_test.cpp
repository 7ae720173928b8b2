// Lap-data and car-information files: a lap recorded on a generated venue
// through the real session, read back by a small reader that knows only the
// published layout of the two files (offsets, widths, sizes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "physics/car.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "race/game_session.h"
#include "race/lap_data.h"
#include "race/race.h"
#include "test_support/car_drive.h"
#include "test_support/path_script.h"
#include "test_support/session_screen.h"
#include "test_support/temp_folder.h"
#include "ui/dialogs.h"
#include "ui/message_lines.h"
#include "world/venue_fixture.h"
#include "world/world.h"

namespace {

// Little-endian fields at byte offsets of a whole file image.
struct Image {
  std::string Bytes;
  size_t Size() const { return Bytes.size(); }
  // Bytes are joined lowest first, so 00 04 reads as 0x0400 = 1024. The cast through uint8_t
  // matters where char is signed: a byte of 0xF6 would otherwise widen to 0xFFFFFFF6 and set every
  // higher bit. A read past the end throws from at(), so a short file fails the test instead of
  // yielding garbage.
  uint32_t U(size_t at, int width) const {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= (uint32_t)(uint8_t)Bytes.at(at + i) << (8 * i);
    return v;
  }
  int U8(size_t at) const { return (int)U(at, 1); }
  int U16(size_t at) const { return (int)U(at, 2); }
  int16_t I16(size_t at) const { return (int16_t)U(at, 2); }
  int32_t I32(size_t at) const { return (int32_t)U(at, 4); }
  float F32(size_t at) const {
    const uint32_t u = U(at, 4);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  // Cuts at the first zero byte. A field filled to its last byte has none, find gives npos and all
  // n characters are kept.
  std::string Text(size_t at, size_t n) const {
    std::string s = Bytes.substr(at, n);
    return s.substr(0, s.find('\0'));
  }
  bool Zero(size_t at, size_t n) const {
    for (size_t i = 0; i < n; ++i)
      if (Bytes.at(at + i) != 0) return false;
    return true;
  }
};

// Kept at namespace scope because PrepareVenueRace is handed nothing but the Race. It borrows the
// world the test owns, so it is set before the screen is built and cleared at the test's end.
World* Venue = nullptr;

void PrepareVenueRace(Race& race) {
  CurrentWorld = Venue;
  race.RaceLength = 2;
  std::snprintf(race.Track, sizeof race.Track, "Gravenmoor");
}

// Every message line, the history's oldest first, then the shown ones.
void ForgetMessages() {
  // An empty text marks a free line for AllLines, so zeroing both arrays keeps an earlier test's
  // messages out of the comparisons.
  std::memset(ShownMessages, 0, sizeof ShownMessages);
  std::memset(MessageHistory, 0, sizeof MessageHistory);
}

std::vector<std::string> AllLines() {
  std::vector<std::string> lines;
  for (const MessageLine& m : MessageHistory)
    if (m.Text[0]) lines.emplace_back(m.Text);
  for (const MessageLine& m : ShownMessages)
    if (m.Text[0]) lines.emplace_back(m.Text);
  return lines;
}

// The lines among `lines` that belong to the lap-data output, in order.
std::vector<std::string> OutputLines(const std::vector<std::string>& lines) {
  // rfind with position 0 is a starts-with test. Dropping the race's other messages lets callers
  // compare the whole list, which also catches a missing, repeated or misplaced line.
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind("Output", 0) == 0 || l.rfind("Next lap data", 0) == 0 || l.rfind("Already", 0) == 0 ||
        l.rfind("No data", 0) == 0 || l.rfind("Could not open", 0) == 0)
      out.push_back(l);
  return out;
}

// The checks of one car-information file against its car.
void ExpectCarInfo(const Image& info, const Car& car) {
  // 896 is 384 bytes followed by four wheel blocks of 128, the blocks walked at the end of this
  // function.
  ASSERT_EQ(info.Size(), 896u);
  EXPECT_EQ(info.Text(0, 6), "KVO_CI");
  EXPECT_EQ(info.U8(6), 0);
  EXPECT_EQ(info.U8(7), 1);
  EXPECT_EQ(info.Text(8, 4), std::string(car.CarCode, 3));
  EXPECT_EQ(info.U8(11), 0);
  EXPECT_NEAR(info.F32(276), car.Mass, 1e-3);
  // GearCount is two more than the forward gears. With a GearCount of 6 the file says 4, the
  // ratios at 308 to 320 are positive and those at 324 to 332 are zero.
  const int gears = car.GearCount - 2;
  EXPECT_EQ(info.U8(288), gears);
  EXPECT_LT(info.F32(304), 0.0f + 1e-6f + car.ReverseRatio) << "reverse first";
  for (int g = 0; g < 7; ++g) {
    if (g < gears)
      EXPECT_GT(info.F32(308 + 4 * g), 0.0f) << g;
    else
      EXPECT_EQ(info.F32(308 + 4 * g), 0.0f) << "beyond the car's gears " << g;
  }
  // Rear left, rear right, front left, front right: positions relative to
  // the centre of mass, x right and y forwards.
  const float sx[4] = {-1, 1, -1, 1}, sy[4] = {-1, -1, 1, 1};
  // Multiplying by the expected sign lets one greater-than-zero check serve both sides. Wheel 2,
  // front left, starts at 640: its x at 656 must be negative and its y at 660 positive. The last
  // 16 bytes of each block stay zero.
  for (int w = 0; w < 4; ++w) {
    const size_t at = 384 + 128 * w;
    EXPECT_GT(info.F32(at + 16) * sx[w], 0.0f) << "wheel " << w << " side";
    EXPECT_GT(info.F32(at + 20) * sy[w], 0.0f) << "wheel " << w << " end";
    EXPECT_TRUE(info.Zero(at + 112, 16));
  }
}

TEST(LapData, ALapDrivenOnAVenueIsRecordedFromLineToLine) {
  std::unique_ptr<World> world = LoadGameVenue("Gravenmoor", 1, 1, 0);
  ASSERT_TRUE(world);
  ASSERT_NE(world->Path, nullptr);
  Venue = world.get();
  TempProgramFolder folder;
  ForgetMessages();
  {
    // The inner block ends the screen and its session while the world they use still exists.
    SessionScreen screen(1, 0, -1, 0, 0, PrepareVenueRace);
    Race& race = *screen.Record;
    Car* car = screen.CarAt(0);
    ASSERT_NE(car, nullptr);
    // OnLapDataName takes no car. It acts on the viewed one, so this must come before the names
    // are given.
    GameSession::SetViewedCar(screen.Session, car);
    PathScript scripts[1];
    DriveAlongPath(race, scripts);

    // The prompt's answers: refused names, off, then armed.
    OnLapDataName("../escape");
    // RafState is 0 when off, 1 when armed for the next crossing of the line and 2 while
    // recording. It returns to 0 when the lap closes.
    EXPECT_EQ(car->RafState, 0);
    OnLapDataName("");
    EXPECT_EQ(car->RafState, 0);
    OnLapDataName("lap1");
    EXPECT_EQ(car->RafState, 1);

    int askedWhileRecording = 0;
    int openStep = -1, closeStep = -1;
    // One step a pass, so each change of state is seen at the step it happens. The step limit
    // turns a car that never completes a lap into a failed assertion below instead of an endless
    // loop.
    for (uint32_t step = 0; TheSession && step < 40000 && closeStep < 0; ++step) {
      screen.RunToStep(screen.Step() + 1, {10});
      if (car->RafState == 2 && openStep < 0) openStep = (int)screen.Step();
      // Asked once only, well inside the lap, because the expected messages hold a single "Already
      // outputting lap data".
      if (car->RafState == 2 && !askedWhileRecording && car->RafFrames > 100) {
        OnLapDataName("other");
        askedWhileRecording = 1;
        EXPECT_EQ(car->RafState, 2) << "the recording goes on";
        EXPECT_FALSE(FileExists("data\\raf\\lap1.raf")) << "the file appears only when the lap closes";
      }
      if (openStep >= 0 && car->RafState == 0) closeStep = (int)screen.Step();
    }
    ASSERT_GE(openStep, 0) << "recording started at the line";
    ASSERT_GE(closeStep, 0) << "and ended at the next crossing";
    // The last split is the whole lap, counted in steps of a hundredth of a second. The file holds
    // the splits in milliseconds, hence the factor of 10 below: 9000 steps are stored as 90000.
    const int lapSteps = car->SplitTimes[3];
    const std::vector<std::string> lines = OutputLines(AllLines());
    const std::vector<std::string> expected = {"Could not open file : ../escape", "No data will be output to file",
                                               "Next lap data output to file lap1.raf", "Output : Started lap",
                                               "Already outputting lap data", "Output : Finished"};
    EXPECT_EQ(lines, expected);

    Image raf{folder.Read("data/raf/lap1.raf")};
    ASSERT_GE(raf.Size(), 1024u);
    EXPECT_EQ(raf.Text(0, 6), "KVORAF");
    EXPECT_EQ(raf.U8(6), 0);
    EXPECT_EQ(raf.U8(7), 246);
    EXPECT_EQ(raf.U8(8), 2);
    EXPECT_EQ(raf.U16(12), 1024);
    EXPECT_EQ(raf.U16(14), 192);
    EXPECT_EQ(raf.U16(16), 32);
    EXPECT_EQ(raf.U16(18), 64);
    const int frames = raf.I32(20);
    // A header of 1024 bytes, then 192 for each frame: 6000 frames make 1153024 bytes.
    EXPECT_EQ(raf.Size(), 1024u + 192u * (size_t)frames);
    EXPECT_EQ(frames, lapSteps) << "one frame a step of the lap";
    const float lapLength = raf.F32(28);
    EXPECT_NEAR(lapLength, world->Path->Nodes[world->Path->FinishNode].Distance, 1e-3);
    EXPECT_GT(lapLength, 500.0f);
    EXPECT_EQ(raf.Text(32, 24), "Car0");
    EXPECT_EQ(raf.Text(64, 32), std::string(car->CarCode, 3));
    EXPECT_EQ(raf.Text(96, 32), "Gravenmoor");
    EXPECT_EQ(raf.Text(128, 16), "GP Track_REV");
    EXPECT_FALSE(raf.Text(144, 16).empty()) << "light scheme";
    EXPECT_EQ(raf.U8(169), 4);
    EXPECT_EQ(raf.U8(171), world->GetCheckpointCount());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(raf.I32(172 + 4 * i), car->SplitTimes[i] * 10) << "time " << i;
    EXPECT_NEAR(raf.F32(188), car->Mass, 1.0f) << "the fuel of a lap at most";
    EXPECT_LT(raf.F32(192), raf.F32(188)) << "sprung mass";
    const int gears = raf.U8(208);
    EXPECT_EQ(gears, car->GearCount - 2);
    for (int g = 0; g < 7; ++g) {
      if (g < gears)
        EXPECT_NEAR(raf.F32(212 + 4 * g), car->GearRatio[g], 1e-6) << g;
      else
        EXPECT_EQ(raf.F32(212 + 4 * g), 0.0f) << "beyond the car's gears " << g;
    }
    // The seven gear ratios end at 212 + 28 = 240 and the wheel blocks begin at 512. The 272 bytes
    // between them stay zero.
    EXPECT_TRUE(raf.Zero(240, 272));
    for (int w = 0; w < 4; ++w) EXPECT_GT(raf.F32(512 + 128 * w + 12), 0.2f) << "wheel radius " << w;

    // The frames: distance along the lap rises to the lap length, the
    // orientation columns are unit vectors, speeds are plausible.
    ASSERT_GT(frames, 1000);
    const size_t first = 1024, last = 1024 + 192 * (size_t)(frames - 1);
    EXPECT_LT(raf.F32(first + 48), 0.05f * lapLength);
    EXPECT_GT(raf.F32(last + 48), 0.95f * lapLength);
    EXPECT_LT(raf.F32(first + 28), 5.0f) << "distance driven since the line";
    // Offset 28 is the distance the car drove, offset 48 its place along the path. The driven line
    // need not be as long as the path, so this tolerance is wide.
    EXPECT_NEAR(raf.F32(last + 28), lapLength, 0.1f * lapLength);
    int falls = 0;
    float topSpeed = 0.0f;
    for (int i = 1; i < frames; ++i) {
      const size_t at = 1024 + 192 * (size_t)i;
      // Counts frames whose place on the lap drops by more than half a metre. A jump back to zero
      // inside the recording would show up here.
      falls += raf.F32(at + 48) < raf.F32(at - 192 + 48) - 0.5f;
      topSpeed = std::max(topSpeed, raf.F32(at + 24));
      const int gear = raf.U8(at + 20);
      // The stored gear is an index into all GearCount entries: with 4 forward gears the highest
      // value is 5.
      EXPECT_LE(gear, gears + 1);
    }
    EXPECT_EQ(falls, 0);
    EXPECT_GT(topSpeed, 10.0f);
    // Each axis is three signed 16-bit numbers with 32767 standing for 1.0, the first at 52, 54
    // and 56, the second at 58, 60 and 62. The tolerance covers the rounding to integers.
    for (int axis = 0; axis < 2; ++axis) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += std::pow(raf.I16(last + 52 + 6 * axis + 2 * k) / 32767.0, 2);
      EXPECT_NEAR(sum, 1.0, 1e-3) << "axis " << axis;
    }
    // A reversed configuration with a long name: 11 characters and "_REV".
    World longNamed;
    std::snprintf(longNamed.TrackName, sizeof longNamed.TrackName, "Jessacombe");
    longNamed.ConfigIndex = 1;
    longNamed.Reversed = 1;
    ASSERT_STREQ(longNamed.GetConfigName(), "International");
    // OpenRAF takes the track and configuration names from CurrentWorld. Venue is put back before
    // longNamed goes out of scope.
    CurrentWorld = &longNamed;
    std::snprintf(car->RafName, sizeof car->RafName, "long");
    car->RafState = 1;
    ASSERT_EQ(OpenRAF(car), 1);
    CloseRAF(car);
    CurrentWorld = Venue;
    Image named{folder.Read("data/raf/long.raf")};
    // Closed without a step in between, so the file is the header alone.
    ASSERT_EQ(named.Size(), 1024u);
    // The field has 16 bytes: 11 letters, 4 for the suffix and a closing zero. "International" has
    // 13 letters and loses its last two.
    EXPECT_EQ(named.Text(128, 16), "Internation_REV");

    // The car-information file of the same car.
    ASSERT_EQ(WriteCarInfoFile(car), 1);
    ExpectCarInfo(Image{folder.Read("data/raf/" + std::string(car->CarCode, 3) + "_info.bin")}, *car);
  }
  CurrentWorld = nullptr;
  Venue = nullptr;
}

// The Esc menu's "Output lap data" asks the frame for the prompt; the typed
// name, ended with Enter, arms the viewed car; Esc leaves it as it was.
TEST(LapData, TheFramesPromptArmsTheViewedCar) {
  ForgetMessages();
  SessionScreen screen(1);
  Car* car = screen.CarAt(0);
  ASSERT_NE(car, nullptr);
  GameSession::SetViewedCar(screen.Session, car);
  struct Case {
    const char* typed;
    int key;  // 13 Enter, 27 Esc
    int state;
    const char* name;
  } cases[] = {{"abandoned", 27, 0, ""}, {"lap7", 13, 1, "lap7"}};
  // Both cases use the same car, so the abandoned one comes first: after "lap7" the name would no
  // longer be empty.
  for (const Case& c : cases) {
    // This only leaves a request. The next frame opens the dialog and clears AskLapDataName.
    RequestLapDataName();
    screen.Frame(10);
    ASSERT_EQ(screen.Top.Child, &TheTextEntryDialog.Head) << "the prompt over the race";
    EXPECT_STREQ(TheTextEntryDialog.Prompt, "Name of next lap data file");
    EXPECT_EQ(screen.Session->AskLapDataName, 0);
    for (const char* p = c.typed; *p; ++p) {
      int code = *p;
      TheTextEntryDialog.Head.Input(&TheTextEntryDialog.Head, INPUT_KEY, &code);
    }
    int key = c.key;
    TheTextEntryDialog.Head.Input(&TheTextEntryDialog.Head, INPUT_KEY, &key);
    screen.Frame(10);
    EXPECT_EQ(screen.Top.Child, nullptr) << c.typed;
    EXPECT_EQ(car->RafState, c.state) << c.typed;
    EXPECT_STREQ(car->RafName, c.name) << c.typed;
  }
  const std::vector<std::string> lines = OutputLines(AllLines());
  // One line in all: leaving the prompt with Esc prints nothing.
  EXPECT_EQ(lines, std::vector<std::string>{"Next lap data output to file lap7.raf"});
}

// A lap-data file that cannot be made leaves nothing behind and says so.
TEST(LapData, AFailedOpenLeavesNoFile) {
  CarDrive drive;
  Car* car = drive.AddCar(0, 0.0f, 0.0f);
  ASSERT_NE(car, nullptr);
  struct Case {
    const char* what;
    bool blockFolder;
    const char* line;
  } cases[] = {
      {"a car without a race slot", false, "Output : Could not find car's player"},
      {"no folder can be made", true, "Output : Could not open file"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so neither the blocking file nor a leftover reaches the next
    // one.
    TempProgramFolder folder;
    // A plain file named data/raf stops a folder of that name from being made. The car has no race
    // slot here either, yet the expected message is about the file, so that failure is reported
    // ahead of the missing player.
    if (c.blockFolder) folder.Write("data/raf", "a file where the folder should be");
    ForgetMessages();
    std::snprintf(car->RafName, sizeof car->RafName, "lost");
    car->RafState = 1;
    EXPECT_EQ(OpenRAF(car), 0) << c.what;
    EXPECT_EQ(car->RafState, 0) << c.what;
    EXPECT_EQ(car->RafRecording, nullptr) << c.what;
    const std::vector<std::string> lines = OutputLines(AllLines());
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.back(), c.line) << c.what;
    const std::vector<FolderFile> left = FindFiles("data\\raf\\*");
    EXPECT_TRUE(left.empty()) << c.what << ": " << (left.empty() ? "" : left[0].Name);
  }
  drive.Scene.List.Remove(car);
}

}  // namespace

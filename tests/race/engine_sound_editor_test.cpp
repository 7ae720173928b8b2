/*
 * Exercises the engine sound editor on a real car: edits go into EngineSoundCopy and reach the
 * car's own block through OnEngineSoundEdited, while loading a file or undoing fills both. Sound
 * files and waves are written to a temporary program folder, and the game's folder is used only
 * where the car or its default sound must be read. The later tests mute and solo wave groups, then
 * run the editor inside a session, whose frame decides which car it holds. EngineEditorCar is
 * shared state that must be cleared before its car goes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "physics/car.h"
#include "physics/car_tables.h"
#include "platform/paths.h"
#include "race/engine_sound_editor.h"
#include "sound/wav_file.h"
#include "test_support/car_drive.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"
#include "sound/car_sound_scene.h"
#include "ui/ui_elements.h"
#include "ui/message_lines.h"

namespace {

// The car is made while the program folder is the game's, since its data is read from there; only
// then does the temporary folder take over, so that saved files do not land among the game's own.
class EngineSoundEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = ProgramFolder();
    SetProgramFolder(KIVORA_GAME_DIR);
    car_ = drive_.AddCar(2);
    ASSERT_NE(car_, nullptr);
    folder_ = std::make_unique<TempProgramFolder>();
    folder_->Write("data/engine/keep", "");
    // The editor needs both: the car to write to, and a copy that starts equal to the car's block,
    // so that an edit changes only the values a test touches.
    EngineEditorCar = car_;
    EngineSoundCopy = car_->CarEngine.Sound;
    ClearMessages();
  }
  void TearDown() override {
    // Cleared while the car still exists; drive_ is destroyed only after TearDown.
    EngineEditorCar = nullptr;
    folder_.reset();
    SetProgramFolder(old_);
  }
  // Writes a mono wave of 16-bit samples, two bytes a frame, each holding 100 so that a wave read
  // back can be recognised.
  void WriteWave(const char* name, int frames) {
    std::vector<int16_t> v((size_t)frames, 100);
    ASSERT_EQ(WriteWav(nullptr, (std::string("data\\engine\\") + name + ".wav").c_str(), frames, 1, v.data()), 1);
  }
  CarDrive drive_;
  Car* car_ = nullptr;
  std::unique_ptr<TempProgramFolder> folder_;
  std::string old_;
};

// The inputs lie just beside the midpoints between steps of 5000 and 500: 147600 is above 147500
// and goes up to 150000, 52499 is below 52500 and goes down to 50000; likewise 6251 becomes 6500
// and 749 becomes 500.
TEST_F(EngineSoundEditorTest, RecordingSpeedsRoundToTheirSteps) {
  struct Case {
    float Turbo, Whine;
    float TurboStored, WhineStored;
  } cases[] = {{12345, 1234, 10000, 1000}, {147600, 6251, 150000, 6500}, {52499, 749, 50000, 500}};
  for (const Case& c : cases) {
    EngineSoundCopy.Values[8] = c.Turbo;
    EngineSoundCopy.Values[13] = c.Whine;
    OnEngineSoundEdited();
    EXPECT_EQ(car_->CarEngine.Sound.Values[8], c.TurboStored) << c.Turbo;
    EXPECT_EQ(car_->CarEngine.Sound.Values[13], c.WhineStored) << c.Whine;
  }
  // Without a viewed car nothing happens.
  EngineEditorCar = nullptr;
  // This value must not reach the car, which keeps the 50000 of the last case.
  EngineSoundCopy.Values[8] = 99999;
  OnEngineSoundEdited();
  EXPECT_EQ(car_->CarEngine.Sound.Values[8], 50000);
  EXPECT_EQ(SaveEngineFile("x"), 0);
}

TEST_F(EngineSoundEditorTest, FilesAndPacks) {
  // Set in the copy alone, without OnEngineSoundEdited: the save has to take its values from the
  // copy.
  EngineSoundCopy.Values[22] = 3.5f;  // exhaust volume
  ASSERT_EQ(SaveEngineFile("loud"), 1);
  EXPECT_STREQ(car_->CarEngine.Sound.Name, "loud");
  // Spoils the car's value so that the 3.5 checked below can only have come from the file.
  car_->CarEngine.Sound.Values[22] = 0.9f;
  ASSERT_EQ(LoadEngineFile("loud"), 1);
  EXPECT_EQ(car_->CarEngine.Sound.Values[22], 3.5f);
  EXPECT_EQ(EngineSoundCopy.Values[22], 3.5f);
  EXPECT_EQ(LoadEngineFile("../loud"), 0);  // names are plain file names
  EXPECT_EQ(SaveEngineFile("a/b"), 0);

  EXPECT_EQ(LoadEnginePack("NOSUCH"), 0);
  EXPECT_STREQ(LastMessageText(), "No files in pack");
  // A pack is a set of files named after a car's code, an underscore and the pack's name. With one
  // matching file the message names that car.
  const std::string own = std::string(car_->CarCode) + "_RALLY";
  ASSERT_EQ(SaveEngineFile(own.c_str()), 1);
  EXPECT_EQ(LoadEnginePack("RALLY"), 1);
  EXPECT_EQ(std::string(LastMessageText()), std::string("New engine sound for ") + car_->CarCode + " only");
  // Each save returns 1, so the sum is 2 when both worked. The count below is a minimum because
  // the fixture's car may or may not be one of these two.
  ASSERT_EQ(SaveEngineFile((std::string(CarTable[0].Code) + "_RALLY").c_str()) +
                SaveEngineFile((std::string(CarTable[1].Code) + "_RALLY").c_str()),
            2);
  EXPECT_GE(LoadEnginePack("RALLY"), 2);
  EXPECT_NE(strstr(LastMessageText(), " cars"), nullptr);
}

// Limits are in bytes and frames take two: 4096 frames make exactly 8192 bytes and load, 4097 make
// 8194 and are refused.
TEST_F(EngineSoundEditorTest, WavesKeepToTheirGroupsLimits) {
  struct Case {
    int Group, Frames, Loaded, Count;
  } cases[] = {
      {0, 4096, 1, 4096}, {0, 4097, 0, 0},     // exhaust pulse, 8 KB
      {6, 8192, 1, 8192}, {6, 8193, 0, 0},     // gear shift, 16 KB
      {7, 32768, 1, 32768}, {7, 32769, 0, 0},  // starter, 64 KB
      {3, 32768, 1, 32768}, {4, 40000, 0, 0},  // looping waves, 64 KB
  };
  for (const Case& c : cases) {
    WriteWave("w", c.Frames);
    // A refused wave must leave the group's present one alone, so its count is noted first.
    const int before = car_->CarEngine.Samples[c.Group].Count;
    EXPECT_EQ(LoadEngineWave(c.Group, "w"), c.Loaded) << c.Group << " " << c.Frames;
    EXPECT_EQ(car_->CarEngine.Samples[c.Group].Count, c.Loaded ? c.Count : before) << c.Group;
  }
  // Group 3 still holds the 32768 frames loaded in the table above; the later refusal was for
  // group 4.
  ASSERT_EQ(SaveEngineWave(3, "back"), 1);
  WavData d;
  ASSERT_EQ(LoadWav(nullptr, "data\\engine\\back.wav", 0, 1 << 20, 0, &d), 1);
  EXPECT_EQ(d.Count, 32768);
  EXPECT_EQ(d.Values[5], 100);
  delete[] d.Values;
  EXPECT_EQ(LoadEngineWave(8, "w"), 0);
}

TEST_F(EngineSoundEditorTest, RowsEditTheCopyAndUndoRestoresTheDefaults) {
  Screen owner;
  Screen::Init(&owner, nullptr, nullptr, nullptr, nullptr, 0);
  ResetElements();
  SoundScene.Clipped = 1;
  DrawEngineSoundEditor(&owner);
  int sliders = 0, clipping = 0;
  for (int i = 0; i < ElementCount; ++i) {
    const UIElement& e = ElementList[i];
    // A slider is recognised by the address of the value it edits, not by its label.
    if (e.Value == PtrWord(&EngineSoundCopy.Values[8])) ++sliders;  // the turbo's recording speed
    if (e.Kind == EK_LABEL && !strcmp((const char*)e.Text, "CLIPPING")) ++clipping;
  }
  EXPECT_EQ(sliders, 1);
  EXPECT_EQ(clipping, 1);
  EXPECT_GE(ElementCount, 33);
  SoundScene.Clipped = 0;
  ResetElements();
  // Undo reads the car's default engine file back.
  SetProgramFolder(KIVORA_GAME_DIR);
  // Still the default, as this test has not edited it; it is the value undo must bring back.
  const float exhaust = car_->CarEngine.Sound.Values[22];
  EngineSoundCopy.Values[22] = exhaust + 1.0f;
  // Passes the change on to the car, so that undo has both blocks to restore.
  OnEngineSoundEdited();
  OnEngineButton(&owner, 3);
  EXPECT_EQ(car_->CarEngine.Sound.Values[22], exhaust);
  EXPECT_EQ(EngineSoundCopy.Values[22], exhaust);
  SetProgramFolder(folder_->Path());
}

}  // namespace

#include "sound/car_sound.h"

namespace {

// Enabled holds one bit for each wave group. Soloing leaves that group's bit alone, and soloing
// the same group again sets all bits, which also drops the earlier mute of group 3.
TEST_F(EngineSoundEditorTest, WaveGroupsMuteAndSolo) {
  CarSound::Init(car_);
  CarSoundState* s = CarSound::StateOf(car_);
  ASSERT_NE(s, nullptr);
  ToggleWaveGroup(3);
  EXPECT_EQ((s->Enabled >> 3) & 1, 0u);
  OnEngineSoundEdited();  // a rebuild keeps the choice
  EXPECT_EQ((s->Enabled >> 3) & 1, 0u);
  SoloWaveGroup(8);
  EXPECT_EQ(s->Enabled, 1u << 8);
  SoloWaveGroup(8);
  EXPECT_EQ(s->Enabled, 0xFFFFFFFFu);
  Screen owner;
  Screen::Init(&owner, nullptr, nullptr, nullptr, nullptr, 0);
  ResetElements();
  DrawWaveRows(&owner, 0.0f, 0);
  DrawWaveRows(&owner, 0.1f, 9);
  // The row for group 0 adds four elements, the one for group 9 two.
  EXPECT_EQ(ElementCount, 4 + 2);  // groups 8 and 9 have no wave of their own
  ResetElements();
}

}  // namespace

#include "race/game_session.h"
#include "test_support/session_screen.h"

namespace {

// The kind is tested first, so Text is read as a string for buttons only.
int SoloButtons() {
  int n = 0;
  for (int i = 0; i < ElementCount; ++i)
    if (ElementList[i].Kind == EK_BUTTON && !strcmp((const char*)ElementList[i].Text, "solo")) ++n;
  return n;
}

// Shift+A's overlay in a session: the frame hands the editor the viewed car
// and its block, shows the rows while it draws, and lets go of the car when
// the overlay closes.
TEST(EngineSoundEditorInSession, TheFrameGivesTheEditorTheViewedCar) {
  SessionScreen rig(2);
  ASSERT_NE(rig.Session, nullptr);
  Car* viewed = rig.Session->ViewedCar;
  ASSERT_NE(viewed, nullptr);
  OverlayMode = 2;
  rig.Frame(10);
  EXPECT_EQ(EngineEditorCar, viewed);
  EXPECT_EQ(memcmp(&EngineSoundCopy, &viewed->CarEngine.Sound, sizeof EngineSoundCopy), 0);
  // Drops what the frame itself drew, so the count below covers this one call.
  ResetElements();
  RunEngineSoundEditor(rig.Session, 1);
  EXPECT_EQ(SoloButtons(), 10) << "a wave row for each group";
  // Another viewed car brings its own block.
  rig.Session->ViewedCar = rig.CarAt(0) == viewed ? rig.CarAt(1) : rig.CarAt(0);
  // A value unlike the first car's shows that the copy was taken afresh.
  rig.Session->ViewedCar->CarEngine.Sound.Values[22] = 5.5f;
  rig.Frame(10);
  EXPECT_EQ(EngineEditorCar, rig.Session->ViewedCar);
  EXPECT_EQ(EngineSoundCopy.Values[22], 5.5f);
  // Closed from its own button: the overlay goes and the editor has no car.
  OnEngineButton(rig.Session->Parent, 4);
  EXPECT_EQ(OverlayMode, 0);
  ResetElements();
  rig.Frame(10);
  EXPECT_EQ(EngineEditorCar, nullptr);
  // Asked to draw without a car, the editor adds no rows.
  RunEngineSoundEditor(rig.Session, 1);
  EXPECT_EQ(SoloButtons(), 0);
  // Open at the session's end: its cars go, the editor lets go of them.
  OverlayMode = 2;
  rig.Frame(10);
  ASSERT_NE(EngineEditorCar, nullptr);
  // The overlay is still open here, so the editor has to let go because the session ends, not
  // because it was closed.
  rig.Session->Running = 0;
  rig.Frame(10);
  EXPECT_EQ(EngineEditorCar, nullptr);
  OverlayMode = 0;
}

}  // namespace

// The controls file, the keyboard-steering file and the calibration file:
// round trips, the file name, and damaged, foreign and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "frame/config_keys.h"
#include "input/control_assignments.h"
#include "input/controllers.h"
#include "input/controls_file.h"
#include "input/force_feedback.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"

namespace {

// A little-endian file image.
struct Image {
  std::string Bytes;
  // The header is eight bytes: six of magic, a zero, then the version at offset 7.
  Image& Header(const char* magic, int version) {
    Bytes.append(magic, 6);
    Bytes.push_back(0);
    Bytes.push_back((char)version);
    return *this;
  }
  // The value's bytes go in as the machine holds them, so the image is little-endian only on a
  // little-endian machine.
  Image& Int(int32_t v) {
    Bytes.append((const char*)&v, 4);
    return *this;
  }
  Image& Float(float v) {
    Bytes.append((const char*)&v, 4);
    return *this;
  }
  Image& Short(int16_t v) {
    Bytes.append((const char*)&v, 2);
    return *this;
  }
};

// A controls file as written, with the chosen fields.
struct ControlsImage {
  // The defaults build a file the loader accepts, and they differ from the fixture's start values,
  // so a test can tell a loaded field from one left alone.
  int Version = 1;
  float Turn = 540;
  int Mode = 1, Clutch = 0;
  int Count = CONTROL_COUNT, Written = CONTROL_COUNT;  // the stored C and the entries present
  int AxisCount = AXIS_FUNCTION_COUNT;
  int16_t FirstAxis = 3, FirstKey = 'Z';
  std::string Build() const {
    Image i;
    i.Header("KVOCON", Version);
    // Version 0 files have no wheel turn, so every later field sits four bytes earlier.
    if (Version > 0) i.Float(Turn);
    i.Int(Mode).Int(Clutch).Int(0).Int(7).Int(1).Int(0).Int(0).Int(0).Int(Count);
    // Each entry is a button, then a key. Entry 0 has button 9 and FirstKey, the others have
    // neither.
    for (int n = 0; n < Written; ++n) i.Short((int16_t)(n == 0 ? 9 : -1)).Short((int16_t)(n == 0 ? FirstKey : -1));
    i.Int(AxisCount);
    // The cap of 200 leaves a claimed count of 1000 with far fewer entries behind it, which is
    // what the loader must notice.
    for (int n = 0; n < AxisCount && n < 200; ++n) i.Short((int16_t)(n == 0 ? FirstAxis : -1)).Short(0);
    return i.Bytes;
  }
};

class ControlsFileTest : public ::testing::Test {
 protected:
  // Also called by hand between cases, because the framework runs it just once per test.
  void SetUp() override {
    SetDefaultControls();
    ThrottleBrakeMode = 0;
    ClutchKind = HandbrakeKind = 1;
    WheelTurn = 270;
    ControllerCount = 0;
  }
  // Reads the file at data\misc\DEFAULT.con through LoadControls.
  void Load(const std::string& bytes) {
    folder_.Write("data/misc/DEFAULT.con", bytes);
    LoadControls();
  }
  TempProgramFolder folder_;
};

TEST_F(ControlsFileTest, SavedControlsReadBackTheSame) {
  Load("");  // decides the path; an empty file is refused and changes nothing
  AssignKey(CONTROL_HORN, 'N');
  AssignButton(CONTROL_SHIFT_UP, 17);
  AssignAxis(AXIS_STEER, AXIS_MOUSE_X);
  AxisBindings[AXIS_BRAKE].Invert = 0;
  WheelTurn = 720;
  ThrottleBrakeMode = 2;
  ClutchKind = 0;
  ControlsReserved = 12345;
  FFSwitch = 1;
  ASSERT_EQ(SaveControls(), 1);
  // CurrentControls gathers the scattered globals into one record, so a single memcmp can compare
  // the states before and after.
  ControlsRecord saved;
  CurrentControls(&saved);
  // The bindings and the four globals below are moved off their saved values first, so a match has
  // to come from the file.
  SetDefaultControls();
  WheelTurn = 270;
  ThrottleBrakeMode = 0;
  ControlsReserved = 0;
  FFSwitch = 0;
  LoadControls();
  ControlsRecord read;
  CurrentControls(&read);
  EXPECT_EQ(memcmp(&saved, &read, sizeof saved), 0);
  EXPECT_EQ(ControlBindings[CONTROL_HORN].Key, 'N');
  EXPECT_EQ(AxisBindings[AXIS_STEER].Axis, AXIS_MOUSE_X);
  // Header 8, wheel turn 4, nine ints 36, 52 controls of two shorts, the axis count 4, then 11
  // axes of two shorts: 304 bytes.
  EXPECT_EQ(folder_.Read("data/misc/DEFAULT.con").size(), 8u + 4 + 36 + 4 * 52 + 4 + 4 * 11);
}

TEST_F(ControlsFileTest, HostileFilesAreRefusedOrReadSafely) {
  // Turn, Mode and Axis0 are the values expected after loading. A refused file must leave the 270
  // and mode 0 of SetUp, and its Axis0 is not looked at.
  struct Case {
    const char* Name;
    ControlsImage File;
    int Accepted;
    float Turn;
    int Mode;
    int16_t Axis0;
  };
  // Changes one good image, so a case differs from an accepted file only in what its name says.
  auto with = [](auto change) {
    ControlsImage i;
    change(i);
    return i;
  };
  // With 60 controls the loader must step over the eight beyond its 52, or it would take the axis
  // count from the wrong place and axis 3 would not come out. The count 0x7fffffff times four
  // bytes an entry does not fit in 32 bits, so a size check has to allow for overflow. A bad
  // single field, such as a NaN turn, costs only that field and the rest of the file still loads.
  const Case cases[] = {
      {"as written", ControlsImage{}, 1, 540, 1, 3},
      {"version 0 has no wheel turn", with([](ControlsImage& i) { i.Version = 0; }), 1, 270, 1, 3},
      {"version 2 is later", with([](ControlsImage& i) { i.Version = 2; }), 0, 270, 0, 0},
      {"60 controls: the extra ones are passed over", with([](ControlsImage& i) { i.Count = i.Written = 60; }), 1, 540, 1, 3},
      {"a count beyond the file", with([](ControlsImage& i) { i.Count = 0x7fffffff; }), 0, 270, 0, 0},
      {"a negative count", with([](ControlsImage& i) { i.Count = -1; i.Written = 0; }), 0, 270, 0, 0},
      {"an axis count beyond the file", with([](ControlsImage& i) { i.AxisCount = 1000; }), 0, 270, 0, 0},
      {"axis 200 reads as none", with([](ControlsImage& i) { i.FirstAxis = 200; }), 1, 540, 1, -1},
      {"axis -4 reads as none", with([](ControlsImage& i) { i.FirstAxis = -4; }), 1, 540, 1, -1},
      {"mode 7 takes the start mode", with([](ControlsImage& i) { i.Mode = 7; }), 1, 540, 0, 3},
      {"wheel turn NaN", with([](ControlsImage& i) { i.Turn = std::numeric_limits<float>::quiet_NaN(); }), 1, 270, 1, 3},
      {"wheel turn 0", with([](ControlsImage& i) { i.Turn = 0; }), 1, 270, 1, 3},
      {"wheel turn 5000", with([](ControlsImage& i) { i.Turn = 5000; }), 1, 270, 1, 3},
  };
  for (const Case& c : cases) {
    SetUp();
    Load(c.File.Build());
    EXPECT_FLOAT_EQ(WheelTurn, c.Turn) << c.Name;
    EXPECT_EQ(ThrottleBrakeMode, c.Mode) << c.Name;
    EXPECT_EQ(AxisBindings[0].Axis, c.Accepted ? c.Axis0 : 0) << c.Name;
    // A refused file leaves every default in place.
    EXPECT_EQ(ControlBindings[0].Key, c.Accepted ? 'Z' : 'J') << c.Name;
  }
  // Mode 7 comes with clutch kind 0 here; a clutch kind of 5 takes the start kind.
  SetUp();
  ControlsImage odd;
  odd.Clutch = 5;
  Load(odd.Build());
  EXPECT_EQ(ClutchKind, 1);
}

TEST_F(ControlsFileTest, AShortListLeavesTheRestUnassignedNotAtDefaults) {
  ControlsImage i;
  i.Count = i.Written = 10;
  // Two axes are stored, so the clutch axis lies past the end of the list.
  i.AxisCount = 2;
  Load(i.Build());
  EXPECT_EQ(ControlBindings[0].Key, 'Z');
  for (int n = 10; n < CONTROL_COUNT; ++n) {
    EXPECT_EQ(ControlBindings[n].Key, -1) << n;
    EXPECT_EQ(ControlBindings[n].Button, -1) << n;
  }
  EXPECT_EQ(AxisBindings[AXIS_CLUTCH].Axis, -1);
  // Loading clears the invert flag too, unlike AssignAxis, which leaves the flag when it takes an
  // axis away.
  EXPECT_EQ(AxisBindings[AXIS_CLUTCH].Invert, 0);
}

TEST_F(ControlsFileTest, AKeyBeyondTheTableIsKeptButNeverHeld) {
  ControlsImage i;
  i.FirstKey = 400;
  Load(i.Build());
  EXPECT_EQ(ControlBindings[0].Key, 400);
  // Keys are allowed here, so the 0 comes from the range check that must precede any look into
  // KeyDown.
  EXPECT_EQ(IsControlDown(0, 1), 0);
}

TEST_F(ControlsFileTest, ARefusedFileSurvivesTheShutdownSaveButNotTheUsersOwn) {
  ControlsImage later;
  later.Version = 9;
  const std::string bytes = later.Build();
  Load(bytes);
  // Running this after a refused load must not replace a file that a later version wrote; only the
  // explicit SaveControls below may overwrite it.
  SaveControlsAtShutdown();
  EXPECT_EQ(folder_.Read("data/misc/DEFAULT.con"), bytes);
  ASSERT_EQ(SaveControls(), 1);
  EXPECT_NE(folder_.Read("data/misc/DEFAULT.con"), bytes);
  EXPECT_STREQ(ControlsPath(), "data\\misc\\DEFAULT.con");
}

TEST(ControlsFileName, ProductNamesBecomePlainFileNames) {
  // Spaces, tabs and the characters barred from Windows file names become underscores, while
  // brackets are dropped. So "): " gives two underscores, and a name made only of brackets ends up
  // empty and falls back to DEFAULT. Dots pass through.
  struct Case {
    const char* Product;
    const char* File;
  } cases[] = {
      {"Racing Wheel (USB): Pro", "Racing_Wheel_USB__Pro"},
      {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"[]()", "DEFAULT"},
      {"", "DEFAULT"},
      {"..", ".."},
      {"tab\there", "tab_here"},
  };
  for (const Case& c : cases) {
    char out[64];
    ControlsFileName(c.Product, out);
    EXPECT_STREQ(out, c.File) << c.Product;
  }
  char out[64];
  // The buffer holds 64 characters with the terminating zero, so 200 are cut to 63.
  ControlsFileName(std::string(200, 'w').c_str(), out);
  EXPECT_EQ(strlen(out), 63u);
}

TEST(KeyboardSteeringFile, RoundTripClampAndNaN) {
  TempProgramFolder folder;
  Config::ThrBrkRate = 3;
  Config::KBLimitMul = 1.1f;
  Config::HalfReduceSpeedKB = 80;
  ASSERT_EQ(SaveKeyboardSteering("mine"), 1);
  Config::ThrBrkRate = 5;
  Config::KBLimitMul = 0.5f;
  ASSERT_EQ(LoadKeyboardSteering("mine"), 1);
  EXPECT_FLOAT_EQ(Config::ThrBrkRate, 3);
  EXPECT_FLOAT_EQ(Config::KBLimitMul, 1.1f);
  EXPECT_EQ(LoadKeyboardSteering("absent"), 0);

  // Out of range clamps; NaN keeps the value it replaces.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Image i;
  // Eight floats in file order. 99 comes down to 6, -1 goes up to 0, the limit's 0 goes up to 0.4
  // and 1000 comes down to 200. NaN needs its own test, since every ordered comparison with it is
  // false and a plain clamp could let it through.
  i.Header("KVOKBS", 0).Float(99).Float(nan).Float(-1).Float(2).Float(0.5f).Float(0).Float(1).Float(1000);
  folder.Write("data/misc/odd.kbs", i.Bytes);
  Config::KBSteerRate = 0.3f;
  ASSERT_EQ(LoadKeyboardSteering("odd"), 1);
  EXPECT_FLOAT_EQ(Config::ThrBrkRate, 6);
  EXPECT_FLOAT_EQ(Config::KBSteerRate, 0.3f);
  EXPECT_FLOAT_EQ(Config::KBReturnRate, 0);
  EXPECT_FLOAT_EQ(Config::KBLimitMul, 0.4f);
  EXPECT_FLOAT_EQ(Config::HalfReduceSpeedKB, 200);

  // Cut short, foreign or later: refused whole.
  const std::string bad[] = {i.Bytes.substr(0, 20), "KVOKBX" + i.Bytes.substr(6),
                             Image().Header("KVOKBS", 1).Float(2).Bytes + std::string(28, '\0')};
  for (const std::string& b : bad) {
    folder.Write("data/misc/bad.kbs", b);
    // Set afresh for each file; the bad images carry 99 or 2 here, so a partial load would show.
    Config::ThrBrkRate = 4;
    EXPECT_EQ(LoadKeyboardSteering("bad"), 0);
    EXPECT_FLOAT_EQ(Config::ThrBrkRate, 4);
    // The refusal must also tell the user which file it was, with the path in backslash form.
    EXPECT_NE(std::string(LastMessageText()).find("data\\misc\\bad.kbs"), std::string::npos);
  }
}

TEST(CalibrationFile, RoundTripAndRefusals) {
  TempProgramFolder folder;
  ResetAxisCalibration();
  AxisRecords[0].Min = -900;
  AxisRecords[0].Max = 800;
  // Record 63 is the last of the 64 stored, so both ends of the table are checked.
  AxisRecords[63].Min = -5;
  AxisRecords[63].Max = 5;
  CalibrationLock = 1;
  ASSERT_EQ(SaveCalibration(), 1);
  const std::string saved = folder.Read("data/misc/cfg.clb");
  // Twelve bytes come before the records, then a minimum and a maximum of two bytes each for 64
  // axes: 268 in all.
  EXPECT_EQ(saved.size(), 12u + 4 * 64);
  EXPECT_EQ(saved.substr(0, 6), "ZNCALI");
  // Read as unsigned, because where char is signed this byte would compare as -10.
  EXPECT_EQ((unsigned char)saved[7], 246);
  ResetAxisCalibration();
  CalibrationLock = 0;
  ASSERT_EQ(LoadCalibration(), 1);
  EXPECT_EQ(CalibrationLock, 1);
  EXPECT_EQ(AxisRecords[0].Min, -900);
  EXPECT_EQ(AxisRecords[63].Max, 5);

  // A locked record that was never learnt reads 0, not full travel.
  EXPECT_EQ(AxisRecords[5].Min, 1000);
  // Zero lies midway in the reversed range 1000..-1000, so plain scaling would give 0.5 for the
  // unit value.
  AxisRecords[5].Value = 0;
  EXPECT_EQ(AxisCentred(5), 0.0f);
  EXPECT_EQ(AxisUnit(5), 0.0f);

  // One file is cut to 100 of its 268 bytes, one has a foreign magic, and one is whole but a
  // version later, 247 against 246.
  const std::string bad[] = {saved.substr(0, 100), "ZNCALX" + saved.substr(6),
                             saved.substr(0, 7) + std::string(1, (char)247) + saved.substr(8)};
  for (const std::string& b : bad) {
    folder.Write("data/misc/cfg.clb", b);
    // Puts the minimum back to 1000, so the check below shows that nothing of the refused file's
    // -900 got in.
    ResetAxisCalibration();
    EXPECT_EQ(LoadCalibration(), 0);
    EXPECT_EQ(AxisRecords[0].Min, 1000);
    // Refused at start-up: the shutdown save leaves it, the user's own save writes.
    SaveCalibrationAtShutdown();
    EXPECT_EQ(folder.Read("data/misc/cfg.clb"), b);
  }
  ASSERT_EQ(SaveCalibration(), 1);
  EXPECT_EQ(folder.Read("data/misc/cfg.clb").size(), saved.size());
}

}  // namespace

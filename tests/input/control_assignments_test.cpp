// Assignments, held controls, the control values of each pedal mode and the
// typed commands that change assignments and keyboard-steering files.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/text_commands.h"
#include "input/control_assignments.h"
#include "input/controllers.h"
#include "test_support/temp_folder.h"

namespace {

// The tests drive the input layer without a device: they write bindings, axis records and key or
// button bytes straight into shared global tables, then check what the input functions make of
// them. SetUp puts the tables back to the default assignments with no controller. A test that
// reads a device axis or button calls OneAxis first, since that sets how many axes and button
// bytes count as present. PollControls then turns axis readings into ControlValues, while
// IsControlDown answers for a single control. The typed commands end in the same bindings.
class AssignmentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultControls();
    memset(KeyDown, 0, sizeof KeyDown);
    ReleaseControllers();
    ResetAxisCalibration();
    InputInitialised = 1;  // as after a start that found no controller
    // Zero keeps the combined pedal linear, so a half pull reads 0.5; the bent case sets its own
    // value.
    Config::CombinedNonLinear = 0;
  }
  void TearDown() override {
    InputInitialised = 0;
    memset(KeyDown, 0, sizeof KeyDown);
  }
  // One registered axis of one controller, at value within min..max.
  static void OneAxis(int value, int min = -1000, int max = 1000) {
    ControllerCount = 1;
    AxisRecordCount = 3;
    ButtonByteCount = 32;
    // Records 0 to 2 exist after this, so an axis number of 3 or more counts as not registered.
    for (int i = 0; i < 3; ++i) AxisRecords[i] = {(int16_t)i, (int16_t)value, (int16_t)min, (int16_t)max};
  }
  TempProgramFolder folder_;
};

TEST_F(AssignmentsTest, AssigningTakesTheKeyButtonOrAxisFromOthers) {
  // A key serves one control: Q belongs to the handbrake by default, so giving it to the clutch
  // leaves the handbrake at -1, none.
  AssignKey(CONTROL_CLUTCH, 'Q');
  EXPECT_EQ(ControlBindings[CONTROL_CLUTCH].Key, 'Q');
  EXPECT_EQ(ControlBindings[CONTROL_HANDBRAKE].Key, -1);
  AssignButton(CONTROL_HORN, 3);
  AssignButton(CONTROL_FLASH, 3);
  EXPECT_EQ(ControlBindings[CONTROL_HORN].Button, -1);
  // Clearing with -1 leaves every other unassigned control alone.
  AssignButton(CONTROL_FLASH, -1);
  EXPECT_EQ(ControlBindings[CONTROL_FLASH].Button, -1);
  // By default the combined axis and the throttle both sit on axis 1, so one assignment has to
  // clear two entries.
  AssignAxis(AXIS_LOOK_HEADING, 1);
  EXPECT_EQ(AxisBindings[AXIS_COMBINED].Axis, -1);
  EXPECT_EQ(AxisBindings[AXIS_THROTTLE].Axis, -1);
  EXPECT_EQ(AxisBindings[AXIS_THROTTLE].Invert, 1);  // the flag stays
  EXPECT_EQ(AxisBindings[AXIS_LOOK_HEADING].Axis, 1);
}

TEST_F(AssignmentsTest, HeldButtonsCountAlwaysAndKeysOnlyWhenAllowed) {
  // Needed for its 32 button bytes; the axis value plays no part here.
  OneAxis(0);
  AssignButton(CONTROL_HORN, 5);
  KeyDown['B'] = 1;
  EXPECT_EQ(IsControlDown(CONTROL_HORN, 1), 1);
  EXPECT_EQ(IsControlDown(CONTROL_HORN, 0), 0);
  KeyDown['B'] = 0;
  ButtonBytes[5] = 0x80;
  EXPECT_EQ(IsControlDown(CONTROL_HORN, 0), 1);
  // A button beyond the controllers' bytes is never held.
  AssignButton(CONTROL_FLASH, 300);
  // The byte reads as pressed, so the 0 below can only come from the check against
  // ButtonByteCount, 300 against 32.
  ButtonBytes[300] = 0x80;
  EXPECT_EQ(IsControlDown(CONTROL_FLASH, 0), 0);
  ButtonBytes[5] = ButtonBytes[300] = 0;
}

TEST_F(AssignmentsTest, PedalValuesByMode) {
  // On the combined axis, forward is negative and gives throttle, backward gives brake. With full
  // bend, half throttle is cubed: 0.5 * 0.5 * 0.5 = 0.125. An inverted separate pedal reads one
  // minus its position, so 1000 is at rest and -1000 is floored.
  struct Case {
    const char* Name;
    int Mode;
    int Value;        // every axis reads this (range -1000..1000)
    float NonLinear;
    float Throttle, Brake;
  } cases[] = {
      {"combined, pushed fully forward", PEDALS_COMBINED, -1000, 0, 1, 0},
      {"combined, pulled half back", PEDALS_COMBINED, 500, 0, 0, 0.5f},
      {"combined, half throttle bent", PEDALS_COMBINED, -500, 1, 0.125f, 0},
      {"separate, inverted pedals at rest", PEDALS_SEPARATE, 1000, 0, 0, 0},
      {"separate, inverted pedals floored", PEDALS_SEPARATE, -1000, 0, 1, 1},
      {"buttons leave the values", PEDALS_BUTTONS, -1000, 0, 0.25f, 0.75f},
  };
  for (const Case& c : cases) {
    OneAxis(c.Value);
    ThrottleBrakeMode = c.Mode;
    Config::CombinedNonLinear = c.NonLinear;
    // No other case expects 0.25 or 0.75, so finding them afterwards shows that PollControls wrote
    // neither value.
    ControlValues.Throttle = 0.25f;
    ControlValues.Brake = 0.75f;
    PollControls();
    EXPECT_NEAR(ControlValues.Throttle, c.Throttle, 1e-6f) << c.Name;
    EXPECT_NEAR(ControlValues.Brake, c.Brake, 1e-6f) << c.Name;
  }
  // No combined axis: both rest.
  OneAxis(-1000);
  ThrottleBrakeMode = PEDALS_COMBINED;
  // At -1000 an assigned combined axis would give full throttle, so the zeros below come from the
  // missing axis.
  AssignAxis(AXIS_COMBINED, -1);
  PollControls();
  EXPECT_EQ(ControlValues.Throttle, 0.0f);
  EXPECT_EQ(ControlValues.Brake, 0.0f);
  // Steer, look and clutch from their axes; inverted clutch at rest reads 0.
  OneAxis(1000);
  AssignAxis(AXIS_LOOK_PITCH, 2);
  // Inverting a centred axis flips its sign, 1 to -1, where a pedal's 0..1 value is taken from 1.
  AxisBindings[AXIS_LOOK_PITCH].Invert = 1;
  PollControls();
  EXPECT_FLOAT_EQ(ControlValues.Steer, 1.0f);
  EXPECT_FLOAT_EQ(ControlValues.LookPitch, -1.0f);
  EXPECT_EQ(ControlValues.Clutch, 0.0f);  // axis 4 is not registered here
}

TEST_F(AssignmentsTest, MouseAxesFollowThePointer) {
  DisplayWidth = 1024;
  DisplayHeight = 768;
  TheMouseEvent.X = 0;
  // Three quarters down the screen is 0.75 of the height, and 0.75 * 2 - 1 = 0.5 when centred.
  TheMouseEvent.Y = 768 * 3 / 4;
  EXPECT_FLOAT_EQ(AxisCentred(AXIS_MOUSE_X), -1.0f);
  EXPECT_FLOAT_EQ(AxisUnit(AXIS_MOUSE_X), 0.0f);
  EXPECT_FLOAT_EQ(AxisCentred(AXIS_MOUSE_Y), 0.5f);
  // A pointer beyond the display width is held at the end of the range.
  TheMouseEvent.X = 5000;
  EXPECT_FLOAT_EQ(AxisCentred(AXIS_MOUSE_X), 1.0f);
  EXPECT_FLOAT_EQ(AxisUnit(AXIS_MOUSE_X), 1.0f);
}

TEST_F(AssignmentsTest, TypedCommandsChangeTheTablesAndFiles) {
  // The typed letter is lower case, but the binding holds the capital that KeyDown is indexed by.
  ExecuteTextCommand(nullptr, "/key q clutch", 0);
  EXPECT_EQ(ControlBindings[CONTROL_CLUTCH].Key, 'Q');
  EXPECT_EQ(ControlBindings[CONTROL_HANDBRAKE].Key, -1);
  ExecuteTextCommand(nullptr, "/button 9 horn", 0);
  ExecuteTextCommand(nullptr, "/button 9 flash", 0);
  EXPECT_EQ(ControlBindings[CONTROL_HORN].Button, -1);
  EXPECT_EQ(ControlBindings[CONTROL_FLASH].Button, 9);
  ExecuteTextCommand(nullptr, "/axis 5 steer", 0);
  ExecuteTextCommand(nullptr, "/invert 1 steer", 0);
  EXPECT_EQ(AxisBindings[AXIS_STEER].Axis, 5);
  EXPECT_EQ(AxisBindings[AXIS_STEER].Invert, 1);
  ExecuteTextCommand(nullptr, "/axis 5 lookh", 0);
  EXPECT_EQ(AxisBindings[AXIS_STEER].Axis, -1);
  ExecuteTextCommand(nullptr, "/wheel_turn 900", 0);
  EXPECT_FLOAT_EQ(WheelTurn, 900);
  Config::KBSteerRate = 0.7f;
  ExecuteTextCommand(nullptr, "/savekb fast", 0);
  // Changed between save and load, so 0.7 can only come back from the file.
  Config::KBSteerRate = 0.1f;
  ExecuteTextCommand(nullptr, "/loadkb fast", 0);
  EXPECT_FLOAT_EQ(Config::KBSteerRate, 0.7f);
  EXPECT_FALSE(folder_.Read("data/misc/fast.kbs").empty());
}

}  // namespace

/*
 * Feeds key and character messages to the window code and checks whether a code arrives at the
 * current screen or a program global changes instead. SimulateKeyPress makes a whole press with
 * its own modifiers, while Send delivers one message, so that the down and up halves can be
 * checked apart. Results are read from the fixture's recorded list, from the globals the shortcut
 * keys set and from the last message line. These are shared state: a test starts from the
 * fixture's reset and clears the list itself where an earlier step has filled it.
 */
#include <string>

#include "frame/text_commands.h"
#include "screens/fkey_messages.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"
#include "frame/mouse_clip.h"
#include "window_fixture.h"

using KeyTest = WindowTest;

struct KeyCase {
  const char* Name;
  int Ctrl, Shift, RawKeys, Replay;
  int Key;
  // The whole list is compared, so an empty one demands that nothing arrives, and a code delivered
  // twice fails too.
  std::vector<int> Delivered;
};

// What one key press with the given modifiers delivers to the current screen.
TEST_F(KeyTest, KeysReachTheScreenAsTheirCodes) {
  // Key holds Windows virtual key codes, such as 38 for the up arrow and 112 for F1. Keys without
  // a character of their own are expected as codes from 256 up, so they cannot be confused with
  // character codes.
  const KeyCase cases[] = {
      {"up", 0, 0, 0, 0, 38, {256}},
      {"down", 0, 0, 1, 0, 40, {257}},
      {"right", 0, 0, 0, 0, 39, {258}},
      {"left", 0, 0, 0, 0, 37, {259}},
      {"page up", 0, 0, 0, 0, 33, {260}},
      {"page down", 0, 0, 0, 0, 34, {261}},
      {"delete", 0, 0, 0, 0, 46, {262}},
      {"ctrl insert", 1, 0, 0, 0, 45, {263}},
      {"home", 0, 0, 0, 0, 36, {264}},
      {"end", 0, 0, 0, 0, 35, {265}},
      {"shift insert", 0, 1, 0, 0, 45, {266}},
      {"ctrl v", 1, 0, 0, 0, 'V', {266}},
      {"insert", 0, 0, 0, 0, 45, {270}},
      {"shift f1", 0, 1, 0, 0, 112, {267}},
      {"f3 in a replay", 0, 0, 0, 1, 114, {269}},
      {"f1 outside a replay is a message key", 0, 0, 0, 0, 112, {}},
      {"ctrl f1 in a replay is a message key", 1, 0, 0, 1, 112, {}},
      {"letter to a raw screen", 0, 0, 1, 0, 'A', {'A'}},
      {"letter to a text screen waits for its character", 0, 0, 0, 0, 'A', {}},
      {"slash to a raw screen", 0, 0, 1, 0, 191, {191}},
      {"keypad 7 to a raw screen", 0, 0, 1, 0, 103, {103}},
      {"ctrl digit to a text screen", 1, 0, 0, 0, '5', {'5'}},
      {"ctrl keypad 8 to a text screen", 1, 0, 0, 0, 104, {104}},
      {"ctrl digit 9 goes nowhere", 1, 0, 0, 0, '9', {}},
      {"ctrl digit to a raw screen goes nowhere", 1, 0, 1, 0, '5', {}},
      {"backspace key does nothing", 0, 0, 1, 0, 8, {}},
      {"shift alone", 0, 0, 1, 0, 16, {}},
      {"tab to a raw screen", 0, 0, 1, 0, 9, {9}},
  };
  for (const KeyCase& c : cases) {
    RecordedInput().clear();
    SetRawKeys(c.RawKeys);
    // State 3 is what the key code treats as a replay; F1 to F12 depend on it.
    GameState = c.Replay ? 3 : 1;
    SimulateKeyPress(c.Ctrl, c.Shift, 0, c.Key);
    EXPECT_EQ(Keys(), c.Delivered) << c.Name;
  }
}

// The table is indexed by the delivered code for arrows, so virtual key 38 marks entry 256, while
// Delete is marked under its virtual key 46 although the screen receives 262. ArrowHeld has its
// own order: up is entry 3, right is entry 0.
TEST_F(KeyTest, HeldKeyTableFollowsDownAndUp) {
  SetRawKeys(1);
  Send(WM_KEYDOWN, 38);
  EXPECT_EQ(KeyDown[256], 1);
  EXPECT_EQ(ArrowHeld[3], 1);
  Send(WM_KEYDOWN, 'Q');
  EXPECT_EQ(KeyDown['Q'], 1);
  Send(WM_KEYDOWN, 46);
  EXPECT_EQ(KeyDown[46], 1);
  Send(WM_KEYUP, 38);
  Send(WM_KEYUP, 'Q');
  Send(WM_KEYUP, 46);
  EXPECT_EQ(KeyDown[256], 0);
  EXPECT_EQ(ArrowHeld[3], 0);
  EXPECT_EQ(KeyDown['Q'], 0);
  EXPECT_EQ(KeyDown[46], 0);
  // With a text-entry dialog open, arrows are not held for the camera and keys not for the controls.
  FKeyInsertMode = 1;
  Send(WM_KEYDOWN, 39);
  Send(WM_KEYDOWN, 'W');
  EXPECT_EQ(ArrowHeld[0], 0);
  EXPECT_EQ(KeyDown[258], 1);
  EXPECT_EQ(KeyDown['W'], 0);
}

// Plain F keys give their own number, Ctrl adds 8 and Alt adds 20: Ctrl+F1 is 1 + 8 = 9, Ctrl+F12
// is 12 + 8 = 20 and Alt+F1 is 1 + 20 = 21.
TEST_F(KeyTest, FunctionKeysGiveMessageNumbers) {
  FKeyInsertMode = 1;  // the number is then kept for the text box
  struct {
    int Ctrl, Alt, Key, Pending;
  } cases[] = {{0, 0, 113, 2}, {0, 0, 119, 8}, {1, 0, 112, 9}, {1, 0, 123, 20}, {0, 1, 112, 21}, {0, 1, 123, 32}};
  for (auto& c : cases) {
    PendingFKeyMessage = 0;
    SimulateKeyPress(c.Ctrl, 0, c.Alt, c.Key);
    EXPECT_EQ(PendingFKeyMessage, c.Pending) << c.Key << " ctrl " << c.Ctrl << " alt " << c.Alt;
  }
  EXPECT_TRUE(Keys().empty());
}

// With no messages file the defaults are loaded: F1 says ":)" and ALT + F4
// holds "/exit".
TEST_F(KeyTest, TheDefaultMessagesOfTheFunctionKeys) {
  TempProgramFolder folder;
  LoadFKeyMessages();
  // Message numbers start at 1 and the array at 0: Alt+F4 is number 4 + 20 = 24, kept at index 23.
  EXPECT_STREQ(FKeyMessages[23], "/exit");
  ResetFloodTimers();
  SimulateKeyPress(0, 0, 0, 112);
  EXPECT_STREQ(LastMessageText(), ":)");
  EXPECT_TRUE(Keys().empty());
  // The message table is not part of the fixture's reset, so the test puts the defaults back
  // itself.
  SetDefaultFKeyMessages();
}

// F9 switches its display on and off, while another display key replaces the one showing: F10
// turns 4 into 2, not into a sum. F11 clears the display in a replay; outside one it selects
// display 3 and moves ShowNames on from 1 to 2.
TEST_F(KeyTest, InformationDisplayKeys) {
  Press(120);
  EXPECT_EQ(InfoDisplay, 1);
  Press(120);
  EXPECT_EQ(InfoDisplay, 0);
  Press(123);
  EXPECT_EQ(InfoDisplay, 4);
  Press(121);
  EXPECT_EQ(InfoDisplay, 2);
  GameState = 3;
  Press(122);
  EXPECT_EQ(InfoDisplay, 0);
  GameState = 1;
  Config::ShowNames = 1;
  Press(122);
  EXPECT_EQ(InfoDisplay, 3);
  EXPECT_EQ(Config::ShowNames, 2);
  EXPECT_TRUE(Keys().empty());
}

TEST_F(KeyTest, ProgramKeys) {
  SimulateKeyPress(1, 0, 0, 'S');
  EXPECT_EQ(ScreenshotRequest, 1);

  SimulateKeyPress(1, 0, 0, 9);
  EXPECT_EQ(ScreenOptions & 0x800, 0x800);
  EXPECT_STREQ(LastMessageText(), "CTRL + TAB - show results");
  SimulateKeyPress(1, 0, 0, 9);
  EXPECT_EQ(ScreenOptions & 0x800, 0);
  EXPECT_STREQ(LastMessageText(), "CTRL + TAB - hide results");

  // StartWindowed chooses which of two separate option bits Ctrl+C flips, so the windowed and the
  // full-screen choice are kept apart.
  StartWindowed = 1;
  SimulateKeyPress(1, 0, 0, 'C');
  EXPECT_EQ(ScreenOptions & CLIP_IN_WINDOW, CLIP_IN_WINDOW);
  EXPECT_STREQ(LastMessageText(), "CTRL + C - mouse clipped to window");
  StartWindowed = 0;
  // Set first so that the key press clears it, which is the case that reports a free mouse.
  ScreenOptions |= CLIP_IN_FULL_SCREEN;
  SimulateKeyPress(1, 0, 0, 'C');
  EXPECT_EQ(ScreenOptions & CLIP_IN_FULL_SCREEN, 0);
  EXPECT_STREQ(LastMessageText(), "CTRL + C - free mouse when in full screen");
  // In a text box Ctrl+C copies.
  FKeyInsertMode = 1;
  SimulateKeyPress(1, 0, 0, 'C');
  // Code 263 is also what Ctrl+Insert delivers. As the list has not been cleared since the test
  // began, the single entry also shows that the earlier shortcuts sent nothing to the screen.
  EXPECT_EQ(Keys(), std::vector<int>{263});

  SimulateKeyPress(0, 1, 0, 119);
  EXPECT_STREQ(LastMessageText(), "SHIFT + F8 - network debug - On");
  SimulateKeyPress(0, 1, 0, 119);
  EXPECT_STREQ(LastMessageText(), "SHIFT + F8 - network debug - Off");
}

// Shift+F4 only files a request: from a window it asks for the chosen mode, from full screen it
// asks for a window. Shift+F10 asks for the mode of quick slot 1.
TEST_F(KeyTest, DisplaySwitchKeys) {
  ChosenModeIndex = 5;
  StartWindowed = 1;
  SimulateKeyPress(0, 1, 0, 115);
  EXPECT_EQ(PendingModeIndex, 5);
  PendingModeIndex = -1;
  StartWindowed = 0;
  SimulateKeyPress(0, 1, 0, 115);
  EXPECT_EQ(PendingWindowed, 1);

  QuickModes[1].ModeIndex = 3;
  SimulateKeyPress(0, 1, 0, 121);
  EXPECT_EQ(PendingModeIndex, 3);
  // The quick mode already in use, or one the adapter lacks, asks for nothing.
  PendingModeIndex = -1;
  // ChosenModeIndex is still 5, so this slot names the mode in use.
  QuickModes[1].ModeIndex = 5;
  SimulateKeyPress(0, 1, 0, 121);
  QuickModes[1].ModeIndex = -1;
  SimulateKeyPress(0, 1, 0, 121);
  EXPECT_EQ(PendingModeIndex, -1);
  // A host's status window never switches.
  DedicatedMode = 2;
  PendingWindowed = 0;
  SimulateKeyPress(0, 1, 0, 115);
  EXPECT_EQ(PendingWindowed, 0);
}

TEST_F(KeyTest, NothingWhileExitingOrWithAlt) {
  SetRawKeys(1);
  SimulateKeyPress(0, 0, 1, 'A');
  SimulateKeyPress(0, 0, 1, 38);
  ExitState = 1;
  Press(38);
  Send(WM_CHAR, 'x');
  EXPECT_TRUE(Keys().empty());
}

// Shift is held beforehand and the press asks for Ctrl without Shift, so a version that merely
// cleared the modifiers afterwards would fail here.
TEST_F(KeyTest, SimulatedPressRestoresTheModifiers) {
  ShiftHeld = 1;
  SetRawKeys(1);
  SimulateKeyPress(1, 0, 0, '3');
  EXPECT_EQ(ShiftHeld, 1);
  EXPECT_EQ(CtrlHeld, 0);
  EXPECT_EQ(AltHeld, 0);
}

TEST_F(KeyTest, CharactersAndAltComposition) {
  Send(WM_CHAR, 'x');
  Send(WM_CHAR, 233);
  EXPECT_EQ(Keys(), (std::vector<int>{'x', 233}));
  RecordedInput().clear();

  Send(WM_CHAR, 300);
  EXPECT_STREQ(LastMessageText(), "Unknown key 300");
  EXPECT_TRUE(Keys().empty());

  // Alt, 6, 5, release: the character 65.
  Send(WM_SYSKEYDOWN, 18);
  // Digits typed while Alt (key 18) is down arrive as system characters and are only collected;
  // the character is delivered when Alt is released.
  Send(WM_SYSCHAR, '6');
  Send(WM_SYSCHAR, '5');
  Send(WM_SYSKEYUP, 18);
  EXPECT_EQ(Keys(), std::vector<int>{65});
  RecordedInput().clear();

  // A fourth digit is not kept: 0 6 5 1 gives 65.
  Send(WM_SYSKEYDOWN, 18);
  // The first three digits, 0 6 5, make 65; the 1 is dropped rather than shifting the others.
  for (char d : std::string("0651")) Send(WM_SYSCHAR, (uintptr_t)d);
  Send(WM_SYSKEYUP, 18);
  EXPECT_EQ(Keys(), std::vector<int>{65});
  RecordedInput().clear();

  // A code that is not printable, or no digits at all, delivers nothing.
  Send(WM_SYSKEYDOWN, 18);
  Send(WM_SYSCHAR, '7');
  Send(WM_SYSKEYUP, 18);
  Send(WM_SYSKEYDOWN, 18);
  Send(WM_SYSKEYUP, 18);
  EXPECT_TRUE(Keys().empty());
}

// Uses DispatchWindowMessage, the step the message loop takes, instead of calling the window
// procedure directly as Send does.
TEST_F(KeyTest, CharactersOnlyForTextScreens) {
  SetRawKeys(1);
  DispatchWindowMessage({WM_CHAR, 'q', 0});
  EXPECT_TRUE(Keys().empty());
  SetRawKeys(0);
  DispatchWindowMessage({WM_CHAR, 'q', 0});
  EXPECT_EQ(Keys(), std::vector<int>{'q'});
}

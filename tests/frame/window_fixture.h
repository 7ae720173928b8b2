// A screen that records what reaches its input function, and the window
// state reset around each test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_support/last_message.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "frame/main_window.h"
#include "frame/screen.h"
#include "frame/config_keys.h"
#include "ui/colours.h"
#include "ui/message_lines.h"
#include "frame/window_services_pending.h"
#include "screens/fkey_messages.h"
#include "platform/window.h"

// Kind decides which of the other two fields counts; RecordInput leaves the unused one zero, so
// test Kind before reading Code or Mouse.
struct InputRecord {
  int Kind;
  int Code;          // kind 1
  MouseEvent Mouse;  // kind 2
};

// The static inside an inline function gives one list for the whole test program, so it outlives
// each fixture and has to be emptied by ResetWindowState.
inline std::vector<InputRecord>& RecordedInput() {
  static std::vector<InputRecord> inputs;
  return inputs;
}

// The event arrives untyped: a key event is read as an int, any other kind as a MouseEvent. The
// value is copied, so the record does not depend on the event's lifetime.
inline void RecordInput(Screen*, int kind, void* event) {
  InputRecord r{kind, 0, {}};
  if (kind == INPUT_KEY) r.Code = *(int*)event;
  else r.Mouse = *(MouseEvent*)event;
  RecordedInput().push_back(r);
}

inline Screen* StayFrame(Screen* s) { return s; }

class WindowTest : public ::testing::Test {
 protected:
  Screen screen{};
  void SetUp() override {
    ResetWindowState();
    Screen::Init(&screen, nullptr, StayFrame, RecordInput, nullptr, 0);
    SetCurrentScreen(&screen);
    RegisterMessageHandlers();
  }
  void TearDown() override {
    ResetWindowState();
    // The pointer refers to the fixture's own member, which is destroyed with the test.
    CurrentScreen = nullptr;
  }
  // Runs before and after each test because these globals outlive the fixture. A global that a new
  // test changes needs its line here.
  static void ResetWindowState() {
    RecordedInput().clear();
    ShiftHeld = CtrlHeld = AltHeld = 0;
    memset(KeyDown, 0, sizeof KeyDown);
    memset(ArrowHeld, 0, sizeof ArrowHeld);
    FKeyInsertMode = PendingFKeyMessage = 0;
    InfoDisplay = 0;
    ExitState = 0;
    QuitFlag = 0;
    GameState = 1;
    DedicatedMode = 0;
    ScreenOptions = 0;
    ScreenshotRequest = 0;
    PendingModeIndex = -1;
    PendingWindowed = 0;
    ControllerRestartRequest = 0;
    WindowInactive = 0;
    StartWindowed = 0;
    Config::ShowNames = 0;
    ChosenModeIndex = -1;
    DisplayWidth = 640;
    DisplayHeight = 480;
    TheMouseEvent = MouseEvent{};
    ClearMessages();
  }
  void SetRawKeys(int raw) { screen.RawKeys = (uint8_t)raw; }
  // Key codes (kind 1) that reached the screen.
  static std::vector<int> Keys() {
    std::vector<int> keys;
    for (const InputRecord& r : RecordedInput())
      if (r.Kind == INPUT_KEY) keys.push_back(r.Code);
    return keys;
  }
  static void Send(unsigned message, uintptr_t wParam, intptr_t lParam = 0) {
    MainWindowProc(MainWindow, message, wParam, lParam);
  }
  static void Press(int vk) {
    Send(WM_KEYDOWN, (uintptr_t)vk);
    Send(WM_KEYUP, (uintptr_t)vk);
  }
};

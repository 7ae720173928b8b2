// The input tests' window: made under the dummy video driver, its queued
// SDL events taken in through the real window layer as the frame loop
// takes them (test_support/sdl_input.h pushes them).
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "control_settings.h"
#include "frame/main_window.h"
#include "platform/window.h"
#include "test_support/sdl_input.h"

inline void PumpWindowMessages() {
  WindowMessage m;
  while (PlatformPeekMessage(&m)) DispatchWindowMessage(m);
}

// The main window made (dummy video driver), the keys and the mouse at rest,
// the controls at their defaults; the controllers released afterwards.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(KeyDown, 0, sizeof KeyDown);
    TheMouseEvent = MouseEvent{};
    CurrentScreen = nullptr;
    RegisterMessageHandlers();
    ASSERT_EQ(CreateMainWindow(nullptr, 0, 0), 1);
    PumpWindowMessages();
    DefaultControlSettings();
  }
  void TearDown() override {
    ReleaseControllers();
    DestroyMainWindow();
    memset(KeyDown, 0, sizeof KeyDown);
    DefaultControlSettings();
  }
};

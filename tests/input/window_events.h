// Synthetic SDL events for the input tests, taken in through the real
// window layer as the frame loop takes them.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "control_settings.h"
#include "frame/main_window.h"
#include "platform/window.h"

inline void PumpWindowMessages() {
  WindowMessage m;
  while (PlatformPeekMessage(&m)) DispatchWindowMessage(m);
}

inline void PushMouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

inline void PushLeftButton(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

inline void PushKey(bool down, SDL_Keycode sym, SDL_Scancode scancode) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  SDL_PushEvent(&e);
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

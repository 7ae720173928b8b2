// Shift+C through the window layer: "Reinitialised Controllers", and the
// controller start the frame loop then runs finds a wheel plugged in since.
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "frame/screen.h"
#include "input/controllers.h"
#include "platform/virtual_joysticks.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"
#include "window_events.h"

namespace {

Screen* StaySame(Screen* screen) { return screen; }

class ControllerRestartTest : public MainWindowTest {
 protected:
  void TearDown() override {
    CurrentScreen = nullptr;
    if (wheel_ >= 0) PlatformDetachVirtualJoystick(wheel_);
    MainWindowTest::TearDown();
  }
  TempProgramFolder folder_;
  int wheel_ = -1;
};

TEST_F(ControllerRestartTest, ShiftCReinitialisesTheControllers) {
  ForgetControllerStarts();
  StartControllers();
  ASSERT_EQ(ControllerCount, 0);
  Screen menu{};
  Screen::Init(&menu, nullptr, StaySame, DefaultScreenInput, nullptr, 1);  // keys as they go down
  CurrentScreen = &menu;
  wheel_ = PlatformAttachVirtualJoystick("Test Racing Wheel", 2, 6, 32, 1);
  ASSERT_GE(wheel_, 0);
  ClearMessages();
  ControllerRestartRequest = 0;
  // C alone is no request.
  PushKey(true, SDLK_c, SDL_SCANCODE_C);
  PushKey(false, SDLK_c, SDL_SCANCODE_C);
  PumpWindowMessages();
  EXPECT_EQ(ControllerRestartRequest, 0);
  PushKey(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  PushKey(true, SDLK_c, SDL_SCANCODE_C);
  PushKey(false, SDLK_c, SDL_SCANCODE_C);
  PushKey(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
  PumpWindowMessages();
  EXPECT_STREQ(LastMessageText(), "Reinitialised Controllers");
  ASSERT_EQ(ControllerRestartRequest, 1);
  // What the frame loop does at the end of the frame.
  ControllerRestartRequest = 0;
  StartControllers();
  EXPECT_EQ(ControllerCount, 1) << "the wheel plugged in since is found";
}

}  // namespace

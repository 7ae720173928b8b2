// A test fixture with the human system of the built game data loaded (the
// program folder is the game folder while the test runs).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "graphics/human_system.h"
#include "platform/paths.h"

class GameHumansTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = ProgramFolder();
    SetProgramFolder(KIVORA_GAME_DIR);
    ASSERT_EQ(HumanSystem::Load(nullptr), 1);
  }
  void TearDown() override {
    HumanSystem::Free();
    SetProgramFolder(old_);
  }

 private:
  std::string old_;
};

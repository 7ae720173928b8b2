// A clean message list with a test clock, an empty connection table and the
// remote-control link and interface sounds watched.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"

class MessageLinesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Connection i with a player name and a user name.
  static void SetConnection(int i, const char* name, const char* user = "user");
  // Texts of the shown lines that have text, oldest first.
  static std::vector<std::string> ShownTexts();
  std::string LogText() const { return folder_.Read("msg.log"); }

  static uint32_t Now;
  static std::vector<std::string> Packets;
  static std::vector<int> Sounds;
  TempProgramFolder folder_;
};

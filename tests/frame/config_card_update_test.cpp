/*
 * Drives the card settings reader and writer and the update level reader against real files in a
 * temporary folder. Each test writes a file, reads it into global values and checks them; the card
 * test also writes the values back and compares the whole file.
 */
#include <gtest/gtest.h>

#include "config_test_fixture.h"
#include "frame/card_config.h"
#include "frame/update_config.h"

namespace {

using ConfigCardTest = ConfigFolderTest;

TEST_F(ConfigCardTest, ClampsAndIgnoresTheAdapterName) {
  // The adapter name contains the words "Adapter Select 2". The expected 7 is the clamped 9 of the
  // first line, so text inside the name must not count as a key.
  folder_.Write("card_cfg.txt",
                "Adapter Select 9\nUse HVS 0\nZBD Select -5\nSimple Track 1\n"
                "Adapter Name Fake Adapter Select 2 \n");
  ReadCardConfig();
  EXPECT_EQ(CardConfig::AdapterSelect, 7);
  EXPECT_EQ(CardConfig::UseHVS, 0);
  EXPECT_EQ(CardConfig::ZBDSelect, -1);
  EXPECT_EQ(CardConfig::SimpleTrack, 1);

  CurrentAdapterDescription = [] { return "Test Adapter"; };
  WriteCardConfig();
  CurrentAdapterDescription = nullptr;
  EXPECT_EQ(folder_.Read("card_cfg.txt"),
            "Adapter Select 7\nAdapter Name Test Adapter\nUse HVS 0\nZBD Select -1\nSimple Track 1\n");
  folder_.Write("card_cfg.txt", "");
  ReadCardConfig();
  EXPECT_EQ(CardConfig::AdapterSelect, 0);
  EXPECT_EQ(CardConfig::UseHVS, 1);
  EXPECT_EQ(CardConfig::ZBDSelect, -1);
}

TEST_F(ConfigCardTest, UpdateLevelNeedsTheProgramsVersion) {
  ReadUpdateConfig();
  EXPECT_EQ(UpdateLevel, 1);
  folder_.Write("update_cfg.txt", "Version 0.5V2\nUpdate 3\n");
  ReadUpdateConfig();
  EXPECT_EQ(UpdateLevel, 3);
  folder_.Write("update_cfg.txt", "Version 0.5V1\nUpdate 3\n");
  ReadUpdateConfig();
  EXPECT_EQ(UpdateLevel, 1);
  // The version matches here, so the value counts but is clamped from 999 to 255.
  folder_.Write("update_cfg.txt", "Version 0.5V2\nUpdate 999\n");
  ReadUpdateConfig();
  EXPECT_EQ(UpdateLevel, 255);
}

}  // namespace

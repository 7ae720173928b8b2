// Helmet skins: which picture a skin name shows, when a missing or stale one is
// requested from the downloader, and the message when the request is refused.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "frame/config_keys.h"
#include "frame/globals.h"
#include "graphics/helmet.h"
#include "net/skin_downloads.h"
#include "test_support/last_message.h"
#include "test_support/temp_folder.h"
#include "ui/message_lines.h"

namespace {

class HelmetSkins : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearMessages();
    ClearSkinRequests();
    Config::AutoGetSkins = 1;
    SkinDownloadsPossible = 1;
    SkinRefreshTime = UINT32_MAX;
    folder_.Write("data/skins/HEL_red.jpg", "jpg");
    folder_.Write("data/skins_x/HEL_blue.jpg", "jpg");
  }
  void TearDown() override {
    SkinDownloadsPossible = 0;
    ClearSkinRequests();
    ClearMessages();
  }
  TempProgramFolder folder_;
};

}  // namespace

TEST_F(HelmetSkins, NamesGiveTheirPictureOrTheDefault) {
  struct Case {
    const char* Name;
    int32_t Time;
    int Possible;
    const char* Shown;
    int Requests;
  };
  const Case cases[] = {
      {"default", 0, 1, "DEFAULT", 0},      // any case
      {"red", INT32_MAX, 1, "red", 0},      // in the skins folder
      {"blue", 0, 1, "blue", 0},            // downloaded and fresh enough
      {"blue", INT32_MAX, 1, "DEFAULT", 1},  // downloaded but stale: fetched again
      {"blue", INT32_MAX, 0, "blue", 0},     // stale, but nothing can be fetched
      {"green", 0, 1, "DEFAULT", 1},        // missing: requested
      {"..\\cfg", 0, 1, "DEFAULT", 0},      // not a file name
  };
  for (const Case& c : cases) {
    ClearSkinRequests();
    SkinDownloadsPossible = c.Possible;
    EXPECT_STREQ(FindHelmetSkinFile(c.Name, c.Time), c.Shown) << c.Name;
    EXPECT_EQ(SkinRequestCount(), c.Requests) << c.Name;
  }
  EXPECT_STREQ(LastMessageText(), "");
}

TEST_F(HelmetSkins, ARefusedRequestSaysSoOncePerCall) {
  SkinDownloadsPossible = 0;
  EXPECT_STREQ(FindHelmetSkinFile("green", 0), "DEFAULT");
  EXPECT_STREQ(LastMessageText(), "Can't load skin : HEL_green");
  int shown = 0;
  for (const MessageLine& line : ShownMessages) shown += line.Text[0] != 0;
  EXPECT_EQ(shown, 1);
}

TEST_F(HelmetSkins, TheQueueHoldsFortyEightPairsComparedWithoutCase) {
  for (int i = 0; i < MaxSkinRequests; ++i)
    EXPECT_EQ(QueueSkinDownload("HEL", ("s" + std::to_string(i)).c_str(), 1), 1);
  EXPECT_EQ(QueueSkinDownload("hel", "S7", 1), 1);  // already queued
  EXPECT_EQ(QueueSkinDownload("HEL", "another", 1), 0);
  EXPECT_EQ(SkinRequestCount(), MaxSkinRequests);
  ClearSkinRequests();
  HelmetDownloads = 0;
  EXPECT_EQ(QueueSkinDownload("HEL", "x", 1), 0);
  EXPECT_EQ(QueueSkinDownload("VNA", "x", 0), 1);
  HelmetDownloads = 1;
}

TEST_F(HelmetSkins, WithoutAHelmetSkinsHaveNoMaterials) {
  FreeHelmet();
  HelmetSkin skin;
  HelmetSkin::Init(&skin);
  HelmetSkin::Set(&skin, "red", 0);
  EXPECT_EQ(skin.Environment, nullptr);
  EXPECT_EQ(skin.Plain, nullptr);
  EXPECT_EQ(GetSkinFileTime("DEFAULT"), 0u);
  EXPECT_GT(GetSkinFileTime("red"), 0u);
}

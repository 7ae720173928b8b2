// What a new player's profile names is built: the helmet skin, and the
// grand-prix car's colour file and skin.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/file_helpers.h"
#include "platform/paths.h"
#include "screens/player_profile.h"
#include "ui/colours.h"

// Applies the default skins to the shared profile, derives the helmet, car skin and colour file
// paths from it, then checks the paths and the files behind them.
TEST(ProfileContent, TheDefaultsOfANewPlayerExist) {
  const std::string old = ProgramFolder();
  SetProgramFolder(KIVORA_GAME_DIR);
  // A copy by value, since the defaults are set in the shared Current itself, which p below only
  // refers to.
  PlayerProfileRecord saved = PlayerProfile::Current;
  PlayerProfile::SetDefaultSkins();
  const PlayerProfileRecord& p = PlayerProfile::Current;
  const PlayerCarRecord& gp = p.Cars[PlayerProfile::GrandPrixCar];
  const std::string helmet = std::string("data\\skins\\HEL_") + p.HelmetSkin + ".jpg";
  const std::string skin = std::string("data\\skins\\") + CarTable[PlayerProfile::GrandPrixCar].Code + "_" +
                           gp.SchemeName + ".jpg";
  // The skin goes by the car's Code but the colour file by its Name: scheme Orvant_TK gives
  // HMD_Orvant_TK.jpg and ORVANT_Orvant_TK.col.
  const std::string colours = std::string("data\\settings\\") + CarTable[PlayerProfile::GrandPrixCar].Name + "_" +
                              gp.SchemeName + ".col";
  EXPECT_EQ(helmet, "data\\skins\\HEL_HMD_TK.jpg");
  EXPECT_EQ(skin, "data\\skins\\HMD_Orvant_TK.jpg");
  EXPECT_EQ(colours, "data\\settings\\ORVANT_Orvant_TK.col");
  // The size bound keeps an empty or stub picture from passing; the pictures are not decoded.
  for (const std::string& jpg : {helmet, skin}) EXPECT_GT(FileSize(jpg.c_str()), 1000u) << jpg;
  ColourConfig scheme;
  ASSERT_EQ(scheme.Load(colours.c_str()), 1);
  // The name read from inside the file must equal the scheme part of its file name.
  EXPECT_STREQ(scheme.Name, "Orvant_TK");
  PlayerProfile::Current = saved;
  SetProgramFolder(old);
}

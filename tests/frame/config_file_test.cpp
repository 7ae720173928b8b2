/*
 * Checks how cfg.txt is turned into the global configuration values and back. Texts written into a
 * temporary folder go through ReadConfigFile, and the tests then look at the globals; the writer
 * tests go the other way and search the file that WriteConfigFile leaves. A round trip over the
 * ConfigKeys table ties the two directions together. The values are shared by all tests here, so
 * each test first reads a file to start from known values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config_test_fixture.h"
#include "frame/config_file.h"
#include "frame/display_modes.h"
#include "frame/config_keys.h"
#include "frame/config_reader.h"
#include "frame/config_shared_values.h"
#include "frame/globals.h"
#include "test_support/replacement_leftovers.h"

using namespace Config;

namespace {

class ConfigFileTest : public ConfigFolderTest {
 protected:
  // May be called several times in one test: a key absent from the new text goes back to its
  // default rather than keeping the value of the previous read. The table of cases below depends
  // on that.
  void Read(const std::string& text) {
    folder_.Write("cfg.txt", text);
    ReadConfigFile();
  }
};

// One file, one value that must come out of it.
struct ReadCase {
  const char* Name;
  const char* File;
  // Ints and bytes are converted to float so that one comparison serves every kind. Above 2^24 a
  // float no longer holds each int: 99999999 becomes 100000000, on both sides of the comparison
  // alike.
  float (*Value)();
  float Expected;
};

// Some results pack several numbers into one. The colour 1 300 -5 is clamped to 1, 255, 0, which
// gives 1 * 1000000 + 255 * 1000 + 0 = 1255000. The mode adds up to 1920 + 1080 + 60 = 3060.
// Editor Options 65535 keeps just the bits of the mask 0x818F.
const ReadCase ReadCases[] = {
    {"int above its range is clamped", "Min Frame Time 500\n", [] { return (float)MinFrameTime; }, 100},
    {"int below its range is clamped", "Min Sleep 0\n", [] { return (float)MinSleep; }, 1},
    {"huge number clamps to the maximum", "Next Shot 99999999999999\n",
     [] { return (float)NextShot; }, 99999999.0f},
    {"float is clamped", "FF Strength 900.5\n", [] { return FFStrength; }, 200},
    {"nan is no value", "User LOD nan\n", [] { return UserLOD; }, 1},
    {"byte is clamped", "Tyre Limit 300\n", [] { return (float)StrategyValues.TyreLimit; }, 90},
    {"raw int is not clamped", "TrackEd Speed -7\n", [] { return (float)TrackEdSpeed; }, -7},
    {"editor options keep their bits", "Editor Options 65535\n",
     [] { return (float)EditorOptions; }, 0x818F},
    {"key run together with a digit", "Min Frame Time500\n", [] { return (float)MinFrameTime; }, 10},
    {"keys are case-sensitive", "min frame time 50\n", [] { return (float)MinFrameTime; }, 10},
    {"two keys on one line, first", "Min Frame Time 20Min Sleep 5\n",
     [] { return (float)MinFrameTime; }, 20},
    {"two keys on one line, second", "Min Frame Time 20Min Sleep 5\n",
     [] { return (float)MinSleep; }, 5},
    {"Screen Options before Options", "Screen Options 77\n", [] { return (float)ScreenOptions; }, 77},
    {"Options untouched by Screen Options", "Screen Options 77\n", [] { return (float)Options; }, 1},
    {"Options on its own", "Options 7\n", [] { return (float)Options; }, 7},
    {"unparsable value keeps the default", "Min Frame Time abc\n",
     [] { return (float)MinFrameTime; }, 10},
    {"comments and unknown keys are skipped", "# my settings\nFoo 3\nMin Sleep 4\n",
     [] { return (float)MinSleep; }, 4},
    {"colour is read and clamped", "Sun Colour 1 300 -5\n",
     [] { return (float)(SunColour.R * 1000000 + SunColour.G * 1000 + SunColour.B); }, 1255000},
    {"mode takes four ints", "Screen Info 0 60 1920 1080\n",
     [] { return (float)(ScreenInfo.Width + ScreenInfo.Height + ScreenInfo.Refresh); }, 3060},
    {"view angle range is pi/4", "View Angle 3\n", [] { return ViewAngle; }, 0.78539816f},
};

TEST_F(ConfigFileTest, ReadsEveryKindByItsRules) {
  for (const ReadCase& c : ReadCases) {
    SCOPED_TRACE(c.Name);
    Read(c.File);
    EXPECT_FLOAT_EQ(c.Value(), c.Expected);
  }
}

// While the file says First Run 1, its car and track are passed over in favour of the defaults;
// with 0 the same two lines count.
TEST_F(ConfigFileTest, FirstRunKeepsTheDefaultCarAndTrack) {
  Read("KVO First Run 1\nSelected Car FORMULA VN\nMap Name Elsewhere\n");
  EXPECT_STREQ(SelectedCar, "PD GTI");
  EXPECT_STREQ(MapName, "Gravenmoor");
  Read("KVO First Run 0\nSelected Car FORMULA VN\nMap Name Elsewhere\nSetup Name \n");
  EXPECT_STREQ(SelectedCar, "FORMULA VN");
  EXPECT_STREQ(MapName, "Elsewhere");
  EXPECT_STREQ(SetupName, "");  // an empty line is no value
  // The previous read left FORMULA VN in SelectedCar, so getting PD GTI shows that a blank value
  // brings the default back and does not keep the old text.
  Read("KVO First Run 0\nSelected Car \n");
  EXPECT_STREQ(SelectedCar, "PD GTI");
}

TEST_F(ConfigFileTest, TextsAreBoundedAndNamesLoseForbiddenCharacters) {
  // The server name has 40 digits, of which 31 are kept. The player name loses the colon, star and
  // question mark, and the carriage return of a Windows line end must not become part of the
  // address.
  Read("Server Name 0123456789012345678901234567890123456789\nPly Name a:b*c?d\nGame IP 1.2.3.4\r\n");
  EXPECT_EQ(strlen(ServerName), 31u);
  EXPECT_STREQ(PlyName, "abcd");
  EXPECT_STREQ(GameIP, "1.2.3.4");
}

TEST_F(ConfigFileTest, VersionDecidesTheWindowedLink) {
  Read("Version 0.5V2\nWindowed Link 0\n");
  EXPECT_EQ(WindowedLink, 0);
  // With any version text but the current one, the stored 0 would be a leftover of other rules;
  // this read expects 1 although the line says 0.
  Read("Version 0.4X\nWindowed Link 0\n");
  EXPECT_EQ(WindowedLink, 1);
}

TEST_F(ConfigFileTest, LanguageComesFromTheLocaleWhenNoneIsSet) {
  // The region matters for Portuguese, where pt_BR and pt_PT differ, while nb and nn both give
  // Norsk. English is represented by an empty name, as are locales without a translation. In the
  // sl_SI rows the file names Deutsch both times, but with version 0.5V that line is ignored and
  // the locale decides.
  const struct {
    const char* Locale;
    const char* File;
    const char* Language;
  } cases[] = {
      {"pt_BR.UTF-8", "", "Brazilian"},
      {"pt_PT.UTF-8", "", "Portuguese"},
      {"nb_NO.UTF-8", "", "Norsk"},
      {"nn_NO", "", "Norsk"},
      {"hr_HR.UTF-8", "", "Croatian"},
      {"sr_RS@latin", "", "Serbian"},
      {"de_AT.UTF-8", "", "Deutsch"},
      {"C", "", ""},
      {"ja_JP.UTF-8", "", ""},
      {"de_DE.UTF-8", "Language Italiano\n", "Italiano"},
      {"de_DE.UTF-8", "Language English\n", ""},
      {"sl_SI.UTF-8", "Version 0.5V\nLanguage Deutsch\n", "Slovenski"},
      {"sl_SI.UTF-8", "Version 0.5V2\nLanguage Deutsch\n", "Deutsch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Locale) + " / " + c.File);
    // Must come before the read, which looks at the locale. The fixture puts the earlier LC_ALL
    // back in TearDown.
    setenv("LC_ALL", c.Locale, 1);
    Read(c.File);
    EXPECT_STREQ(LanguageName, c.Language);
  }
}

TEST_F(ConfigFileTest, DamagedOrMissingFileGivesTheDefaults) {
  // The explicit length of 28 keeps the zero bytes in the string; without it the text would end
  // after two characters. The key Min Frame Time is followed by a zero byte instead of a number,
  // so it yields no value, and the 5000 characters form one overlong line.
  Read(std::string("\x01\xff\x00garbage Min Frame Time \x00\n\n", 28) + std::string(5000, 'x'));
  EXPECT_EQ(MinFrameTime, 10);
  EXPECT_FLOAT_EQ(UserLOD, 1.0f);
  EXPECT_STREQ(SelectedCar, "PD GTI");
  EXPECT_EQ(MPRules, 0x7FFFF);
  folder_.Write("cfg.txt", "");
  ReadConfigFile();
  EXPECT_EQ(ScreenOptions, 6658);
  EXPECT_EQ(InfoF11.Width, 1024);
  EXPECT_EQ(StrategyValues.FuelStart, 50);
  EXPECT_EQ(ModemType, 0);
}

TEST_F(ConfigFileTest, DerivesFactorsAndShadowSize) {
  // The distance scale is the reciprocal of the LOD, 1 / 0.5 = 2. The field of view factor is
  // twice the tangent of half the angle: 2 * tan(45 degrees) = 2.
  Read("User LOD 0.5\nDriver FOV 90\nShadow Mode 1\n");
  EXPECT_FLOAT_EQ(LodDistanceScale, 2.0f);
  EXPECT_NEAR(FovFactor, 2.0f, 1e-5);
  EXPECT_EQ(ShadowTextureSize, 32);
  Read("Shadow Mode 2\n");
  EXPECT_EQ(ShadowTextureSize, 64);
}

// Sets every value to something other than its default, writes, reads back.
TEST_F(ConfigFileTest, EveryKeyRoundTrips) {
  ReadConfigFile();
  for (int i = 0; i < CONFIG_KEY_COUNT; ++i) {
    const ConfigKey& k = ConfigKeys[i];
    switch (k.Kind) {
      // Even entries take the maximum, odd ones the maximum less one, unless the range is too
      // narrow for that. A range of 0 to 100 gives 100 or 99, while 0 to 1 gives 1 both times.
      case KIND_INT:
        *(int*)k.Value = (int)k.Max - (i % 2 == 0 ? 0 : 1 < k.Max - k.Min ? 1 : 0);
        break;
      // Editor options are masked with 0x818F on reading, so 1000 + i could lose bits. 0x8001 lies
      // wholly inside the mask and comes back unchanged.
      case KIND_RAW:
        *(int*)k.Value = i == CK_EDITOR_OPTIONS ? 0x8001 : 1000 + i;
        break;
      // A quarter of the way up the range, rounded to hundredths, because a value with more
      // decimals than the file stores could not come back equal.
      case KIND_FLOAT2:
      case KIND_FLOAT3:
        *(float*)k.Value = (float)(std::round((k.Min + (k.Max - k.Min) * 0.25) * 100) / 100);
        break;
      case KIND_BYTE:
        *(uint8_t*)k.Value = (uint8_t)(k.Min + 1);
        break;
      case KIND_TEXT:
      case KIND_NAME:
      case KIND_PROTECTED:
        snprintf((char*)k.Value, (size_t)k.Size, "v%d", i);
        break;
      case KIND_COLOUR:
        *(Colour4*)k.Value = Colour4{(uint8_t)i, 7, 250, 0};
        break;
      case KIND_MODE:
        *(ScreenModeInfo*)k.Value = ScreenModeInfo{1, 75, 800 + i, 600 + i};
        break;
      // The version is left alone, and the snapshot below gives an empty string for it, so it
      // compares equal both times.
      case KIND_VERSION:
        break;
    }
  }
  // Needed for the read back: with a first run marked, the car and track in the file would be
  // ignored and their comparison would fail.
  FirstRun = 0;
  snprintf(LanguageName, sizeof LanguageName, "Deutsch");
  // Keep copies of the values, then read them back over the defaults.
  std::string before[CONFIG_KEY_COUNT];
  // Turns a value into text at the precision of the file, hundredths for FLOAT2 and thousandths
  // for FLOAT3, so that tiny binary differences do not count. The fourth member of a colour is not
  // compared.
  auto snapshot = [](const ConfigKey& k) {
    switch (k.Kind) {
      case KIND_INT:
      case KIND_RAW:
        return std::to_string(*(int*)k.Value);
      case KIND_FLOAT2:
        return std::to_string(std::round(*(float*)k.Value * 100));
      case KIND_FLOAT3:
        return std::to_string(std::round(*(float*)k.Value * 1000));
      case KIND_BYTE:
        return std::to_string(*(uint8_t*)k.Value);
      case KIND_TEXT:
      case KIND_NAME:
      case KIND_PROTECTED:
        return std::string((char*)k.Value);
      case KIND_COLOUR: {
        const Colour4* c = (const Colour4*)k.Value;
        return std::to_string(c->R) + " " + std::to_string(c->G) + " " + std::to_string(c->B);
      }
      case KIND_MODE: {
        const ScreenModeInfo* m = (const ScreenModeInfo*)k.Value;
        return std::to_string(m->Is16Bit) + " " + std::to_string(m->Refresh) + " " +
               std::to_string(m->Width) + " " + std::to_string(m->Height);
      }
      case KIND_VERSION:
        break;
    }
    return std::string();
  };
  for (int i = 0; i < CONFIG_KEY_COUNT; ++i) before[i] = snapshot(ConfigKeys[i]);
  WriteConfigFile();
  // Wipes the values set above; without this step the comparison would pass even if the file were
  // never read.
  SetConfigDefaults();
  ReadConfigFile();
  for (int i = 0; i < CONFIG_KEY_COUNT; ++i) {
    SCOPED_TRACE(ConfigKeys[i].Key);
    EXPECT_EQ(snapshot(ConfigKeys[i]), before[i]);
  }
  // The file itself: key, blank, value per line, passwords not in the clear.
  std::string text = folder_.Read("cfg.txt");
  EXPECT_NE(text.find("Version 0.5V2\n"), std::string::npos);
  EXPECT_NE(text.find("Min Frame Time 100\n"), std::string::npos);
  // The loop above stores "v" and the table index in each text, so these numbers depend on the
  // order of ConfigKeys and must follow it when entries move.
  EXPECT_EQ(text.find("Server Pass v83\n"), std::string::npos);
  EXPECT_EQ(text.find("v87"), std::string::npos);
  EXPECT_FALSE(ReplacementLeftBehind(folder_.Path() + "/cfg.txt"));
}

TEST_F(ConfigFileTest, WriterSpecialCases) {
  ReadConfigFile();
  // Mode 3 is written as 0, and the variable itself is also set to 0, as the last check shows.
  // Dialix Mode 2 passes through unchanged.
  MovaraMode = 3;
  DialixMode = 2;
  // A setting of 0 here ends up in the file as MP Speedup Opt. It is global, so it goes back to -1
  // right after the write to keep it out of later tests.
  MPSpeedupOverride = 0;
  WriteConfigFile();
  MPSpeedupOverride = -1;
  std::string text = folder_.Read("cfg.txt");
  EXPECT_NE(text.find("Language English\n"), std::string::npos);
  EXPECT_NE(text.find("Movara Mode 0\n"), std::string::npos);
  EXPECT_NE(text.find("Dialix Mode 2\n"), std::string::npos);
  EXPECT_NE(text.find("MP Speedup Opt 0\n"), std::string::npos);
  EXPECT_NE(text.find("VPG Forward 0.030\n"), std::string::npos);
  EXPECT_NE(text.find("Thr Brk Rate 4.00\n"), std::string::npos);
  EXPECT_EQ(MovaraMode, 0);
}

TEST_F(ConfigFileTest, NextShotContinuesAcrossRuns) {
  ReadConfigFile();
  ScreenshotNumber = 42;
  WriteConfigFile();
  // Overwrites the number so that the 42 can only come from the file.
  ScreenshotNumber = 1;
  ReadConfigFile();
  EXPECT_EQ(ScreenshotNumber, 42);
}

TEST(MatchKeyWindow, NeedsTheBlankAsNewestCharacter) {
  const char* keys[] = {"Screen Options ", "Options "};
  KeyWindow w;
  ClearKeyWindow(&w);
  for (char c : std::string("Screen Options")) PushKeyWindow(&w, c);
  // A result equal to the number of keys, here 2, means no match. The keys end in a blank, so the
  // text matches only once that blank has been pushed. Then both keys fit the end of the window,
  // and the longer one, first in the list, is returned.
  EXPECT_EQ(MatchKeyWindow(w.Text, keys, 2), 2);
  PushKeyWindow(&w, ' ');
  EXPECT_EQ(MatchKeyWindow(w.Text, keys, 2), 0);
}

}  // namespace

/*
 * Loads the interface colours without a file, then from a hand-written one, then from one saved by
 * the program, and checks the global colour and opacity values after each load.
 */
#include <gtest/gtest.h>

#include "test_support/temp_folder.h"
#include "ui/interface_colours.h"
#include "test_support/replacement_leftovers.h"

TEST(InterfaceColours, DefaultsFileValuesAndARoundTripThroughATemporaryFile) {
  TempProgramFolder folder;
  LoadInterfaceColours();  // no file: the defaults
  EXPECT_EQ(ButtonCol.R, 200);
  EXPECT_EQ(ButtonAlpha, 102u << 24);
  folder.Write("interface_cfg.txt", "Button Opacity 1.5\nBig Col 300 -1 7\nnoise Text String 1 2 3\n");
  LoadInterfaceColours();
  // An opacity of 1.5 is held to 1, which gives the full alpha 255.
  EXPECT_FLOAT_EQ(ButtonOpacity, 1.0f);
  EXPECT_EQ(ButtonAlpha, 255u << 24);
  EXPECT_EQ(BigCol.R, 44);  // modulo 256
  EXPECT_EQ(BigCol.G, 255);
  EXPECT_EQ(BigCol.B, 7);
  EXPECT_EQ(TextString.B, 3);
  BigOpacity = 0.123f;
  ButtonRed = Colour4{1, 2, 3, 0};
  ASSERT_EQ(SaveInterfaceColours(), 1);
  std::string text = folder.Read("interface_cfg.txt");
  EXPECT_EQ(text.substr(0, 17), "Big Opacity 0.12\n");
  EXPECT_FALSE(ReplacementLeftBehind(folder.Path() + "/interface_cfg.txt"));
  // Overwrites the values in memory, so that those checked below must come from the saved file,
  // where 0.123 was rounded to two decimals.
  SetInterfaceColourDefaults();
  LoadInterfaceColours();
  EXPECT_FLOAT_EQ(BigOpacity, 0.12f);
  EXPECT_EQ(ButtonRed.G, 2);
  EXPECT_EQ(BigCol.R, 44);
  EXPECT_EQ(TitleGrey.G, 255);
}

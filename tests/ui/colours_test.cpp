/*
 * Checks the pixel packers, the text palette with its flashing entries, and the saving and loading
 * of colour files. The packer choice and the palette are globals that these tests change and do
 * not put back, so a test that depends on them must set them itself. The file tests work in a
 * temporary program folder and damage a saved file at known offsets.
 */
#include <gtest/gtest.h>

#include "frame/binary_file.h"
#include "test_support/temp_folder.h"
#include "ui/colours.h"

TEST(Colours, PackersAndUnpackers) {
  EXPECT_EQ(PackArgb(0x12, 0x34, 0x56), 0xFF123456u);
  EXPECT_EQ(PackPixel888(0x12, 0x34, 0x56), 0x00123456u);
  EXPECT_EQ(PackPixel565(255, 255, 255), 0xFFFFu);
  EXPECT_EQ(PackPixel555(255, 255, 255), 0x7FFFu);
  // Red and blue 8 are one step of five bits, green 4 is one step of six: 4 << 3 is the same bit
  // as 1 << 5.
  EXPECT_EQ(PackPixel565(8, 4, 8), (1u << 11) | (4u << 3) | 1u);
  int r, g, b;
  UnpackPixel565(0xFFFF, &r, &g, &b);
  // 31 << 3 is 248: the bits lost in packing come back as zeros.
  EXPECT_EQ(r, 248);
  EXPECT_EQ(g, 248);  // the lowest green bit is dropped
  EXPECT_EQ(b, 248);
  // Multiples of 8 fit five bits exactly, so they survive the round trip.
  UnpackPixel555(PackPixel555(80, 160, 240), &r, &g, &b);
  EXPECT_EQ(r, 80);
  EXPECT_EQ(g, 160);
  EXPECT_EQ(b, 240);
  SelectSurfacePacker(32);
  EXPECT_EQ(PackSurfacePixel, PackPixel888);
  SelectSurfacePacker(15);
  EXPECT_EQ(PackSurfacePixel, PackPixel555);
  SelectSurfacePacker(16);
  EXPECT_EQ(PackSurfacePixel, PackPixel565);
}

TEST(Colours, PaletteAndFlashingEntries) {
  InitTextPalette();
  EXPECT_EQ(LightRed.R, 250);
  EXPECT_EQ(LightRed.G, 140);
  EXPECT_EQ(LightRed.B, 120);
  EXPECT_EQ(LightRed.Extra, 0);
  EXPECT_EQ(&LightGrey, &TextPalette.LightGrey);
  EXPECT_EQ(SteelBlue.B, 220);
  EXPECT_EQ(DarkGrey.R, 32);
  // Read as a word, a colour is a Windows colour value: red in the low byte.
  uint32_t word;
  memcpy(&word, &Orange, 4);
  // From the low byte up: red 255, green 160, blue 60, extra 0.
  EXPECT_EQ(word, 0x003CA0FFu);
  Colour4* alert = &FlashRed;  // a message points at the entry and follows it
  UpdateFlashingColours(1501);
  EXPECT_EQ(alert->G, LightRed.G);
  EXPECT_EQ(FlashGreen.R, LeafGreen.R);
  EXPECT_EQ(FlashBlue.B, LightYellow.B);
  // This time falls in the other phase: FlashRed's green goes from 140 to 0.
  UpdateFlashingColours(2500);
  EXPECT_EQ(alert->G, 0);
  EXPECT_EQ(FlashBlue.G, SteelBlue.G);
}

TEST(ColourFile, SavesAndLoadsWithTheChannelsLimited) {
  TempProgramFolder folder;
  ColourConfig saved;
  snprintf(saved.Name, sizeof saved.Name, "%s", "race.blue");
  SetColour4(&saved.First[0], 0, 255, 100);
  saved.Second[3].Extra = 7;
  ASSERT_EQ(saved.Save("scheme.col"), 1);
  std::string bytes = folder.Read("scheme.col");
  // The signature starts at 0, the version byte is at 7 and the 16-byte name at 8, which leaves 32
  // bytes from offset 24.
  ASSERT_EQ(bytes.size(), 56u);
  EXPECT_EQ(bytes.substr(0, 6), "KVOCFG");
  EXPECT_EQ((unsigned char)bytes[7], 250);
  EXPECT_EQ(bytes.substr(8, 9), "race.blue");

  ColourConfig loaded;
  ASSERT_EQ(loaded.Load("scheme.col"), 1);
  EXPECT_STREQ(loaded.Name, "race") << "read back cut before the dot";
  // Channels are held to 10..160: 0 is raised to 10, 255 is lowered to 160 and 100 passes.
  EXPECT_EQ(loaded.First[0].R, 10);
  EXPECT_EQ(loaded.First[0].G, 160);
  EXPECT_EQ(loaded.First[0].B, 100);
  EXPECT_EQ(loaded.Second[3].Extra, 7) << "the extra byte is kept as read";
  EXPECT_EQ(loaded.First[1].R, 10);

  ColourConfig other = loaded;
  EXPECT_EQ(other.Differs(loaded), 0);
  other.Second[2].Extra = 1;
  EXPECT_EQ(other.Differs(loaded), 1);
}

TEST(ColourFile, DamagedFilesLeaveTheRecordAlone) {
  TempProgramFolder folder;
  ColourConfig saved;
  snprintf(saved.Name, sizeof saved.Name, "%s", "fifteen_chars_x");
  ASSERT_EQ(saved.Save("a.col"), 1);
  std::string whole = folder.Read("a.col");
  ColourConfig record;
  snprintf(record.Name, sizeof record.Name, "%s", "kept");
  // One file ends among the colours, one just before the version byte, and one is whole but has a
  // wrong signature.
  for (std::string damaged : {whole.substr(0, 40), whole.substr(0, 7), std::string("KVOCFX") + whole.substr(6)}) {
    folder.Write("a.col", damaged);
    EXPECT_EQ(record.Load("a.col"), 0);
    EXPECT_STREQ(record.Name, "kept");
  }
  std::string later = whole;
  // One above the version that Save writes is already refused.
  later[7] = (char)251;
  folder.Write("a.col", later);
  EXPECT_EQ(record.Load("a.col"), 0);
  EXPECT_EQ(record.Load("missing.col"), 0);
  // A name that fills all 16 bytes is ended after 15.
  std::string full = whole;
  full.replace(8, 16, "ABCDEFGHIJKLMNOP");
  folder.Write("a.col", full);
  ASSERT_EQ(record.Load("a.col"), 1);
  EXPECT_STREQ(record.Name, "ABCDEFGHIJKLMNO");
}

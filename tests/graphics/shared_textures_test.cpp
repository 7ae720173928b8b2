#include <gtest/gtest.h>

#include "frame/globals.h"
#include "graphics/font_texture_upload.h"
#include "graphics/shared_textures.h"
#include "test_support/temp_folder.h"
#include "ui/font.h"
#include "ui/font_fixture.h"
#include "ui/font_textures.h"

namespace {

class SharedTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(WriteFixtureFont("kvo.abc", StandardFixture({FixtureFont::IdentityPage(1252, 0)})), 1);
    ASSERT_EQ(LoadFont("kvo.abc"), 1);
    PlateSlots[3].Uses = 2;
    PlateTextures[1].Changed = 1;
  }
  void TearDown() override {
    DedicatedMode = 0;
    ClearFontTextures();
    FreeFont();
  }
  TempProgramFolder folder_;
};

}  // namespace

TEST_F(SharedTextures, AHostWithoutGraphicsOnlyClearsThePlates) {
  DedicatedMode = 3;
  EXPECT_EQ(SetUpSharedTextures(), 1);
  EXPECT_EQ(PlateSlots[3].Uses, 0);
  EXPECT_EQ(PlateTextures[1].Changed, 0);
  EXPECT_EQ(FontPagesBuilt, 0);
  EXPECT_FALSE(FontPageHasTexture(0));
}

TEST_F(SharedTextures, FontPagesHoldTheGlyphsWhereTheirRectanglesSay) {
  int oldWidth = DisplayWidth;
  DisplayWidth = 640;
  EXPECT_EQ(SetUpSharedTextures(), 1);
  EXPECT_EQ(PlateSlots[3].Uses, 0);
  EXPECT_EQ(DisplayWidth, 640) << "the display size comes back";
  DisplayWidth = oldWidth;
  ASSERT_GE(FontPagesBuilt, 2);  // 448 glyphs up to 5 units wide need more than one page
  const FontPageImage* image = KeptFontPageImage(0);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->Width, 1024);
  // Inside glyph 1's triangle, at (0.3, 3) in font units: white and opaque.
  const Glyph& g = Glyphs[1];
  EXPECT_EQ(g.Page, 0);
  int x = (int)(g.U0 * 1024 + 0.3f / 7 * 80), y = (int)(g.V0 * 1024 + (1 - 3.0f / 9) * 120);
  EXPECT_EQ(image->Pixels[(size_t)y * 1024 + x], 0xFFFFFFFFu);
  // Outside it, above the slope: white and clear.
  int ox = (int)(g.U0 * 1024 + 1.8f / 7 * 80), oy = (int)(g.V0 * 1024 + (1 - 7.5f / 9) * 120);
  EXPECT_EQ(image->Pixels[(size_t)oy * 1024 + ox], 0x00FFFFFFu);
  EXPECT_NEAR(g.V1 - g.V0, 0.115f, 1e-6);
  // Glyphs follow each other along the row with a gap of 8 pixels.
  EXPECT_NEAR((Glyphs[2].U0 - Glyphs[1].U1) * 1024, 8, 1e-3);
}

TEST_F(SharedTextures, APageThatCannotBeMadeLeavesItsSlotEmpty) {
  FontPageTextureFailures = 1;
  EXPECT_EQ(SetUpSharedTextures(), 1);
  EXPECT_FALSE(FontPageHasTexture(0));
  EXPECT_TRUE(FontPageHasTexture(1));
  FontPageTextureFailures = 0;
}

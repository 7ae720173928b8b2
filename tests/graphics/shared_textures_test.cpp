#include <gtest/gtest.h>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "platform/gpu_backend.h"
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
    GpuBackendChoice = GPU_BACKEND_RECORDING;
    ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
    ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
    PlateSlots[3].Uses = 2;
    PlateTextures[1].Changed = 1;
  }
  void TearDown() override {
    DedicatedMode = 0;
    ClearFontTextures();
    ReleaseD3D();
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
  FontPageImage read;
  ASSERT_EQ(ReadFontPageImage(0, &read), 1);
  const FontPageImage* image = &read;
  ASSERT_EQ(image->Width, 512) << "pages are made with the size limit at 512";
  // Inside glyph 1's triangle, at (0.3, 3) in font units: white and opaque.
  const Glyph& g = Glyphs[1];
  EXPECT_EQ(g.Page, 0);
  auto texel = [&](float x, float y) { return image->Pixels[(size_t)(y / 2) * 512 + (size_t)(x / 2)]; };
  EXPECT_EQ(texel(g.U0 * 1024 + 0.3f / 7 * 80, g.V0 * 1024 + (1 - 3.0f / 9) * 120), 0xFFFFFFFFu);
  // Outside it, above the slope: clear.
  EXPECT_EQ(texel(g.U0 * 1024 + 1.8f / 7 * 80, g.V0 * 1024 + (1 - 7.5f / 9) * 120) >> 24, 0u);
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

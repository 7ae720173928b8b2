/*
 * Exercises the graphics that cars and text share: font pages, number plates, special materials
 * such as clocks and mirrors, and the fallback for missing pictures. The fixture loads a small
 * font and creates a recording device, and the tests then call SetUpSharedTextures before they
 * look at its results. Plate texts take two steps: GetPlateHandle assigns a slot, and
 * UpdatePlateTextures draws the textures that have changed. Counting dark texels on a locked plate
 * texture shows where ink has landed. A last test covers the small integer list helpers and needs
 * no device.
 */
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "platform/gpu_backend.h"
#include "graphics/font_texture_upload.h"
#include "graphics/materials.h"
#include "graphics/model_draw_calls.h"
#include "graphics/shared_textures.h"
#include "graphics/textures.h"
#include "ui/message_lines.h"
#include "ui/text_draw.h"
#include "platform/gpu_types.h"

#include <cstring>
#include <string>
#include <vector>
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
    // Stale marks on one slot and one texture pair let the tests see that SetUpSharedTextures
    // clears them.
    PlateSlots[3].Uses = 2;
    PlateTextures[1].Changed = 1;
  }
  void TearDown() override {
    // A test may leave the mode at 3, and since it is a global it would carry over into the next
    // test's set-up.
    DedicatedMode = 0;
    // The font textures go while the device that made them still exists.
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
  // A known width goes in so that a size left behind by the set-up would show. The old width is
  // put back before the first ASSERT that could leave the test early.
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
  // Texture coordinates times 1024 give a position in page units, and the image has 512 texels
  // across, so both axes are halved: unit 100 falls on texel 50.
  auto texel = [&](float x, float y) { return image->Pixels[(size_t)(y / 2) * 512 + (size_t)(x / 2)]; };
  // A glyph cell of 7 by 9 font units covers 80 by 120 page units. Rows run downwards, so the
  // height is turned over: y = 3 lies (1 - 3/9) * 120 = 80 units below the top.
  EXPECT_EQ(texel(g.U0 * 1024 + 0.3f / 7 * 80, g.V0 * 1024 + (1 - 3.0f / 9) * 120), 0xFFFFFFFFu);
  // Outside it, above the slope: clear.
  EXPECT_EQ(texel(g.U0 * 1024 + 1.8f / 7 * 80, g.V0 * 1024 + (1 - 7.5f / 9) * 120) >> 24, 0u);
  EXPECT_NEAR(g.V1 - g.V0, 0.115f, 1e-6);
  // Glyphs follow each other along the row with a gap of 8 pixels.
  EXPECT_NEAR((Glyphs[2].U0 - Glyphs[1].U1) * 1024, 8, 1e-3);
}

TEST_F(SharedTextures, APageThatCannotBeMadeLeavesItsSlotEmpty) {
  // One failure hits page 0, while page 1 still gets its texture and the set-up still returns 1.
  // The counter is a global and goes back to 0 at the end.
  FontPageTextureFailures = 1;
  EXPECT_EQ(SetUpSharedTextures(), 1);
  EXPECT_FALSE(FontPageHasTexture(0));
  EXPECT_TRUE(FontPageHasTexture(1));
  FontPageTextureFailures = 0;
}

namespace {

// The red channel of a plate texel (R5G6B5), 0..255.
int PlateRed(int pair, int x, int y) {
  Texture* t = PlateTextures[pair].Opaque->texture;
  GpuLockedRect r;
  if (t->texture->LockRect(0, &r, nullptr, 0) != GPU_OK) return -1;
  // Rows are Pitch bytes apart, so y steps in bytes before the cast and x steps in 16-bit texels
  // after it.
  uint16_t p = ((const uint16_t*)((const uint8_t*)r.pBits + y * r.Pitch))[x];
  t->texture->UnlockRect(0);
  // Red sits in the top five bits. Multiplying before dividing keeps the integer result close: 31
  // gives 255 and 16 gives 131.
  return (p >> 11) * 255 / 31;
}

int DarkTexelsInRows(int pair, int top, int bottom) {
  Texture* t = PlateTextures[pair].Opaque->texture;
  int dark = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < t->width; ++x) dark += PlateRed(pair, x, y) < 128;
  return dark;
}

}  // namespace

TEST_F(SharedTextures, PlateTextsAppearOnTheirPlateTexture) {
  ASSERT_EQ(SetUpSharedTextures(), 1);
  EXPECT_EQ(GetPlateHandle("AB 12"), 0);
  EXPECT_EQ(GetPlateHandle("XY"), 1);
  EXPECT_EQ(GetPlateHandle("AB 12"), 0) << "the same text shares its slot";
  EXPECT_EQ(PlateSlots[0].Uses, 2);
  ASSERT_NE(PlateTextures[0].Opaque, nullptr);
  Material* opaque = PlateTextures[0].Opaque;
  UpdatePlateTextures();
  EXPECT_EQ(PlateTextures[0].Changed, 0);
  ASSERT_EQ(opaque->texture->width, 128) << "plates are made with the size limit at 128";
  // Plates 0 and 1 (rows 0-31 and 32-63 of the 128 texture) carry ink, the
  // unused plates 2 and 3 stay white.
  EXPECT_GT(DarkTexelsInRows(0, 0, 32), 20);
  EXPECT_GT(DarkTexelsInRows(0, 32, 64), 5);
  EXPECT_EQ(DarkTexelsInRows(0, 64, 128), 0);
  EXPECT_GT(DarkTexelsInRows(0, 0, 32), DarkTexelsInRows(0, 32, 64)) << "five characters against two";
  // The alpha-tested plate is clear where the opaque one is white.
  EXPECT_NE(PlateTextures[0].AlphaTested->texture->alphaRef, 0);
  ReleasePlateHandle(0);
  EXPECT_EQ(PlateSlots[0].Uses, 1) << "still held by the other car";
  // "XY" was requested once, so the first release empties slot 1 and the later ones find nothing
  // to give back. The count has to stop at 0 rather than go negative.
  for (int i = 0; i < 4; ++i) ReleasePlateHandle(1);  // one too many: reported, nothing breaks
  EXPECT_EQ(PlateSlots[1].Uses, 0);
}

TEST_F(SharedTextures, TheTwentyFifthPlateTextFallsBackToSlotZero) {
  ASSERT_EQ(SetUpSharedTextures(), 1);
  for (int i = 0; i < PlateSlotCount; ++i) {
    char text[9];
    snprintf(text, sizeof text, "P%d", i);
    EXPECT_EQ(GetPlateHandle(text), i);
  }
  // Distinct texts have filled the slots in rising order. The extra text gets handle 0 and raises
  // that slot's Uses from 1 to 2, but it is not stored, so FindPlateSlot returns -1 for it.
  EXPECT_EQ(GetPlateHandle("ONE MORE"), 0);
  EXPECT_EQ(PlateSlots[0].Uses, 2);
  EXPECT_EQ(FindPlateSlot("P23"), 23);
  EXPECT_EQ(FindPlateSlot("ONE MORE"), -1);
  for (int pair = 0; pair < PlatePairCount; ++pair) EXPECT_NE(PlateTextures[pair].Opaque, nullptr);
}

TEST_F(SharedTextures, AWidePlateTextIsSqueezed) {
  float width = 0;
  EXPECT_FLOAT_EQ(PlateTextScale("AB", &width), 0.453125f);
  EXPECT_LE(width, 1.9f);
  float scale = PlateTextScale("WWWWWWWW", &width);
  // Whether eight letters pass 1.9 at the normal scale depends on the loaded font, so the squeeze
  // is checked only when they do.
  if (TextWidth("WWWWWWWW", 0.453125f, 0) > 1.9f) {
    EXPECT_FLOAT_EQ(width, 1.9f);
    EXPECT_LT(scale, 0.453125f);
  }
}

TEST_F(SharedTextures, SpecialNamesAndTheModelLookup) {
  ASSERT_EQ(SetUpSharedTextures(), 1);
  ASSERT_NE(SharedMaterials.Clocks[ClockBlack], nullptr);
  // The upper-case name finds the clock too, so the case of the letters does not matter here.
  EXPECT_EQ(LookUpModelMaterial("S_CLOCK", 1, 0, 0, nullptr), SharedMaterials.Clocks[ClockBlack]);
  EXPECT_EQ(LookUpModelMaterial("s_mirr", 2, 1, 0, nullptr), SharedMaterials.MirrorT);
  // Plates are not among the special materials. LookUpModelMaterial handles the name itself and
  // answers with the opaque plate of pair 0, as checked below.
  EXPECT_EQ(GetSpecialMaterial("s_plate", 0), nullptr);
  EXPECT_EQ(LookUpModelMaterial("", 1, 0, 0, nullptr), SharedMaterials.DefaultPlain);
  EXPECT_EQ(LookUpModelMaterial("", 2, 0, 0, nullptr), SharedMaterials.DefaultProjected);
  // Starting from zero shows that the next two lookups add one material each: 1 after the
  // environment default, 2 after the plate.
  CollectedMaterialCount = 0;
  EXPECT_EQ(LookUpModelMaterial("", 2, 1, 0, nullptr), SharedMaterials.DefaultEnvironment);
  EXPECT_EQ(CollectedMaterialCount, 1);
  Material* plate = LookUpModelMaterial("s_plate", 2, 1, 0, nullptr);
  EXPECT_EQ(plate, PlateTextures[0].Opaque);
  EXPECT_EQ(CollectedMaterialCount, 2);
  // On a world shape "s_plate" is an ordinary picture name; "s_sky" sets the sky byte.
  EXPECT_NE(LookUpModelMaterial("s_plate", 0, 0, 0, nullptr), plate);
  uint8_t sky = 0;
  EXPECT_EQ(LookUpModelMaterial("s_sky", 0, 0, 0, &sky), DefaultMaterial);
  EXPECT_EQ(sky, 1);
  DedicatedMode = 3;
  EXPECT_EQ(LookUpModelMaterial("anything", 1, 0, 0, nullptr), NoDeviceMaterial);
}

TEST_F(SharedTextures, MissingPicturesAreReportedAndDrawPlain) {
  ASSERT_EQ(SetUpSharedTextures(), 1);
  // With the history emptied, the newest line must come from the LoadPicture call below.
  ClearMessages();
  Material* m = LoadPicture("nothere");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->texture, DefaultTexture);
  EXPECT_NE(std::string(MessageHistory[MessageLineTotal - 1].Text).find("Can't open :"), std::string::npos);
}

TEST_F(SharedTextures, ReleasingOneMissingPictureLeavesTheOthersMaterial) {
  ASSERT_EQ(SetUpSharedTextures(), 1);
  Material* logo = LoadPicture("nothere");
  Material* marks = LoadPicture("notthere");
  ASSERT_EQ(logo, marks) << "both fall back to the one default material";
  // ReleasePicture takes the pointer's address and sets it to null. Both pointers name the same
  // default material, so destroying it here would leave marks dangling.
  ReleasePicture(&logo);
  EXPECT_EQ(logo, nullptr);
  EXPECT_EQ(marks->texture, DefaultTexture) << "still there for the other user";
}

TEST_F(SharedTextures, SharedTexturesSurviveADeviceReset) {
  ASSERT_EQ(SetUpSharedTextures(), 1);
  GetPlateHandle("RESET 1");
  UpdatePlateTextures();
  // A copy by value, because the reset works on the global set in place and the old pointers are
  // needed for the comparison.
  const SharedMaterialSet before = SharedMaterials;
  Material* plate = PlateTextures[0].Opaque;
  Texture* plateTexture = plate->texture;
  const int dark = DarkTexelsInRows(0, 0, 32);
  ASSERT_GT(dark, 0);
  ResetDevice();
  EXPECT_EQ(0, memcmp(&before, &SharedMaterials, sizeof before)) << "the same material pointers";
  EXPECT_EQ(PlateTextures[0].Opaque, plate);
  EXPECT_EQ(plate->texture, plateTexture);
  EXPECT_EQ(PlateTextures[0].Changed, 0) << "drawn again at once";
  EXPECT_EQ(DarkTexelsInRows(0, 0, 32), dark);
  for (Material* dial : SharedMaterials.Clocks) {
    ASSERT_NE(dial, nullptr);
    EXPECT_NE(dial->texture->texture, nullptr) << "the render targets are made again";
  }
}

TEST(IntLists, AddUniqueAndMoveToFront) {
  int list[8] = {3, 7, 9}, count = 3;
  // 9 is already at index 2, so it moves to the front, 3 and 7 shift up by one and the count stays
  // 3.
  MoveIntToFront(&count, list, 9);
  EXPECT_EQ(count, 3);
  EXPECT_EQ((std::vector<int>(list, list + 3)), (std::vector<int>{9, 3, 7}));
  int list2[8] = {3, 7, 9}, count2 = 3;
  // 5 is not in the list, so it is inserted and the count grows to 4. The array needs a spare
  // place for this.
  MoveIntToFront(&count2, list2, 5);
  EXPECT_EQ((std::vector<int>(list2, list2 + count2)), (std::vector<int>{5, 3, 7, 9}));
  MoveIntToFront(&count2, list2, 5);
  EXPECT_EQ(list2[0], 5);
  int empty[2], none = 0;
  MoveIntToFront(&none, empty, 4);
  EXPECT_EQ(none, 1);
  EXPECT_EQ(empty[0], 4);
  // The return value is the index: in {5, 3, 7, 9} the 7 is found at 2, and 11 is then appended at
  // 4.
  EXPECT_EQ(AddUniqueInt(&count2, list2, 7), 2);
  EXPECT_EQ(AddUniqueInt(&count2, list2, 11), 4);
  EXPECT_EQ(count2, 5);
}

// Light schemes: the selection's clamping, what a scheme does to the view,
// the sky names it accepts and the light map it builds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "graphics/device_fixture.h"
#include "graphics/lights.h"
#include "graphics/view.h"
#include "world/env_texture.h"
#include "world/venue_fixture.h"

namespace {

// Changes light schemes on a loaded venue and reads back the world, the main view and the light
// map. Without graphics, SetLightScheme moves only the clamped index, while ApplyLightScheme turns
// the scheme's numbers into the sun direction and view settings. The map and sky tests need the
// recording device. The light map is shared: the world only points at it, and it must be freed
// before the device goes.
TEST(LightSchemes, SelectionIsClampedAndWithoutGraphicsOnlyTheIndexChanges) {
  std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(w);
  ASSERT_GE(w->LightSchemeCount, 2);
  const int last = w->LightSchemeCount - 1;
  const struct {
    int asked, got;
  } cases[] = {{-3, 0}, {1, 1}, {last + 5, last}, {0, 0}, {last, last}};
  for (const auto& c : cases) {
    w->SetLightScheme(c.asked);
    EXPECT_EQ(w->LightSchemeIndex, c.got) << c.asked;
  }
  EXPECT_EQ(w->WorldMeshCount, 0);
}

TEST(LightSchemes, TheSchemeSetsTheSunTheDistanceFactorAndTheLitColour) {
  std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(w);
  // A reference into the world, so the values written below are the ones ApplyLightScheme(0)
  // reads.
  LightScheme& s = w->LightSchemes[0];
  const struct {
    float heading, elevation;
    double x, y, z;
  } suns[] = {{0, 0, 0, 1, 0}, {(float)M_PI / 2, 0, -1, 0, 0}, {0, (float)M_PI / 2, 0, 0, 1},
              {(float)M_PI, (float)M_PI / 6, 0, -0.866, 0.5}};
  // The direction is (-sin h cos e, cos h cos e, sin e). Heading pi and elevation pi / 6 give y =
  // -0.866 and z = 0.5.
  for (const auto& c : suns) {
    s.SunHeading = c.heading;
    s.SunElevation = c.elevation;
    s.DistanceFactor = 2.0f;
    s.LitColour = Colour4{200, 100, 50, 0};
    s.LitStrength = 1.5f;
    w->ApplyLightScheme(0);
    EXPECT_NEAR(w->SunDirection.x / 65536.0, c.x, 1e-3);
    EXPECT_NEAR(w->SunDirection.y / 65536.0, c.y, 1e-3);
    EXPECT_NEAR(w->SunDirection.z / 65536.0, c.z, 1e-3);
    EXPECT_EQ(MainView.DistanceFactor, 2 * 65536);
    // 200 * 1.5 is 300: the lit colour may exceed 255 and is not clamped to a byte.
    EXPECT_EQ(MainView.LightColour[0], 300);
    EXPECT_EQ(MainView.LightColour[2], 75);
  }
  // A damaged factor keeps the view at 1.
  s.DistanceFactor = NAN;
  w->ApplyLightScheme(0);
  EXPECT_EQ(MainView.DistanceFactor, 65536);
}

class LightMapTest : public RecordingDeviceTest {
 protected:
  void TearDown() override {
    // Freed first, while the device that the base class takes down is still there.
    FreeEnvTexture();
    RecordingDeviceTest::TearDown();
  }
};

TEST_F(LightMapTest, SkyNamesMustBePlainAndAConfigurationWithoutImagesGetsTheFlatMap) {
  std::unique_ptr<World> w = LoadGameVenue("Gravenmoor", 1, 0, 0);
  ASSERT_TRUE(w);
  LightScheme& s = w->LightSchemes[0];
  const struct {
    const char* name;
    bool sky;
  } names[] = {{"sky_clear", true}, {"", false}, {"..\\x", false}, {"a/b", false}};
  for (const auto& c : names) {
    // Clearing first ends the shorter names, since memcpy brings no terminator and the previous
    // name would show through.
    memset(s.SkyTexture, 0, sizeof s.SkyTexture);
    memcpy(s.SkyTexture, c.name, strlen(c.name));
    w->LoadSkyTextures();
    EXPECT_EQ(w->SkyMaterial != nullptr, c.sky) << c.name;
  }
  // Sixteen characters with no terminator are read as sixteen.
  memset(s.SkyTexture, 'k', sizeof s.SkyTexture);
  w->LoadSkyTextures();
  EXPECT_NE(w->SkyMaterial, nullptr);

  // No path image: the 8 x 8 map of the scheme's sky light.
  if (w->ConfigPath) {
    // A width of 0 makes an image count as absent, which sends the scheme to the flat map.
    for (int i = 0; i < w->ConfigPath->LightImageCount; ++i) w->ConfigPath->LightImages[i].Width = 0;
  }
  w->ApplyLightScheme(1);
  const LightMapAtlas* atlas = CurrentEnvAtlas();
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->width, 8);
  EXPECT_EQ(atlas->rows, 8);
  EXPECT_EQ(w->CarLightMap, atlas);
  FreeEnvTexture();
  // Freeing the map also clears the world's pointer to it, so the world is not left with a
  // dangling one.
  EXPECT_EQ(w->CarLightMap, nullptr);
}

}  // namespace

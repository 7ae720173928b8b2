// A car lit from the light image laid along the track's path: where on the
// image the car's place falls, the blend of its four texels, and when the
// image is not used.
#include <gtest/gtest.h>

#include <vector>

#include "frame/fixed_point.h"
#include "graphics/car_draw.h"
#include "physics/car.h"
#include "race/path_follower.h"
#include "world/world.h"

namespace {

// A straight path of four nodes 10 m apart along +y, the road 5 m either side;
// a light image two texels across and four rows along. Row r holds shade
// 51 r, sun grey 100 + 50 r and sky (r, 2r, 3r); the light points straight up.
struct PathRig {
  World world;
  TrackPath path;
  PathNode nodes[4];
  PathLightImage image;
  std::vector<uint8_t> texels4, texels8;
  Car car;

  PathRig() {
    for (int i = 0; i < 4; ++i) {
      nodes[i].Position = FixedVec{0, i * 10 << 16, 0};
      nodes[i].LeftLimit = -5.0f;
      nodes[i].RightLimit = 5.0f;
    }
    path.NodeCount = 4;
    path.Nodes = nodes;
    path.NodeSpacing = 10.0f;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 2; ++c) {
        const uint8_t grey = (uint8_t)(100 + 50 * r);
        texels4.insert(texels4.end(), {grey, grey, grey, 0});
        texels8.insert(texels8.end(), {127, 127, 254, (uint8_t)(51 * r), (uint8_t)r, (uint8_t)(2 * r), (uint8_t)(3 * r), 0});
      }
    image.Width = 2;
    image.Rows = 4;
    image.Texels4 = texels4.data();
    image.Texels8 = texels8.data();
    path.LightImageCount = 1;
    path.LightImages = &image;
    CurrentWorld = &world;
    car.Follower->Path = &path;
  }
  ~PathRig() { CurrentWorld = nullptr; }
  // The car at (x, y) metres on node.
  int Light(float x, float y, int node, float* shade, float sky[3], int32_t sun[3]) {
    car.Position = FixedVec{FloatToFixed(x), FloatToFixed(y), 0};
    car.Follower->Node = node;
    return LightCarFromPath(car, shade, sky, sun);
  }
};

TEST(CarPathLight, TheCarsPlaceOnThePathPicksAndBlendsTheTexels) {
  PathRig rig;
  struct Case {
    float x, y;
    int node;
    float lateral, position, shade, sun, skyGreen;
  };
  const Case cases[] = {
      // Mid-road half way from node 1 to 2: the right-hand column, rows 1 and 2 half each.
      {0.0f, 15.0f, 1, 0.5f, 0.375f, 3.0f, 175.0f, 3.0f},
      // On the left limit a quarter of the way from node 0: the left column, three quarters of row 0 and a quarter of row 1.
      {-5.0f, 2.5f, 0, 0.0f, 0.0625f, 0.5f, 112.5f, 0.5f},
      // Far off the road to the right: held at the right-hand edge.
      {30.0f, 10.0f, 1, 1.0f, 0.25f, 2.0f, 150.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    float shade = -1, sky[3] = {-1, -1, -1};
    int32_t sun[3] = {-1, -1, -1};
    ASSERT_EQ(rig.Light(c.x, c.y, c.node, &shade, sky, sun), 1);
    const ProjectedLight& l = rig.car.Light;
    EXPECT_FLOAT_EQ(l.lateral, c.lateral);
    EXPECT_FLOAT_EQ(l.position, c.position);
    EXPECT_NEAR(shade, c.shade, 1e-4f);
    EXPECT_NEAR((float)sun[1], c.sun, 0.51f);
    EXPECT_NEAR(sky[1], c.skyGreen, 1e-4f);
    EXPECT_FLOAT_EQ(l.direction[2], 1.0f);
    EXPECT_FLOAT_EQ(l.sideScale, 5.0f);       // 10 m of road over two texels
    EXPECT_FLOAT_EQ(l.forwardScale, 10.0f);   // 40 m of path over four rows
    EXPECT_FLOAT_EQ(l.projectionDirection[1], 1.0f);
  }
}

TEST(CarPathLight, ALostCarAnUnknownNodeOrAMissingImageLeaveTheLightToTheView) {
  PathRig rig;
  float shade = 0, sky[3];
  int32_t sun[3];
  rig.car.Follower->Lost = 1;
  EXPECT_EQ(rig.Light(0, 15, 1, &shade, sky, sun), 0);
  rig.car.Follower->Lost = 0;
  EXPECT_EQ(rig.Light(0, 15, -1, &shade, sky, sun), 0);
  rig.world.LightSchemeIndex = 1;  // no image for the second scheme
  EXPECT_EQ(rig.Light(0, 15, 1, &shade, sky, sun), 0);
  rig.world.LightSchemeIndex = 0;
  rig.image.Texels4 = nullptr;
  EXPECT_EQ(rig.Light(0, 15, 1, &shade, sky, sun), 0);
  rig.image.Texels4 = rig.texels4.data();
  CurrentWorld = nullptr;
  EXPECT_EQ(rig.Light(0, 15, 1, &shade, sky, sun), 0);
}

}  // namespace

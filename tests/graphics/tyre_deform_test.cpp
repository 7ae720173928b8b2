/*
 * Checks how a tyre's cross-section changes shape when the wheel is pressed into the ground, using
 * plain profile points with no device or drawing. Each test builds a profile, keeps a copy,
 * deforms the ring in place and compares the two. The ring examined points straight down, so the
 * penetration shows directly as lost radius.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/tyre_deform.h"

namespace {

// A 16-point profile: shoulders 1 and 6, contact points 2-5 across the tread,
// sidewalls 8, 9 and their seam copies 14, 15; the rest rim and bead.
std::vector<TyreRingPoint> Profile(float radius, float rim) {
  std::vector<TyreRingPoint> p(16, TyreRingPoint{0, rim, 0});
  const float tread[4] = {-0.09f, -0.03f, 0.03f, 0.09f};
  for (int i = 0; i < 4; ++i) p[2 + i] = {tread[i], radius, 2};
  p[1] = {-0.1f, radius - 0.01f, 2};
  p[6] = {0.1f, radius - 0.01f, 2};
  p[8] = p[14] = {-0.11f, radius - 0.06f, 2};
  p[9] = p[15] = {0.11f, radius - 0.06f, 2};
  return p;
}

struct Press {
  float Depth;
  float Scale;
};

}  // namespace

TEST(TyreDeformation, APressedWheelFlattensItsContactPointsByThePenetration) {
  const float radius = 0.3f, rim = 0.2f;
  const float centre[3] = {0, 0, 0}, axle[3] = {1, 0, 0}, down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
  // The last depth exceeds the whole radius: 0.3 - 0.5 = -0.2 puts the contact above the wheel's
  // centre, and the expected radius is held at the rim's 0.2.
  for (Press press : {Press{0.02f, 0.0f}, Press{0.02f, 0.01f}, Press{0.05f, 0.0f}, Press{0.5f, 0.0f}}) {
    SCOPED_TRACE(press.Depth);
    std::vector<TyreRingPoint> ring = Profile(radius, rim), before = ring;
    const float contact[3] = {0, 0, -(radius - press.Depth)};
    DeformTyreRing(ring.data(), (int)ring.size(), centre, axle, down, contact, up, radius, press.Scale, rim);
    const float flat = std::max(radius - press.Depth, rim);
    for (int i = 2; i <= 5; ++i) EXPECT_NEAR(ring[i].Radius, flat, 1e-6) << i;
    if (press.Depth < radius - rim) {
      if (press.Scale == 0) {
        // At depth 0.02 the shoulder goes from -0.1 to -0.11.
        EXPECT_NEAR(ring[1].Axial, before[1].Axial - 0.5f * press.Depth, 1e-6) << "the inner shoulder moves in";
      }
      // No tolerance: a sidewall point and its seam copy must stay identical, or the surface would
      // split there.
      EXPECT_NEAR(ring[8].Axial, ring[14].Axial, 0);
    }
    for (size_t i = 0; i < ring.size(); ++i) EXPECT_GE(ring[i].Radius, rim) << "point " << i << " crosses the rim";
  }
}

TEST(TyreDeformation, AWheelAboveTheGroundOnlyBulgesBySideScale) {
  const float centre[3] = {0, 0, 0}, axle[3] = {1, 0, 0}, down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
  // The ground is 0.4 below the centre and the radius 0.3, leaving 0.1 clear. With a side scale of
  // 0 as well, every point must stay exactly unchanged.
  const float contact[3] = {0, 0, -0.4f};
  std::vector<TyreRingPoint> ring = Profile(0.3f, 0.2f), before = ring;
  DeformTyreRing(ring.data(), (int)ring.size(), centre, axle, down, contact, up, 0.3f, 0.0f, 0.2f);
  for (size_t i = 0; i < ring.size(); ++i) {
    EXPECT_EQ(ring[i].Radius, before[i].Radius);
    EXPECT_EQ(ring[i].Axial, before[i].Axial);
  }
}

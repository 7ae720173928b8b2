// Tyres swept from their profile on the recording backend: the vertices that
// reach the 3D batch, the ring counts and the wheel's hub mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "graphics/meshes.h"
#include "graphics/model_mesh.h"
#include "graphics/tyre_draw.h"
#include "graphics/tyre_fixture.h"
#include "graphics/view_fixture.h"

namespace {

class TyreDrawTest : public DrawLogTest {
 protected:
  // Draws the rig's wheel d metres ahead; the vertices of its tyre pass.
  std::vector<Vec3> Draw(TyreRig& rig, float d, int onCar) {
    log_.clear();
    rig.wheel.DrawTyre(rig.car, rig.rotation, Vec3{0, 0, d}, 0.0f, rig.axle, 0, onCar, 0, 0);
    EXPECT_FALSE(log_.empty());
    return log_.empty() ? std::vector<Vec3>{} : DrawnVertices(log_[0]);
  }
};

float Lowest(const std::vector<Vec3>& v) {
  float low = 1e9f;
  for (const Vec3& p : v) low = std::min(low, p.y);
  return low;
}

}  // namespace

TEST_F(TyreDrawTest, APressedWheelFlattensByThePenetrationAndNeverCrossesTheRim) {
  struct Case {
    const char* name;
    float ground;  // world height of the ground; the tyre's bottom is at -0.3
    int onCar, allowed;
    float lowest;
  } cases[] = {
      {"pressed 0.02 m on the car", -0.28f, 1, 1, -0.28f},
      {"pressed 0.02 m, the spare wheel is never deformed", -0.28f, 0, 1, -0.3f},
      {"pressed 0.02 m, deformation not allowed", -0.28f, 1, 0, -0.3f},
      {"clear of the ground", -0.35f, 1, 1, -0.3f},
      // The tread stops at the rim; only the bead (never deformed) lies lower.
      {"pressed past the rim", -0.05f, 1, 1, -0.215f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TyreRig rig;
    rig.SetGround(5, c.ground);
    rig.wheel.DeformAllowed = (uint8_t)c.allowed;
    const std::vector<Vec3> v = Draw(rig, 5, c.onCar);
    ASSERT_FALSE(v.empty());
    EXPECT_NEAR(Lowest(v), c.lowest, 1e-3f);
    for (const Vec3& p : v) {
      const float r = std::sqrt(p.y * p.y + (p.z - 5) * (p.z - 5));
      // The rim's own face lies 5 mm inside the rim radius; nothing goes further in.
      EXPECT_GE(r, rig.axle.RimRadius - 0.005f - 1e-4f) << "a vertex crossed the rim at " << p.x << "," << p.y << "," << p.z;
    }
  }
}

TEST_F(TyreDrawTest, RingsFallWithDistanceAndDeformationNeedsTwelve) {
  struct Case {
    float distance;
    int rings;
    bool deformed;
  } cases[] = {{5, 24, true}, {10, 24, true}, {20, 12, true}, {30, 8, false}, {40, 6, false}, {400, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(TyreRingCount(c.distance), c.rings);
    TyreRig rig;
    rig.SetGround(c.distance, -0.28f);
    const std::vector<Vec3> v = Draw(rig, c.distance, 1);
    EXPECT_EQ(LastTyreRingCount, c.rings);
    EXPECT_NEAR(Lowest(v), c.deformed ? -0.28f : -0.3f, 1e-3f);
  }
  // A narrower view (zoomed in) keeps the near detail further away.
  MainView.DistanceFactor = 32768;
  EXPECT_EQ(TyreRingCount(20), 24);
}

TEST_F(TyreDrawTest, TheGarageLiftDrawsEveryEdgeWithTwentyFourUndeformedRings) {
  TyreRig rig;
  rig.SetGround(40, -0.28f);
  GarageViewLift = 6 << 16;
  const std::vector<Vec3> v = Draw(rig, 40, 1);
  EXPECT_EQ(LastTyreRingCount, 24);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_[0].vertexCount, (uint32_t)(25 * rig.axle.ProfilePointCount));
  EXPECT_EQ(log_[0].primitives, (uint32_t)(24 * 2 * rig.axle.ProfileEdgeCount));
  EXPECT_NEAR(Lowest(v), -0.3f, 1e-3f);
}

TEST_F(TyreDrawTest, SeenFromOutsideTheInnerSidewallIsNotDrawn) {
  TyreRig rig;
  rig.SetGround(5, -0.5f);
  rig.rotation = Matrix3{{0, 1, 0, 0, 0, 1, -1, 0, 0}};  // the axle points at the camera
  Draw(rig, 5, 1);
  ASSERT_FALSE(log_.empty());
  EXPECT_LT(log_[0].primitives, (uint32_t)(24 * 2 * rig.axle.ProfileEdgeCount));
  EXPECT_GT(log_[0].primitives, 0u);
}

TEST_F(TyreDrawTest, TheLogoPassDrawsOnlyTheOuterSidewallWithOuterOnly) {
  TyreRig rig;
  rig.SetGround(5, -0.5f);
  // Seen from outside the wheel: both sidewalls' edges face the camera side test.
  GarageViewLift = 6 << 16;
  for (int outerOnly : {0, 1}) {
    SCOPED_TRACE(outerOnly);
    log_.clear();
    rig.wheel.DrawTyre(rig.car, rig.rotation, Vec3{0, 0, 5}, 0.0f, rig.axle, 0, 1, 3, outerOnly);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[1].primitives, (uint32_t)(24 * 2 * (outerOnly ? 1 : 2)));
    EXPECT_EQ(log_[1].blend, 1u);
  }
}

TEST_F(TyreDrawTest, TheFirstDrawBuildsTheWheelsHubMesh) {
  TyreRig rig;
  rig.SetGround(5, -0.5f);
  const int number = HubMeshCounter;
  Draw(rig, 5, 1);
  ASSERT_NE(rig.wheel.Mesh, nullptr);
  const std::string name = "Wheel" + std::to_string(number);
  EXPECT_EQ(FindMesh(name.c_str()), rig.wheel.Mesh);
  ::Mesh* mesh = rig.wheel.Mesh;
  Draw(rig, 5, 1);
  EXPECT_EQ(rig.wheel.Mesh, mesh);  // built once
  EXPECT_EQ(HubMeshCounter, number + 1);
  EXPECT_NEAR(mesh->boundsMax[1], rig.axle.Radius, 1e-5f);
  EXPECT_NEAR(mesh->boundsMin[0], -0.1f, 1e-5f);
  EXPECT_NEAR(mesh->boundsMax[0], 0.1f, 1e-5f);
}

TEST_F(TyreDrawTest, AMarkedSideDimsTheDiffuseLightByHowTheOuterFaceMeetsIt) {
  // The light along the axle (outwards) scaled by f: f <= 0 no diffuse, below
  // 0.25 four times f, above it all; restored after the call.
  auto brightness = [&](float f, int side) {
    TyreRig rig;
    rig.SetGround(5, -0.5f);
    rig.wheel.Side = (float)side;
    const float g = std::sqrt(std::max(0.0f, 1 - f * f));
    CurrentLights.LightDirection = FixedVec{(int32_t)std::lround(f * 65536), (int32_t)std::lround(-g * 65536), 0};
    log_.clear();
    rig.wheel.DrawTyre(rig.car, rig.rotation, Vec3{0, 0, 5}, 0.0f, rig.axle, 0, 1, 0, 0);
    EXPECT_EQ(CurrentLights.LightColour[0], 200);
    long sum = 0;
    for (uint32_t i = 0; i < log_[0].vertexCount; ++i) {
      uint32_t c;
      std::memcpy(&c, Batch3D.vertices->buffer->data.data() + 24 * (log_[0].firstVertex + i) + 12, 4);
      sum += (c >> 16 & 255) + (c >> 8 & 255) + (c & 255);
    }
    return sum;
  };
  // Compared with the same tyre without a side value, which is never dimmed
  // (the rim face's points take the dimmed light).
  EXPECT_LT(brightness(-0.5f, 1), brightness(-0.5f, 0));
  EXPECT_LT(brightness(0.1f, 1), brightness(0.1f, 0));
  EXPECT_EQ(brightness(0.9f, 1), brightness(0.9f, 0));
}

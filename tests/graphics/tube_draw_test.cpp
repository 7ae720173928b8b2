// Cone fans, tubes, suspension links and force markers on the recording
// backend: what reaches the 3D batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/car_parts.h"
#include "graphics/cone_tables.h"
#include "graphics/draw_batches.h"
#include "graphics/model_mesh.h"
#include "graphics/tube_draw.h"
#include "graphics/tyre_fixture.h"
#include "graphics/view_fixture.h"

namespace {

// Draw calls under test only fill the 3D batch; nothing reaches log_ until the batch is flushed.
// Tests therefore draw, flush, and only then count primitives or read colours, since those helpers
// look at the log the last flush left behind.
class TubeDrawTest : public DrawLogTest {
 protected:
  void SetUp() override {
    DrawLogTest::SetUp();
    InitConeTables();
  }
  // The vertices of everything batched since the last call (one draw or none).
  std::vector<Vec3> Flushed() {
    // Older records are dropped first, so the result and a later Primitives() cover this flush
    // alone. Several draws are joined in order, and an empty batch gives an empty vector.
    log_.clear();
    Flush3DBatch();
    std::vector<Vec3> v;
    for (const GpuDrawRecord& r : log_) {
      const std::vector<Vec3> d = DrawnVertices(r);
      v.insert(v.end(), d.begin(), d.end());
    }
    return v;
  }
  uint32_t Primitives() const {
    uint32_t n = 0;
    for (const GpuDrawRecord& r : log_) n += r.primitives;
    return n;
  }
  // A vertex is 24 bytes with its colour at byte 12, right behind the three position floats. The
  // index counts from the first logged draw's firstVertex, so log_ must not be empty.
  uint32_t ColourOf(int i) const {
    uint32_t c;
    std::memcpy(&c, Batch3D.vertices->buffer->data.data() + 24 * (log_[0].firstVertex + i) + 12, 4);
    return c;
  }
};

FixedTransform Identity() {
  FixedTransform t{};
  // 65536 is 1.0 in 16.16 fixed point. With ones on the diagonal and zero translation, vertices
  // come out in the same coordinates the test passes in.
  t.Matrix.m[0] = t.Matrix.m[4] = t.Matrix.m[8] = 65536;
  return t;
}

float Length(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

// Entry i stands for the angle (i + 1) x 45 degrees, so index 1 is 90, index 3 is 180 and index 7
// closes the turn at 360. The flat normals have unit length although the flat shape's directions
// do not.
TEST_F(TubeDrawTest, TheConeTablesHoldTheEightDirections) {
  EXPECT_EQ(ConeSin[1], 65536);  // pi / 2
  EXPECT_EQ(ConeCos[3], -65536);  // pi
  EXPECT_EQ(ConeSin[7], 0);  // a full turn
  EXPECT_EQ(ConeCos[7], 65536);
  EXPECT_EQ(ConeFlatNormal[1][0], 65536);  // (1/2, 0)
  EXPECT_EQ(ConeFlatNormal[7][1], 65536);  // (0, 2)
}

TEST_F(TubeDrawTest, AConeIsAFanOfEightFacingTheCamera) {
  const FixedVec point = Metres(1, 2, 10);
  DrawCone(point, 65536 / 2, 0xFF123456);
  const std::vector<Vec3> v = Flushed();
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(Primitives(), 8u);
  // The unit vector from the camera to the cone's point, about (0.098, 0.195, 0.976). A rim offset
  // whose dot product with it is zero is perpendicular to the line of sight. Vertex 0 is the fan's
  // centre, so the loop below starts at 1.
  const float e[3] = {1 / Length(1, 2, 10), 2 / Length(1, 2, 10), 10 / Length(1, 2, 10)};
  for (size_t i = 1; i < v.size(); ++i) {
    const float d[3] = {v[i].x - 1, v[i].y - 2, v[i].z - 10};
    EXPECT_NEAR(Length(d[0], d[1], d[2]), 0.5f, 1e-3f) << i;
    EXPECT_NEAR(d[0] * e[0] + d[1] * e[1] + d[2] * e[2], 0.0f, 1e-3f) << "vertex " << i << " leaves the facing plane";
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ColourOf(i), 0xFF123456u);
}

TEST_F(TubeDrawTest, TubesByShapeAndDetail) {
  struct Case {
    const char* name;
    FixedVec b;
    int flat, fine;
    size_t vertices;
    // With radius 0.05 the coarse tube's diagonal directions reach only 0.05 x sin 45 = 0.0353553
    // along z, though each vertex is still 0.05 from the axis. The flat shape doubles one way
    // (0.1) and halves the other (0.025). Vertices are directions times two ends: 8 x 2 = 16 or 4
    // x 2 = 8.
    float across, deep;  // largest offsets from the axis: along the car's y (flat) or radial, and along z
  } cases[] = {
      {"fine round tube along y", Metres(0, 1, 0), 0, 1, 16, 0.05f, 0.05f},
      // The four coarse faces run through the diagonal directions 7, 1, 3, 5.
      {"coarse round tube along y", Metres(0, 1, 0), 0, 0, 8, 0.05f, 0.0353553f},
      {"flat tube across the car: a plate widened lengthwise", Metres(1, 0, 0), 1, 1, 16, 0.1f, 0.025f},
      {"flat tube along the car's length is not drawn", Metres(0, 1, 0), 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedTransform t = Identity();
    DrawTube(t, FixedVec{}, c.b, 0.05f, c.flat, c.fine);
    const std::vector<Vec3> v = Flushed();
    ASSERT_EQ(v.size(), c.vertices);
    if (v.empty()) continue;
    EXPECT_EQ(Primitives(), c.vertices);  // two triangles per face, two vertices per direction
    float across = 0, deep = 0;
    for (const Vec3& p : v) {
      if (c.flat) {
        across = std::max(across, std::fabs(p.y));
      } else {
        EXPECT_NEAR(Length(p.x, 0, p.z), 0.05f, 1e-3f);
        across = std::max(across, Length(p.x, 0, p.z));
      }
      deep = std::max(deep, std::fabs(p.z));
    }
    EXPECT_NEAR(across, c.across, 1e-3f);
    EXPECT_NEAR(deep, c.deep, 1e-3f);
  }
}

TEST_F(TubeDrawTest, TheGarageLiftRaisesATubeForTheCallOnly) {
  GarageViewLift = 6 << 16;
  FixedTransform t = Identity();
  DrawTube(t, FixedVec{}, Metres(0, 1, 0), 0.05f, 0, 1);
  const std::vector<Vec3> v = Flushed();
  ASSERT_FALSE(v.empty());
  // Under the lift the tube lies at depth 1000; the tolerance is its 0.05 radius plus a little.
  // The translation checked next must be back at 0, or a caller drawing several tubes with one
  // transform would carry the lift along.
  for (const Vec3& p : v) EXPECT_NEAR(p.z, 1000.0f, 0.06f);
  EXPECT_EQ(t.Translation.z, 0);
}

TEST_F(TubeDrawTest, SuspensionLinksAreDrawnMirroredAndLeaveTheHighlightsOff) {
  TyreRig rig;
  Car& car = rig.car;
  CarPoint points[2]{};
  points[0].Position = Metres(0.5, 1, 0.2);
  points[1].Position = Metres(0.3, 1.2, 0.3);
  struct Case {
    const char* name;
    int a, b;
    uint32_t flags;
    int always;
    // A fine tube has 16 vertices, so 32 means the link and its mirror image. Equal ends give 16,
    // because one tube already joins the point to its own mirror.
    size_t vertices;
  } cases[] = {
      {"equal ends: one tube across the car to the mirrored point", 0, 0, 1, 0, 16},
      {"two points: drawn as given and mirrored", 0, 1, 1, 0, 32},
      {"not flagged: left out", 0, 1, 0, 0, 0},
      {"not flagged but always drawn", 0, 1, 0, 1, 32},
      {"a computed end the car does not provide: left out", 0, -5, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarLink link{};
    link.A = (int16_t)c.a;
    link.B = (int16_t)c.b;
    link.Flags = c.flags;
    link.Strength = 0.02f;
    car.CarPoints = points;
    car.CarPointCount = 2;
    car.CarLinks = &link;
    car.CarLinkCount = 1;
    FixedTransform t = Identity();
    t.Translation = Metres(0, 0, 5);
    log_.clear();
    DrawCarParts(car, t, Metres(0, 0, 5), c.always, 1);
    size_t n = 0;
    // The log is read without a flush here, so the count holds only what DrawCarParts itself has
    // sent on.
    for (const GpuDrawRecord& r : log_) n += r.vertexCount;
    EXPECT_EQ(n, c.vertices);
    // Point 0 has x = 0.5, so the single tube must run from -0.5 to 0.5.
    if (c.a == c.b && !log_.empty()) {
      float low = 1e9f, high = -1e9f;
      for (const Vec3& p : DrawnVertices(log_[0])) {
        low = std::min(low, p.x);
        high = std::max(high, p.x);
      }
      EXPECT_NEAR(low, -0.5f, 0.03f);
      EXPECT_NEAR(high, 0.5f, 0.03f);
    }
    EXPECT_EQ(CurrentLights.Specular, 0);
    // The link goes out of scope with each case, so the car must not keep pointing at it.
    car.CarPoints = nullptr;
    car.CarPointCount = 0;
    car.CarLinks = nullptr;
    car.CarLinkCount = 0;
  }
}

TEST_F(TubeDrawTest, ForceMarkerColoursFollowSlipAndTravel) {
  struct Case {
    const char* name;
    // Colours depend on ratios: slip 0.2 over PeakSlip 0.2 is exactly the peak, 0.3 is 1.5 times
    // it, and compression 0.05 over MaxTravel 0.1 is half travel.
    float slip, compression;
    uint32_t xy, z;
  } cases[] = {
      {"slip at the peak is green", 0.2f, 0.05f, 0xFF00FF00u, 0xFFFFB43Cu},
      {"no slip is blue", 0.0f, 0.05f, 0xFF0000FFu, 0xFFFFB43Cu},
      {"past the peak and at the stop: palette entry 21", 0.3f, 0.1f, PackArgb(LeafGreen), PackArgb(LeafGreen)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wheel w;
    w.PeakSlip = 0.2f;
    w.SlipShown = c.slip;
    w.MaxTravel = 0.1f;
    w.Compression = c.compression;
    FixedTransform t = Identity();
    log_.clear();
    w.DrawForceMarker(t, Metres(0, 5, 0), Vec3{1000, 2000, 3000}, 1000.0f);
    Flush3DBatch();
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(ColourOf(0), c.xy);
    EXPECT_EQ(ColourOf(1), c.xy);  // the x bar's far edge
    EXPECT_EQ(ColourOf(5), c.z);   // the z bar's start
    EXPECT_EQ(log_[0].primitives, 4u);  // x, y, and z both ways
  }
  // The marker stands at the point's place in view space: 5 m ahead of the
  // rig's camera.
  TyreRig rig;
  FixedTransform t = Identity();
  Wheel w;
  w.DrawForceMarker(t, Metres(0, 5, 0), Vec3{0, 0, 1}, 1.0f);
  // Unlike DrawTube, the marker leaves its new place in the caller's transform: world y = 5
  // becomes depth z = 5.
  EXPECT_EQ(t.Translation.z, 5 << 16);
  Flush3DBatch();
}

TEST_F(TubeDrawTest, ALinkToAComputedStrutEndIsDrawnOncePerSideToThatSidesWheel) {
  TyreRig rig;
  Car& car = rig.car;
  CarPoint point{};
  point.Position = Metres(0.3, 1.2, 0.3);
  Wheel wheels[2];
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? -0.7f : 0.7f;
    wheels[i].AxleIndex = 1;
    wheels[i].Position = Vec3{x, 1.2f, 0.3f};
    wheels[i].HubPoint = Vec3{x, 1.2f, 0.3f};
    wheels[i].KingpinAxis = Vec3{0, 0, 1};
  }
  // The strut's lower end lies 0.1 m down the kingpin axis from the hub, at z = 0.3 - 0.1 = 0.2.
  // The length is set on axle 1 to match the wheels' AxleIndex.
  car.Axles[1].StrutLength = 0.1f;
  CarLink link{};
  link.A = 0;
  link.B = -2;  // the front strut's lower end
  link.Flags = 1;
  link.Strength = 0.02f;
  car.CarPoints = &point;
  car.CarPointCount = 1;
  car.CarLinks = &link;
  car.CarLinkCount = 1;
  car.Wheels = wheels;
  car.WheelCount = 2;
  // Without the flag the link is left out entirely; with it there is one 16-vertex tube per side.
  for (uint32_t flags : {0u, (uint32_t)DefLinkLeftEnd}) {
    SCOPED_TRACE(flags);
    car.DefFlags = flags;
    FixedTransform t = Identity();
    log_.clear();
    DrawCarParts(car, t, Metres(0, 0, 5), 0, 1);
    size_t n = 0;
    for (const GpuDrawRecord& r : log_) {
      n += r.vertexCount;
      for (const Vec3& p : DrawnVertices(r)) {
        EXPECT_GT(std::fabs(p.x), 0.25f) << "a tube crossed to the other side's wheel";
        EXPECT_LT(std::fabs(p.x), 0.75f);
        // The line from strut end (0.7, 0.2) to car point (0.3, 0.3) in |x| and z: at |x| = 0.3 it
        // gives 0.2 + 0.4 x 0.25 = 0.3. The tolerance leaves room for the tube's thickness.
        EXPECT_NEAR(p.z, 0.2f + (std::fabs(p.x) - 0.7f) * -0.25f, 0.03f);
      }
    }
    EXPECT_EQ(n, flags ? 32u : 0u);
  }
  car.CarPoints = nullptr;
  car.CarPointCount = 0;
  car.CarLinks = nullptr;
  car.CarLinkCount = 0;
  car.Wheels = nullptr;
  car.WheelCount = 0;
}

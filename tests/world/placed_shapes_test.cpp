// Generated shapes of placed objects: detail levels from the profile, the
// shape builder's rings and caps, and track-side cameras' zoom.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "world/placed_object.h"
#include "world/polygon_shape.h"
#include "world/scenery_objects.h"
#include "world/shape_builder.h"
#include "world/world.h"

namespace {

// A world of one kind-1 duplicator revolving the profile, current while it lives.
struct ShapeWorld {
  World world;
  // Points are flat radius, height pairs: {0.3f, 0, 0.3f, 1} holds two points, an upright wall of
  // radius 0.3 m and height 1 m.
  ShapeWorld(std::vector<float> points, int segments, float distance, std::vector<ShapeMapping> mappings) {
    BuildTrigTables();
    world.Duplicators = new Duplicator[1]();
    world.DuplicatorCount = 1;
    Duplicator& d = world.Duplicators[0];
    d.Kind = 1;
    d.Scale = 1;
    d.Shape = new ShapeProfile();
    ShapeProfile& p = *d.Shape;
    p.PointCount = (int)points.size() / 2;
    p.Points = new float[points.size()];
    std::copy(points.begin(), points.end(), p.Points);
    p.MappingCount = (int)mappings.size();
    p.Mappings = new ShapeMapping[mappings.size()];
    std::copy(mappings.begin(), mappings.end(), p.Mappings);
    p.Segments = segments;
    p.DetailDistance = distance;
    CurrentWorld = &world;
  }
  // Runs before the world member is destroyed, so CurrentWorld never points at a world being torn
  // down. It sets null rather than the earlier value, so two of these must not overlap.
  ~ShapeWorld() { CurrentWorld = nullptr; }
};

// The indices are inclusive profile points: Section(0, 1) is a single band, Section(0, 63) is 63
// bands.
ShapeMapping Section(int first, int last) { return ShapeMapping{first, last, 0, {0, 0, 0}}; }

TEST(PlacedShapes, DetailLevelsFollowTheSegmentsAndDistance) {
  const struct {
    int segments;
    float distance;
    // Each level halves the segments and doubles the distance until half would fall below 6; a
    // last level of 6 then reaches to 4096 m. So 20 at 30 m gives 10 at 60 m, and as 5 is too few,
    // 6 follows. A profile asking for 3 is raised to 6.
    std::vector<std::pair<double, int>> levels;  // metres, segments
  } cases[] = {
      {20, 30, {{30, 20}, {60, 10}, {4096, 6}}},
      {14, 50, {{50, 14}, {100, 7}, {4096, 6}}},
      {10, 30, {{30, 10}, {4096, 6}}},
      {3, 30, {{30, 6}, {4096, 6}}},
      {6, 30, {{30, 6}, {4096, 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segments);
    ShapeWorld w({0.3f, 0, 0.3f, 1}, c.segments, c.distance, {Section(0, 1)});
    PlacedObject o;
    o.DuplicatorIndex = 0;
    o.Prepare();
    ASSERT_EQ(o.LevelCount, (int)c.levels.size());
    for (int i = 0; i < o.LevelCount; ++i) {
      EXPECT_NEAR(o.Levels[i].DistanceLimit / 65536.0, c.levels[i].first, 1e-3);
      EXPECT_EQ(o.Levels[i].Segments, c.levels[i].second);
      ASSERT_TRUE(o.BuildMesh(i, 0));
      // Every ring step makes two faces of the one section.
      EXPECT_EQ(static_cast<PolygonShape*>(o.Shape)->TriangleCount, 2 * c.levels[i].second);
    }
    EXPECT_EQ(o.GetModelKind(), 1);
  }
}

TEST(PlacedShapes, ALevelsShapeIsValidFromJustInsideThePreviousLimitToJustPastItsOwn) {
  ShapeWorld w({0.3f, 0, 0.3f, 1}, 20, 30, {Section(0, 1)});
  PlacedObject o;
  o.DuplicatorIndex = 0;
  o.Prepare();
  ASSERT_TRUE(o.BuildMesh(1, 0));
  // Level 1 runs from 30 m to 60 m. The cases bracket a slack of 5 percent at both ends: 30 * 0.95
  // = 28.5 and 60 * 1.05 = 63. The slack keeps a shape usable when the distance wavers about a
  // limit.
  const struct {
    double metres;
    bool valid;
  } cases[] = {{28.4, false}, {28.6, true}, {45, true}, {62.9, true}, {63.1, false}};
  for (const auto& c : cases) EXPECT_EQ(o.Shape->InRange((int32_t)(c.metres * 65536)), c.valid) << c.metres;
}

TEST(PlacedShapes, TheSphereSitsOnTheProfilesMiddleThroughTheTransform) {
  // A base disc and a wall 2 m high. The middle is 1 m up, so placing it at z = 3 puts the centre
  // at 4, and the sphere must reach the rim, 0.4 m out and 1 m above or below.
  ShapeWorld w({0, 0, 0.4f, 0, 0.4f, 2}, 16, 300, {Section(0, 1), Section(1, 2)});
  PlacedObject o;
  o.DuplicatorIndex = 0;
  o.X = 10 << 16, o.Y = -4 << 16, o.PlacedZ = 3 << 16;
  o.Prepare();
  EXPECT_EQ(o.CentreX, 10 << 16);
  EXPECT_EQ(o.CentreY, -4 << 16);
  EXPECT_NEAR(o.CentreZ / 65536.0, 4.0, 1e-3);
  EXPECT_NEAR(o.Radius / 65536.0, std::hypot(0.4, 1.0), 1e-3);
  // Without a duplicator nothing is drawn.
  PlacedObject none;
  none.Prepare();
  EXPECT_EQ(none.Radius, 0);
  EXPECT_EQ(none.LevelCount, 0);
  EXPECT_FALSE(none.BuildMesh(0, 0));
  EXPECT_EQ(none.GetModelKind(), 3);
}

TEST(ShapeBuilderRings, ADiscHasItsSectorsAndTheCapsStopRings) {
  {
    // (0, 0) to (1, 0) in 16 segments: a flat disc of 16 sectors facing up.
    ShapeWorld w({0, 0, 1, 0}, 16, 300, {Section(0, 1)});
    FixedTransform t{};
    FixedRotationZ(t.Matrix, 0);
    // The caller owns the returned mesh, hence the delete at the end of each block.
    PolygonShape* disc = w.world.Duplicators[0].Shape->BuildPlacedMesh(t, 16);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->TriangleCount, 32);
    int facing = 0;
    for (int i = 0; i < disc->TriangleCount; ++i) {
      const FixedVec& n = disc->Triangles[i].Normal;
      EXPECT_FALSE(n.x || n.y) << i;
      // At the axis both inner points of a ring step coincide, so one of its two triangles has no
      // area and a zero normal. That leaves 16 of the 32 faces to count.
      facing += n.z != 0;
      // A normal is either unit or zero (the faces at the axis), never NaN.
      EXPECT_TRUE(n.z == 0 || std::abs(std::abs(n.z) - 65536) < 4) << i;
    }
    EXPECT_EQ(facing, 16);
    delete disc;
  }
  {
    // 64 points a ring, one section: 126 faces a ring step, so the cap of
    // 4096 faces stops the rings and the shape stays open.
    std::vector<float> points;
    for (int i = 0; i < 64; ++i) points.push_back(1), points.push_back((float)i * 0.1f);
    ShapeWorld w(points, 64, 300, {Section(0, 63)});
    FixedTransform t{};
    FixedRotationZ(t.Matrix, 0);
    PolygonShape* tall = w.world.Duplicators[0].Shape->BuildPlacedMesh(t, 64);
    ASSERT_NE(tall, nullptr);
    EXPECT_LE(tall->TriangleCount, ShapeBuilder::MaxFaces);
    EXPECT_LE(tall->VertexCount, ShapeBuilder::MaxVertices);
    // The division is in integers: 4096 / 126 = 32 whole ring steps, 4032 faces. One more would
    // make 4158, so a step is refused whole, never cut part way.
    EXPECT_EQ(tall->TriangleCount, 126 * (ShapeBuilder::MaxFaces / 126));
    EXPECT_GT(TheShapeBuilder.RingsRefused(), 0);
    delete tall;
  }
}

TEST(CameraObjects, ZoomByDistance) {
  // Between the two distances the zoom is linear: at 55 m, (55 - 10) / (100 - 10) = 0.5, half way
  // from 1 to 2. Equal or swapped distances leave no span to divide by, so the plain zoom is
  // expected.
  const struct {
    const char* what;
    int flags;
    float zoom, farDistance, nearZoom, nearDistance, d, expected;
  } cases[] = {
      {"without bit 2 the zoom holds", 0, 2, 100, 1, 10, 50, 2},
      {"beyond the far distance", 4, 2, 100, 1, 10, 150, 2},
      {"nearer than the near distance", 4, 2, 100, 1, 10, 5, 1},
      {"half way", 4, 2, 100, 1, 10, 55, 1.5f},
      {"a zoom of 0 counts as 0.05", 0, 0, 100, 1, 10, 50, 0.05f},
      {"equal distances use the zoom", 4, 2, 10, 1, 10, 10, 2},
      {"a far distance nearer than the near one", 4, 2, 5, 1, 10, 7, 2},
      {"a non-finite zoom", 4, NAN, 100, 1, 10, 150, 0.05f},
  };
  for (const auto& c : cases) {
    CameraObject cam;
    cam.Flags = c.flags;
    cam.Zoom = c.zoom;
    cam.FarDistance = c.farDistance;
    cam.NearZoom = c.nearZoom;
    cam.NearDistance = c.nearDistance;
    EXPECT_NEAR(cam.ZoomAt(c.d), c.expected, 1e-5) << c.what;
  }
  CameraObject fresh;
  fresh.X = 5 << 16;
  // A value Prepare has to overwrite: a camera has no extent, so its radius becomes 0 and its box
  // shrinks to a point.
  fresh.Radius = 99;
  fresh.Prepare();
  EXPECT_EQ(fresh.Radius, 0);
  EXPECT_EQ(fresh.MinX, fresh.MaxX);
  EXPECT_EQ(fresh.FarDistance, 100.0f);
  EXPECT_EQ(fresh.NearZoom, 1.0f);
  EXPECT_EQ(fresh.NearDistance, 10.0f);
}

}  // namespace

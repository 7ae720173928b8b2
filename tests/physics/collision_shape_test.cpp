/*
 * Checks three kinds of physics data: the tyre grip table, rigid body hulls made by turning a
 * profile about the z axis, and fixed-point collision shapes. BuildTyreGripTable has to run before
 * the table is read. For a hull, Init comes first, BuildFromModel adds points and faces or returns
 * a message, and the mass and bounds are computed from the result. The collision shape is put
 * together by hand from points and triangles, queried and then freed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "physics/body_profile.h"
#include "physics/collision_shape.h"
#include "physics/rigid_body.h"
#include "physics/tyre_grip.h"
#include "physics/vec3_ops.h"
#include "test_support/flat_world.h"

namespace {

TEST(TyreGrip, Table) {
  BuildTyreGripTable();
  const float expected[8][17] = {
      {1.52f, 1.48f, 0.6f, 0.5f, 0.55f, 0.55f, 1.36f, 1.36f, 0.6f, 1.36f, 1.36f, 0.6f, 1.52f, 0.1f, 1.52f, 1.52f, 1.52f},
      {1.5f, 1.46f, 0.6f, 0.5f, 0.55f, 0.55f, 1.34f, 1.34f, 0.6f, 1.34f, 1.34f, 0.6f, 1.5f, 0.1f, 1.5f, 1.5f, 1.5f},
      {1.48f, 1.44f, 0.6f, 0.5f, 0.55f, 0.55f, 1.32f, 1.32f, 0.6f, 1.32f, 1.32f, 0.6f, 1.48f, 0.1f, 1.48f, 1.48f, 1.48f},
      {1.46f, 1.42f, 0.6f, 0.5f, 0.55f, 0.55f, 1.3f, 1.3f, 0.6f, 1.3f, 1.3f, 0.6f, 1.46f, 0.1f, 1.46f, 1.46f, 1.46f},
      {1.15f, 1.1f, 0.7f, 0.6f, 0.65f, 0.65f, 1.05f, 1.05f, 0.7f, 1.05f, 1.05f, 0.7f, 1.15f, 0.1f, 1.15f, 1.15f, 1.15f},
      {1.05f, 1.0f, 0.7f, 0.6f, 0.65f, 0.65f, 0.95f, 0.95f, 0.7f, 0.95f, 0.95f, 0.7f, 1.05f, 0.1f, 1.05f, 1.05f, 1.05f},
      {1.05f, 1.0f, 0.85f, 0.75f, 0.8f, 0.8f, 0.95f, 0.95f, 0.85f, 0.95f, 0.95f, 0.85f, 1.05f, 0.1f, 1.05f, 1.05f, 1.05f},
      {0.9f, 0.9f, 0.95f, 0.85f, 0.9f, 0.9f, 0.8f, 0.8f, 0.95f, 0.8f, 0.8f, 0.95f, 0.9f, 0.1f, 0.9f, 0.9f, 0.9f},
  };
  for (int t = 0; t < 8; ++t) {
    // Rows 1 to 3 are row 0 less 0.02, 0.04 and 0.06, except in the columns of 0.6 and below,
    // which stay the same.
    for (int s = 0; s < 17; ++s) {
      if (t >= 1 && t <= 3) {
        // The slicks below the first come from single-precision subtraction.
        EXPECT_NEAR(TyreGripTable[t][s], expected[t][s], 2e-7f) << t << " " << s;
      } else {
        EXPECT_EQ(TyreGripTable[t][s], expected[t][s]) << t << " " << s;
      }
    }
  }
  // The same subtraction in single precision gives the same bits, so these can be compared
  // exactly, unlike the decimal values above.
  EXPECT_EQ(TyreGripTable[1][0], 1.52f - 0.02f);
  EXPECT_EQ(TyreGripTable[3][6], 1.36f - 0.06f);
  EXPECT_GT(TyreGripTable[7][2], TyreGripTable[0][2]);
}

// An edge is a pair of indices into the points in the order given. The zeroed profile matters, as
// both counts are used as the next free place.
BodyProfile Chain(std::initializer_list<ProfilePoint> points, std::initializer_list<std::pair<int, int>> edges) {
  BodyProfile p{};
  for (const ProfilePoint& q : points) p.Points[p.PointCount++] = q;
  for (const auto& e : edges) p.Edges[p.EdgeCount++] = ProfileEdge{e.first, e.second, 1, 0, 0};
  return p;
}

TEST(BodyProfile, RevolvedHulls) {
  struct Case {
    BodyProfile profile;
    const char* result;
    int points, faces;
  } cases[] = {
      {Chain({{0.5f, 1.0f}, {0.5f, 0.0f}}, {{0, 1}}), ": OK", 12, 12},
      {Chain({{0.0f, 1.0f}, {0.5f, 0.0f}}, {{0, 1}}), ": OK", 7, 6},
      {CylinderProfile(0.3f, 0.5f), ": OK", 14, 24},
      {Chain({{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}),
       ": No physics - More than 42 triangles", 0, 0},
      {Chain({{0, 0}, {0, 1}}, {{0, 1}}), ": No Physics - Unusable surface found", 0, 0},
      {Chain({{1, 0}}, {}), ": No physics - No triangles", 0, 0},
      {Chain({{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {0, 2}}, {{0, 1}, {2, 3}, {4, 5}}),
       ": No physics - More than 24 points", 0, 0},
  };
  // A point off the axis becomes a ring of 6 and one on it stays single, while an edge gives 12
  // triangles, or 6 if one end is on the axis. The cylinder so has 2 * 6 + 2 = 14 points and 6 +
  // 12 + 6 = 24 faces. Four edges off the axis make 48 triangles, over 42; their 30 points are too
  // many as well, but the triangles are reported. The last profile has 30 triangles but 5 * 6 + 1
  // = 31 points.
  for (const Case& c : cases) {
    RigidBody body;
    body.Init(1, 0, nullptr);
    EXPECT_STREQ(RigidBody::BuildFromModel(c.profile, body, 1.0f), c.result);
    EXPECT_EQ(body.PointCount, c.points);
    EXPECT_EQ(body.FaceCount, c.faces);
  }
}

TEST(BodyProfile, CylinderFacesPointOutAndMassIsOnTheAxis) {
  RigidBody body;
  body.Init(1, 0, nullptr);
  ASSERT_STREQ(RigidBody::BuildFromModel(CylinderProfile(0.3f, 0.5f), body, 2.0f), ": OK");
  for (int i = 0; i < body.FaceCount; ++i) {
    const HullFace& f = body.Faces[i];
    const Vec3 centroid = (f.Corners[0]->Local + f.Corners[1]->Local + f.Corners[2]->Local) * (1.0f / 3.0f);
    EXPECT_GT(Dot(f.LocalNormal, centroid - Vec3{0, 0, 0.5f}), 0.0f) << i;  // from the middle outwards
    EXPECT_NEAR(Length(f.LocalNormal), 1.0f, 1e-6f);
  }
  body.ComputeDragArea(10.0f);
  body.ComputeBounds();
  // A hexagonal prism of radius 0.6 and height 1 (scale 2): its surface area.
  const float side = 0.6f, area = 6.0f * side * 1.0f + 2.0f * (1.5f * 1.7320508f * side * side);
  // The 10 passed above acts as mass per area: 3.6 for the sides and about 1.87 for the two ends
  // give roughly 54.7.
  EXPECT_NEAR(body.Mass, area * 10.0f, 1e-3f);
  EXPECT_NEAR(body.CentreOfMass.x, 0.0f, 1e-6f);
  EXPECT_NEAR(body.CentreOfMass.y, 0.0f, 1e-6f);
  EXPECT_NEAR(body.CentreOfMass.z, 0.5f, 1e-6f);
  EXPECT_GT(body.Inertia.m[0], 0.0f);
  EXPECT_NEAR(body.Inertia.m[0], body.Inertia.m[4], 1e-3f);  // symmetric about the axis
  EXPECT_NEAR(body.Inertia.m[1], 0.0f, 1e-4f);
  Matrix3 check;
  body.Inertia.Multiply(body.InverseInertia, check);
  EXPECT_NEAR(check.m[0], 1.0f, 1e-5f);
  // The radius is measured from the body's origin at the centre of the base, not from the centre
  // of mass: the farthest points are on the top rim, 0.6 out and 1 up.
  EXPECT_NEAR(body.Radius, std::sqrt(0.36f + 1.0f), 1e-6f);
  EXPECT_FLOAT_EQ(body.Bounds[0], 0.6f);
  EXPECT_FLOAT_EQ(body.Bounds[1], -0.6f);
}

TEST(BodyProfile, FailureKeepsTheEarlierPoints) {
  RigidBody body;
  body.Init(1, 0, nullptr);
  ASSERT_STREQ(RigidBody::BuildFromModel(CylinderProfile(0.3f, 0.5f), body, 1.0f), ": OK");
  // A failed build must leave the body usable as it was, so both the array and its count are
  // compared with those of the good build.
  ContactPoint* before = body.Points;
  EXPECT_STRNE(RigidBody::BuildFromModel(Chain({{0, 0}, {0, 1}}, {{0, 1}}), body, 1.0f), ": OK");
  EXPECT_EQ(body.Points, before);
  EXPECT_EQ(body.PointCount, 14);
}

TEST(CollisionShape, TrianglesRadiusAndRange) {
  // Coordinates are 16.16 fixed point, 65536 being 1.0, and x is the second member. Points 0, 1
  // and 3 lie on the x axis.
  ShapePoint points[4] = {{0, 0, 0, 0, {}}, {0, 65536, 0, 0, {}}, {0, 0, 65536 * 2, 0, {}}, {0, 65536 * 2, 0, 0, {}}};
  CollisionTriangle tri{};
  CollisionTriangle::Init(&tri, &points[0], &points[1], &points[2], nullptr, CollisionTriangle::RealTriangle, 7);
  EXPECT_EQ(tri.Normal[0], 0);
  EXPECT_EQ(tri.Normal[1], 0);
  EXPECT_EQ(tri.Normal[2], 65536);
  EXPECT_EQ(tri.Material, 7);
  CollisionTriangle line{};
  // Points in a line span no area, so there is no direction to scale to unit length and the normal
  // stays zero.
  CollisionTriangle::Init(&line, &points[0], &points[1], &points[3], nullptr, 0, 0);  // three points in a line
  EXPECT_EQ(line.Normal[0], 0);
  EXPECT_EQ(line.Normal[1], 0);
  EXPECT_EQ(line.Normal[2], 0);

  CollisionShape shape;
  shape.PointCount = 4;
  shape.Points = new ShapePoint[4];
  memcpy(shape.Points, points, sizeof points);
  shape.TriangleCount = 2;
  shape.Triangles = new CollisionTriangle[2]{tri, line};
  // The first corners are pointed at the shape's own copy; the other corners still refer to the
  // local array, which holds equal values and outlives their use here.
  for (int i = 0; i < 2; ++i) shape.Triangles[i].Points[0] = &shape.Points[0];
  EXPECT_EQ(shape.ComputeRadius(), 65536 * 2);
  float lo, hi;
  shape.GetXRange(lo, hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 2.0f);
  int32_t corners[9];
  EXPECT_EQ(shape.GetTriangleVertices(0, corners), 1);
  EXPECT_EQ(corners[3], 65536);
  EXPECT_EQ(shape.GetTriangleVertices(1, corners), 0);  // not a real triangle
  // Index 2 is one past the last triangle and is refused with 0.
  EXPECT_EQ(shape.GetTriangleVertices(2, corners), 0);
  shape.Free();
  EXPECT_EQ(shape.PointCount, 0);
  // An empty shape gives a range of zero instead of reading the freed points.
  shape.GetXRange(lo, hi);
  EXPECT_EQ(hi, 0.0f);
}

}  // namespace

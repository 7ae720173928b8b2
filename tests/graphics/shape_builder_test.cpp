/*
 * Checks how object models are turned into shape nodes and collision hulls, and how node trees are
 * pruned and freed. Models come from SmallModel or are assembled with ObjectBuilder, then go to
 * BuildCollisionShape, ComputeModelBounds or BuildShapeNode. BuildCollisionShape reports success
 * or refusal as a message string, which the tests compare by its text. The built models are
 * released with EObject::Free once the checks on them are done.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/model_build.h"
#include "graphics/object_fixture.h"
#include "physics/rigid_body.h"
#include "test_support/temp_folder.h"

namespace {

struct TestNode : ShapeNode {
  // Reset runs before Type is set, so the given type is what remains.
  explicit TestNode(int type) { Reset(); Type = (int16_t)type; }
};

TEST(ObjectNodes, PruningKeepsMarkersAndDropsEmptyParts) {
  ShapeNode root;
  root.Reset();
  const int types[] = {5, 5, 7, 1, 9};
  root.ChildCount = 5;
  root.Children = new ObjectNode*[5];
  for (int i = 0; i < 5; ++i) root.Children[i] = new TestNode(types[i]);
  // Types 5, 5 and 1 hold nothing and are dropped, while 7 and 9 close up to indexes 0 and 1 in
  // their old order.
  ObjectNode::PruneEmptyChildren(&root);
  ASSERT_EQ(root.ChildCount, 2);
  EXPECT_EQ(root.Children[0]->Type, 7);
  EXPECT_EQ(root.Children[1]->Type, 9);
  ObjectNode::FreeTree(&root);
  EXPECT_EQ(root.Children, nullptr);
}

TEST(ShapeBuilder, HullOfTheLowestLevel) {
  TempProgramFolder folder;
  EObject model;
  SmallModel().Build(&model);
  RigidBody body;
  ASSERT_STREQ(BuildCollisionShape(&model, &body, 1.0f, 0xffffffffu), ": OK");
  // A box across the middle: four right corners and their twins, twelve faces.
  ASSERT_EQ(body.PointCount, 8);
  ASSERT_EQ(body.FaceCount, 12);
  // Both starting values lie outside the model, so the first point replaces them.
  float lowZ = 9, highX = -9;
  for (int i = 0; i < body.PointCount; ++i) {
    lowZ = std::min(lowZ, body.Points[i].Local.z);
    highX = std::max(highX, body.Points[i].Local.x);
  }
  EXPECT_NEAR(lowZ, 0.2f, 1e-4);
  EXPECT_NEAR(highX, 0.9f, 1e-4);
  // Every face looks away from the middle of the box.
  for (int f = 0; f < body.FaceCount; ++f) {
    const HullFace& face = body.Faces[f];
    Vec3 mid{0, 0, 0};
    for (ContactPoint* c : face.Corners) mid = Vec3{mid.x + c->Local.x / 3, mid.y + c->Local.y / 3, mid.z + c->Local.z / 3};
    // The box runs from z 0.2 to 1.0, which puts its middle at z 0.6. A positive product of the
    // normal and the offset from that middle means the face looks outwards.
    const float d = face.LocalNormal.x * mid.x + face.LocalNormal.y * mid.y + face.LocalNormal.z * (mid.z - 0.6f);
    EXPECT_GT(d, 0.0f) << f;
  }
  FixedVec centre;
  int32_t radius;
  ComputeModelBounds(&model, &centre, &radius);
  EXPECT_EQ(centre.x, 0);
  EXPECT_NEAR(centre.z, Fixed(0.6), 1);
  // Half the diagonal of a box of 1.8 by 4.0 by 0.8: sqrt(3.24 + 16 + 0.64) / 2 is about 2.229.
  EXPECT_NEAR(radius / 65536.0, std::sqrt(1.8 * 1.8 + 4.0 * 4.0 + 0.8 * 0.8) / 2, 1e-4);
  EObject::Free(&model);
}

TEST(ShapeBuilder, LowestLevelLimits) {
  struct Case {
    int Boxes;
    const char* Result;
  } cases[] = {
      {0, ": No physics - No points in lowest LOD"},
      {4, ": No physics - More than 24 vertices in lowest LOD"},  // 32 points
  };
  for (const Case& c : cases) {
    ObjectBuilder b("hull", 0, 1);
    const int t = b.AddTexture("", false);
    const int s = b.AddSurface("plain", t, 0, 64, 64, 0, 0);
    const int col = b.AddColumn("K_", {Colour4{}}, b.AddMapping("plain", 0, 0, 0, 0, 0, s, s));
    for (int i = 0; i < c.Boxes; ++i) b.Box(V3{0, 3.0 * i, 0}, V3{1, 1, 1}, col, -1, 0, 0, b.AddGroup());
    EObject model;
    b.Build(&model);
    RigidBody body;
    // Gives the body an earlier count of 3, so that a refused build can be seen to leave it alone.
    body.AllocateContacts(3, 1);
    EXPECT_STREQ(BuildCollisionShape(&model, &body, 1.0f, 0xffffffffu), c.Result);
    EXPECT_EQ(body.PointCount, 3);  // the body keeps what it had
    EObject::Free(&model);
  }
  // 43 triangles over 21 points: a two-sided fan and a few more.
  ObjectBuilder b("fan", 0, 1);
  const int t = b.AddTexture("", false);
  const int s = b.AddSurface("plain", t, 0, 64, 64, 0, 0);
  const int col = b.AddColumn("K_", {Colour4{}}, b.AddMapping("plain", 0, 0, 0, 0, 0, s, s));
  const PointRef hub = b.Point(0, 0, 0);
  std::vector<PointRef> rim;
  // The hub and 20 rim points stay under the limit of 24 vertices, so the triangle count is what
  // gets this model refused: 19 + 19 + 5 = 43.
  for (int i = 0; i < 20; ++i) rim.push_back(b.Point(0, std::cos(i * 0.3), 1 + std::sin(i * 0.3)));
  b.AddGroup();
  for (int i = 0; i < 19; ++i) b.Triangle(hub, rim[i], rim[i + 1], col, 0, 0, false, V3{1, 0, 0});
  for (int i = 0; i < 19; ++i) b.Triangle(hub, rim[i + 1], rim[i], col, 0, 0, false, V3{-1, 0, 0});
  for (int i = 0; i < 5; ++i) b.Triangle(rim[0], rim[5 + i], rim[6 + i], col, 0, 0, false, V3{2, 0, 0});
  EObject model;
  b.Build(&model);
  ASSERT_GT(model.TriangleCount, 42);
  RigidBody body;
  EXPECT_STREQ(BuildCollisionShape(&model, &body, 1.0f, 0xffffffffu),
               ": No physics - More than 42 triangles in lowest LOD");
  EObject::Free(&model);
}

TEST(ShapeBuilder, ShapeNodeTakesTheObjectsPlaceAndMarks) {
  TempProgramFolder folder;
  EObject model;
  SmallModel().Build(&model);
  ShapeNode node;
  node.Reset();
  ModelPlacement placements[2]{};
  ModelPlacement* cursor = placements;
  model.Position = FixedVec{1, 2, 3};
  BuildShapeNode(&model, &node, 0, 0, &cursor, nullptr, nullptr, 0xffffffffu, 0);
  // The cursor steps on by one for the placement written. The second call below passes null
  // instead, for a caller that wants no placement.
  EXPECT_EQ(cursor, placements + 1);
  EXPECT_EQ(placements[0].Position.z, 3);
  EXPECT_EQ(node.FarDistance, Fixed(20));
  EXPECT_EQ(model.Node, &node);
  const FixedVec *a, *b, *c;
  EXPECT_EQ(node.GetTriangleVertices(0, &a, &b, &c), 0);  // unmarked
  BuildShapeNode(&model, &node, 1, 0, nullptr, nullptr, nullptr, 0xffffffffu, 1);
  // With the third argument at 1 the distance of 20 is the near end, where with 0 it was the far
  // end, so the two levels meet without a gap.
  EXPECT_EQ(node.NearDistance, Fixed(20));
  ASSERT_EQ(node.GetTriangleVertices(0, &a, &b, &c), 1);
  EXPECT_EQ(GetPointVertex(&model, model.Triangles[0].Refs[0])->x, a->x);
  float range[2];
  node.GetXRange(range);
  EXPECT_NEAR(range[0], -0.9f, 1e-4);
  EXPECT_NEAR(range[1], 0.9f, 1e-4);
  // The radius is measured from the node's origin to the farthest extents 0.9, 2 and 1.0, not from
  // the centre of the bounds at z 0.6.
  EXPECT_EQ(node.ComputeRadius(), IntLength3(Fixed(0.9), Fixed(2), Fixed(1.0)));
  ObjectNode::FreeTree(&node);
  EObject::Free(&model);
}

}  // namespace

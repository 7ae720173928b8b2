#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "graphics/model_build.h"
#include "graphics/model_draw_calls.h"
#include "graphics/model_mesh.h"
#include "graphics/object_fixture.h"
#include "graphics/static_model.h"
#include "test_support/temp_folder.h"
#include "world/light_vertex.h"
#include "world/polygon_shape.h"

namespace {

// Colours told apart by the unlit vertex colour (Extra bit 0).
const Colour4 kWall{200, 10, 10, 1}, kGlass{10, 200, 10, 1}, kRoof{10, 10, 200, 1 | 4}, kPost{90, 90, 90, 1},
    kLamp{250, 250, 0, 1};

uint32_t Packed(const Colour4& c) { return 0xFF000000u | (uint32_t)c.R << 16 | (uint32_t)c.G << 8 | c.B; }

// A kiosk: a box whose sides are wall and glass (the glass surface listed
// first) and whose roof faces straight up, with a post doubled by its mirror
// flag and a lamp of its own alpha texture.
ObjectBuilder Kiosk() {
  ObjectBuilder b("kiosk", 0, 1);
  const int tGlass = b.AddTexture("win_ALPHA", false);
  const int tWall = b.AddTexture("brick", false);
  const int tRoof = b.AddTexture("slate", false);
  const int sGlass = b.AddSurface("glass", tGlass, 0, 64, 64, 0, 0);
  const int sWall = b.AddSurface("wall", tWall, 0, 64, 64, 0, 0);
  const int sRoof = b.AddSurface("roof", tRoof, 0, 64, 64, 0, 0);
  const int mGlass = b.AddMapping("glass", 3, -2, 2, 0, 2, sGlass, sGlass);
  const int mWall = b.AddMapping("wall", 3, -2, 2, 0, 2, sWall, sWall);
  const int mRoof = b.AddMapping("roof", 5, -1, 1, -2, 2, sRoof, sRoof);
  const int wall = b.AddColumn("W_", {kWall}, mWall);
  const int glass = b.AddColumn("G_", {kGlass}, mGlass);
  const int roof = b.AddColumn("R_", {kRoof}, mRoof);
  const int g = b.AddGroup();
  b.Box(V3{0, 0, 1}, V3{1, 2, 1}, wall, glass, 0, 0, g);
  const PointRef a = b.Point(0.5, -1, 2.5), c = b.Point(0.5, 1, 2.5), d = b.Point(0, 1, 2.5), e = b.Point(0, -1, 2.5);
  b.Quad(a, c, d, e, roof, 0, b.AddGroup(), true, V3{0, 0, 0});

  ObjectBuilder post("post", 0, 1);
  post.Flags = EObject::MirrorTwinBit;
  post.Position = V3{2, 1, 0};
  post.Heading = 3000;
  const int pt = post.AddTexture("steel", false);
  const int ps = post.AddSurface("steel", pt, 0, 64, 64, 0, 0);
  const int pm = post.AddMapping("steel", 2, 0.1, 0.4, 0, 1, ps, ps);
  post.Box(V3{0, 0, 0.5}, V3{0.1, 0.1, 0.5}, post.AddColumn("P_", {kPost}, pm), -1, 0, 0, post.AddGroup());
  b.Children.push_back(post);

  ObjectBuilder lamp("lamp", 0, 1);
  lamp.Position = V3{0, -2.2, 1.5};
  const int lt = lamp.AddTexture("lamp_ALPHA", false);
  const int ls = lamp.AddSurface("lamp", lt, 0, 64, 64, 0, 0);
  const int lm = lamp.AddMapping("lamp", 3, -1, 1, 0, 1, ls, ls);
  lamp.Box(V3{0, 0, 0}, V3{0.2, 0.1, 0.2}, lamp.AddColumn("L_", {kLamp}, lm), -1, 0, 0, lamp.AddGroup());
  b.Children.push_back(lamp);
  return b;
}

// Distinct stand-in materials for the root, as the world's lookup would give.
char kMaterialTokens[3];
Material* Token(int i) { return reinterpret_cast<Material*>(&kMaterialTokens[i]); }

struct Placed {
  FixedTransform Transform;
  FixedMatrix Rotation;
};
Placed Placement(uint32_t heading, FixedVec at) {
  Placed p;
  FixedRotationZXY(p.Rotation, heading, 0, 0);
  p.Transform.Matrix = p.Rotation;
  p.Transform.Translation = at;
  return p;
}

class StaticModel : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildTrigTables();
    Kiosk().Build(&model);
    // Root materials come from the caller; glass, wall, roof in surface order.
    for (int i = 0; i < 3; ++i) model.Surfaces.Items[i].Mat = Token(i);
  }
  void TearDown() override { EObject::Free(&model); }
  int PartOf(const PolygonShape& s, int vertex) {
    for (int p = 0, first = 0; p < s.PartCount; first += s.Parts[p++].VertexCount)
      if (vertex < first + s.Parts[p].VertexCount) return p;
    return -1;
  }
  TempProgramFolder folder;
  EObject model{};
  PolygonShape shape;
};

TEST_F(StaticModel, ChildrenMergeIntoOneShapeWithTheCountsOfTheirNodes) {
  const Placed at = Placement(16384, FixedVec{Fixed(100), Fixed(200), Fixed(5)});
  ASSERT_EQ(BuildStaticModel(&model, &shape, at.Transform, at.Rotation, 0, 0), 1);
  // The same tree as mesh nodes: root, mirrored post, post, lamp.
  ModelMesh node;
  node.Reset();
  BuildModelMesh(&model, &node, nullptr, nullptr, 0, 1, 0, nullptr, nullptr, 0x10000, 0x10000, 0xffffffffu, 0);
  ASSERT_EQ(node.ChildCount, 3);
  int vertices = node.VertexCount, triangles = node.TriangleCount;
  for (int i = 0; i < node.ChildCount; ++i) {
    vertices += node.Children[i]->VertexCount;
    triangles += node.Children[i]->TriangleCount;
    EXPECT_GT(node.Children[i]->TriangleCount, 0);
  }
  ObjectNode::FreeTree(&node);
  EXPECT_EQ(shape.VertexCount, vertices);
  EXPECT_EQ(shape.TriangleCount, triangles);
  int partVertices = 0, partTriangles = 0;
  for (int p = 0; p < shape.PartCount; ++p) {
    partVertices += shape.Parts[p].VertexCount;
    partTriangles += shape.Parts[p].TriangleCount;
  }
  EXPECT_EQ(partVertices, shape.VertexCount);
  EXPECT_EQ(partTriangles, shape.TriangleCount);
}

TEST_F(StaticModel, PartsByMaterialWithTheAlphaPartsLast) {
  const Placed at = Placement(0, FixedVec{0, 0, 0});
  ASSERT_EQ(BuildStaticModel(&model, &shape, at.Transform, at.Rotation, 0, 0), 1);
  // wall, roof, the post's material; then glass and the lamp's.
  ASSERT_EQ(shape.PartCount, 5);
  ASSERT_EQ(shape.FirstAlphaPart, 3);
  EXPECT_EQ(shape.AlphaTest, 0);
  EXPECT_EQ(shape.Parts[0].Mat, Token(1));
  EXPECT_EQ(shape.Parts[1].Mat, Token(2));
  EXPECT_EQ(shape.Parts[2].Mat, model.Children[0].Surfaces.Items[0].Mat);
  EXPECT_EQ(shape.Parts[3].Mat, Token(0));
  EXPECT_EQ(shape.Parts[4].Mat, model.Children[1].Surfaces.Items[0].Mat);
  for (int p = 0; p < shape.PartCount; ++p) EXPECT_EQ((shape.Parts[p].Flags & 0x20) != 0, p >= 3) << p;
  // Every vertex sits in the part of its colour's material; every triangle
  // uses the vertices of its own part.
  const uint32_t partColour[5] = {Packed(kWall), Packed(kRoof), Packed(kPost), Packed(kGlass), Packed(kLamp)};
  for (int v = 0; v < shape.VertexCount; ++v) EXPECT_EQ(shape.Vertices[v].Colour[0], partColour[PartOf(shape, v)]) << v;
  for (int p = 0; p < shape.PartCount; ++p) {
    const int firstV = shape.FirstVertexOf(p), firstT = shape.FirstTriangleOf(p);
    for (int t = firstT; t < firstT + shape.Parts[p].TriangleCount; ++t)
      for (int32_t i : shape.Triangles[t].V) {
        EXPECT_GE(i, firstV);
        EXPECT_LT(i, firstV + shape.Parts[p].VertexCount);
      }
  }
}

TEST_F(StaticModel, AChildOfTheSameMaterialJoinsThePartAndLaterIndicesMoveUp) {
  // The wall takes the material that the post's texture resolves to.
  uint8_t sky = 0;
  model.Surfaces.Items[1].Mat = LookUpModelMaterial("steel", 0, 0, 0, &sky);
  ASSERT_NE(model.Surfaces.Items[1].Mat, nullptr);
  const Placed at = Placement(0, FixedVec{0, 0, 0});
  ASSERT_EQ(BuildStaticModel(&model, &shape, at.Transform, at.Rotation, 0, 0), 1);
  ASSERT_EQ(shape.PartCount, 4);
  ASSERT_EQ(shape.FirstAlphaPart, 2);
  EXPECT_EQ(shape.Parts[0].Mat, model.Surfaces.Items[1].Mat);
  // The wall's vertices, then both posts'; the roof's part follows intact.
  const int wall = shape.Parts[0].VertexCount;
  int posts = 0;
  for (int v = 0; v < wall; ++v) {
    const uint32_t c = shape.Vertices[v].Colour[0];
    EXPECT_TRUE(c == Packed(kWall) || c == Packed(kPost)) << v;
    if (c == Packed(kPost)) ++posts;
    else EXPECT_EQ(posts, 0) << "wall vertex after a post vertex " << v;
  }
  EXPECT_GT(posts, 0);
  for (int p = 0; p < shape.PartCount; ++p) {
    const int firstV = shape.FirstVertexOf(p), firstT = shape.FirstTriangleOf(p);
    for (int t = firstT; t < firstT + shape.Parts[p].TriangleCount; ++t) {
      const uint32_t c = shape.Vertices[shape.Triangles[t].V[0]].Colour[0];
      for (int32_t i : shape.Triangles[t].V) {
        EXPECT_GE(i, firstV);
        EXPECT_LT(i, firstV + shape.Parts[p].VertexCount);
        EXPECT_EQ(shape.Vertices[i].Colour[0], c) << "a triangle over two models " << t;
      }
    }
  }
}

Vec3 WorldOf(const PolygonVertex& v) { return Vec3{v.Position.x / 65536.0f, v.Position.y / 65536.0f, v.Position.z / 65536.0f}; }

TEST_F(StaticModel, PositionsAndNormalsInWorldAxes) {
  // A quarter turn left about the origin, then moved.
  const Placed at = Placement(16384, FixedVec{Fixed(100), Fixed(200), Fixed(5)});
  ASSERT_EQ(BuildStaticModel(&model, &shape, at.Transform, at.Rotation, 0, 0), 1);
  // The root's wall part: the box turned, so x spans 200 +- 2 and y 100 +- 1.
  const int wallEnd = shape.Parts[0].VertexCount;
  float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
  for (int v = 0; v < wallEnd; ++v) {
    const Vec3 p = WorldOf(shape.Vertices[v]);
    lowX = std::min(lowX, p.x), highX = std::max(highX, p.x), lowY = std::min(lowY, p.y), highY = std::max(highY, p.y);
    // Smoothed box normals look away from the box's middle.
    const float* n = shape.Vertices[v].Normal;
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-3f);
    EXPECT_GT(n[0] * (p.x - 98) + n[1] * (p.y - 200) + n[2] * (p.z - 6), 0.0f) << v;
  }
  EXPECT_NEAR(lowX, 98, 1e-3);
  EXPECT_NEAR(highX, 102, 1e-3);
  EXPECT_NEAR(lowY, 199, 1e-3);
  EXPECT_NEAR(highY, 201, 1e-3);
  // The roof's cells face straight up whatever the turn.
  for (int v = wallEnd; v < wallEnd + shape.Parts[1].VertexCount; ++v) {
    EXPECT_EQ(shape.Vertices[v].Normal[2], 1.0f);
    EXPECT_NEAR(WorldOf(shape.Vertices[v]).z, 7.5f, 1e-4);
  }
  // Each face normal is the turned normal of its corners, wound the same way.
  for (int t = 0; t < shape.TriangleCount; ++t) {
    const PolygonTriangle& tri = shape.Triangles[t];
    const Vec3 a = WorldOf(shape.Vertices[tri.V[0]]), b = WorldOf(shape.Vertices[tri.V[1]]),
               c = WorldOf(shape.Vertices[tri.V[2]]);
    const Vec3 e0{b.x - a.x, b.y - a.y, b.z - a.z}, e1{c.x - b.x, c.y - b.y, c.z - b.z};
    Vec3 n{e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z, e0.x * e1.y - e0.y * e1.x};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    ASSERT_GT(len, 0.0f);
    EXPECT_NEAR(tri.Normal.x / 65536.0f, n.x / len, 2e-3f) << t;
    EXPECT_NEAR(tri.Normal.y / 65536.0f, n.y / len, 2e-3f) << t;
    EXPECT_NEAR(tri.Normal.z / 65536.0f, n.z / len, 2e-3f) << t;
  }
}

TEST_F(StaticModel, TheMirroredPostIsTheMirrorImageOfThePost) {
  const Placed at = Placement(0, FixedVec{0, 0, 0});
  ASSERT_EQ(BuildStaticModel(&model, &shape, at.Transform, at.Rotation, 0, 0), 1);
  const int first = shape.FirstVertexOf(2), count = shape.Parts[2].VertexCount;
  ASSERT_GT(count, 0);
  ASSERT_EQ(count % 2, 0);
  // The mirrored twin comes first, at x = -2; then the post at x = 2.
  std::multiset<std::tuple<int, int, int>> twin, post;
  for (int v = first; v < first + count; ++v) {
    const FixedVec& p = shape.Vertices[v].Position;
    const bool isTwin = v < first + count / 2;
    EXPECT_NEAR(p.x / 65536.0, isTwin ? -2 : 2, 0.2) << v;
    (isTwin ? twin : post).insert({(int)std::lround(-p.x / 16.0 * (isTwin ? -1 : 1)), (int)std::lround(p.y / 16.0), (int)std::lround(p.z / 16.0)});
  }
  EXPECT_EQ(twin, post);
  // The model is left as it was.
  EXPECT_EQ(model.Children[0].Position.x, Fixed(2));
  EXPECT_EQ(model.Children[0].Heading, 3000);
}

TEST_F(StaticModel, RebuildingReplacesTheShapeAndLevelsBeyondTheModelBuildOnlyChildren) {
  const Placed at = Placement(0, FixedVec{0, 0, 0});
  ASSERT_EQ(BuildStaticModel(&model, &shape, at.Transform, at.Rotation, 0, 0), 1);
  const int vertices = shape.VertexCount;
  ASSERT_EQ(BuildStaticModel(&model, &shape, at.Transform, at.Rotation, 0, 5), 1);  // row limited to 0
  EXPECT_EQ(shape.VertexCount, vertices);
  ASSERT_EQ(BuildStaticModel(&model, &shape, at.Transform, at.Rotation, 3, 0), 1);
  // The root has one level; its children take their own last level.
  EXPECT_EQ(shape.PartCount, 2);
  EXPECT_EQ(shape.FirstAlphaPart, 1);
}

TEST_F(StaticModel, BadInputsAreRefusedWithoutACrash) {
  const Placed at = Placement(0, FixedVec{0, 0, 0});
  EXPECT_EQ(BuildStaticModel(nullptr, &shape, at.Transform, at.Rotation, 0, 0), 0);
  EXPECT_EQ(BuildStaticModel(&model, nullptr, at.Transform, at.Rotation, 0, 0), 0);
  EXPECT_EQ(BuildStaticModel(&model, &shape, at.Transform, at.Rotation, -1, 0), 0);
  EXPECT_EQ(BuildStaticChild(nullptr, &shape, at.Transform, at.Rotation, 0, 0), 0);
  // An object without a colour table builds nothing of its own.
  EObject bare{};
  ObjectBuilder("bare", 0, 1).Build(&bare);
  bare.Colours.Rows = 0;
  EXPECT_EQ(BuildStaticModel(&bare, &shape, at.Transform, at.Rotation, 0, 0), 1);
  EXPECT_EQ(shape.PartCount, 0);
  EXPECT_EQ(shape.VertexCount, 0);
  EXPECT_EQ(shape.FirstAlphaPart, 255);
  bare.Colours.Rows = 1;
  EObject::Free(&bare);
  // A damaged file never reaches the builder: every cut of the image is refused.
  const std::vector<unsigned char> image = WrittenImage(&model, ModelFileVersion);
  ASSERT_FALSE(image.empty());
  for (size_t cut = 0; cut < image.size(); cut += 7) {
    EObject part{};
    EObject::Clear(&part);
    EXPECT_EQ(LoadModelImage(&part, image.data(), (int)cut, 1), 0) << cut;
  }
}

TEST(LightVertex, ColoursFromTheCellTheNormalAndTheShift) {
  ColourCell cell{};
  cell.Colour = Colour4{200, 100, 40, 0};
  struct Case {
    int32_t NormalZ;
    int Shift;
    uint32_t Colour0, Colour1;
  } cases[] = {
      {65536, 0, 0xFFC86428, 0xFFC86428},
      {65536, 2, 0xFF32190A, 0xFF32190A},
      {0, 1, 0xFF643214, 0xFF32190A},
      {-65536, 0, 0xFFC86428, 0xFF000000},
      {65536, 7, 0xFF190C05, 0xFF190C05},  // only two bits of shift
  };
  for (const Case& c : cases) {
    PolygonVertex v{};
    LightVertex(&v, &cell, FixedVec{0, 0, c.NormalZ}, c.Shift);
    EXPECT_EQ(v.Colour[0], c.Colour0) << c.NormalZ << " " << c.Shift;
    EXPECT_EQ(v.Colour[1], c.Colour1) << c.NormalZ << " " << c.Shift;
  }
  cell.Colour.Extra = 1;  // unlit: as it is
  PolygonVertex v{};
  LightVertex(&v, &cell, FixedVec{0, 0, -65536}, 3);
  EXPECT_EQ(v.Colour[0], 0xFFC86428u);
  EXPECT_EQ(v.Colour[1], 0xFFC86428u);
}

}  // namespace

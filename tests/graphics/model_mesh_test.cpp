/*
 * Turns small objects into drawable nodes and checks the vertices, normals, texture coordinates,
 * parts and triangle counts that result. Data runs from an ObjectBuilder to an EObject, then
 * through ResolveModelMaterials and BuildModelMesh, which the fixture's Build calls in that order,
 * into a ModelMesh. The source object and the node tree are released separately. Drawing is judged
 * by a running primitive counter on the recording device. The lighting tests use no device and
 * instead fill the global CurrentLights before calling the colour functions. Positions and normals
 * are fixed point, with 65536 standing for 1.
 */
#include <gtest/gtest.h>

#include "graphics/d3d_device.h"

#include <cmath>
#include <cstring>

#include "graphics/model_build.h"
#include "graphics/materials.h"
#include "graphics/shared_textures.h"
#include "graphics/textures.h"
#include "graphics/transforms.h"
#include "test_support/temp_folder.h"
#include "graphics/model_mesh.h"
#include "graphics/object_fixture.h"
#include "graphics/vertex_lighting.h"

namespace {

// Used as a mask with all 32 bits set. As the mark given to Build it makes GetTriangleVertices
// return 1, whereas a mark of 0 makes it return 0.
const uint32_t kAll = 0xffffffffu;

class ModelMeshes : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildTrigTables();
    // The backend choice is a global and has to be set before the device is created.
    GpuBackendChoice = GPU_BACKEND_RECORDING;
    ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
    ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
    SetUpSharedTextures();
  }
  // Some tests release the device themselves, so this call must also work when it is already gone.
  void TearDown() override { ReleaseD3D(); }
  TempProgramFolder folder_;

  // A builder with one plain column and the given triangles.
  static ObjectBuilder Plain(int groups) {
    ObjectBuilder b("plain", 0, 1);
    // Each index feeds the next call: the texture goes into the surface, the surface into both
    // sides of the mapping, and the mapping into the column. The order therefore cannot change.
    const int t = b.AddTexture("", false);
    const int s = b.AddSurface("plain", t, 0, 64, 64, 0, 0);
    b.AddColumn("K_", {Colour4{200, 200, 200, 0}}, b.AddMapping("plain", 0, 0, 0, 0, 0, s, s));
    for (int i = 0; i < groups; ++i) b.AddGroup();
    return b;
  }
  static void Build(EObject* o, ModelMesh* node, int level = 0, uint32_t mark = 0) {
    // Reset lets the same node be built again. A node with children must first go through
    // FreeTree, as the drawing test does before its second build.
    node->Reset();
    ResolveModelMaterials(o, 0, 0, 0, kAll);
    BuildModelMesh(o, node, nullptr, nullptr, level, 1, 0, nullptr, nullptr, 0x10000, 0x10000, kAll, mark);
  }
};

TEST_F(ModelMeshes, MirrorPlanePointsShareOneVertexForBothSides) {
  ObjectBuilder b = Plain(1);
  // The apex has x = 0 and is its own mirror image. The other two points get twins at x = -1 and x
  // = -0.5, which makes 1 + 2 + 2 vertices.
  const PointRef apex = b.Point(0, 0, 1), r = b.Point(1, 0, 0), f = b.Point(0.5, 1, 0);
  b.Triangle(apex, r, f, 0, 0, 0, true, V3{0, 0.3, -1});
  EObject o;
  b.Build(&o);
  ModelMesh node;
  Build(&o, &node);
  EXPECT_EQ(node.TriangleCount, 2);
  EXPECT_EQ(node.VertexCount, 5);  // the apex once, the others twice
  EObject::Free(&o);
}

TEST_F(ModelMeshes, SmoothingGroupsAndWeightedNormals) {
  for (int sameGroup = 0; sameGroup < 2; ++sameGroup) {
    ObjectBuilder b = Plain(2);
    const PointRef top = b.Point(0.5, 0, 1), a = b.Point(0.2, -1, 0), c = b.Point(0.2, 1, 0), d = b.Point(1.5, 0, 0);
    b.Triangle(top, a, c, 0, 0, 0, false, V3{-5, 0, 0});
    b.Triangle(top, c, d, 0, 0, sameGroup ? 0 : 1, false, V3{0.5, 0, -5});
    EObject o;
    b.Build(&o);
    ModelMesh node;
    Build(&o, &node);
    // The triangles share the points top and c. In one group those corners merge, 6 - 2 = 4, while
    // in different groups each triangle keeps its own three so that the edge stays hard.
    EXPECT_EQ(node.VertexCount, sameGroup ? 4 : 6);
    EObject::Free(&o);
  }
  // A weighted triangle alone gives the normal of the vertices it touches.
  ObjectBuilder b = Plain(1);
  const PointRef p0 = b.Point(0.1, 0, 0), p1 = b.Point(1, 0, 0), p2 = b.Point(0.1, 1, 0), p3 = b.Point(0.1, 0, 1);
  // The last argument is a point behind the triangle: this one lies in the plane y = 0 with the
  // point at y = 1, so it faces -y.
  b.Triangle(p0, p1, p3, 0, 0, 0, false, V3{0.3, 1, 0.3});  // faces -y
  b.Triangle(p0, p1, p2, 0, 0, 0, false, V3{0.3, 0.3, 1});  // faces -z
  EObject o;
  b.Build(&o);
  o.Triangles[1].NormalWeight = 3;
  ModelMesh node;
  Build(&o, &node);
  for (int i = 0; i < node.VertexCount; ++i) {
    const ModelVertex& v = node.Vertices[i];
    // Only p1 has x = 1, and both triangles touch it. An even average would tilt its normal
    // between -y and -z, but the weighted triangle decides alone and gives exactly -z.
    if (v.Position.x == Fixed(1)) {
      EXPECT_EQ(v.Normal.z, -65536);
      EXPECT_EQ(v.Normal.y, 0);
    }
  }
  EObject::Free(&o);
}

TEST_F(ModelMeshes, MappingCoordinates) {
  TextureMapping m{};
  ModelSurface s{};
  s.UScale = s.VScale = 64;
  float u, v;
  m.AxisType = 2;
  ComputeMappingUV(&u, &v, FixedVec{Fixed(0.5), 0, Fixed(0.5)}, m, s);
  // With both ends of the range equal there is no width to divide by, so the result must be a
  // plain number.
  EXPECT_EQ(u, 0.0f);  // ua = ub
  EXPECT_EQ(v, 0.0f);  // va = vb gives 0, not 1
  m.UA = Fixed(0.3);
  m.UB = Fixed(0.8);
  m.VB = Fixed(1);
  m.Marker = 1;  // a one-sided u range folds the other side onto it
  float u2, v2;
  // For this axis type u comes from x and v from z: u = (0.5 - 0.3) / (0.8 - 0.3) = 0.4, and v
  // runs downwards, 1 - 0.25 = 0.75.
  ComputeMappingUV(&u, &v, FixedVec{Fixed(0.5), 0, Fixed(0.25)}, m, s);
  ComputeMappingUV(&u2, &v2, FixedVec{Fixed(-0.5), 0, Fixed(0.25)}, m, s);
  EXPECT_NEAR(u, 0.4f, 1e-5);
  EXPECT_EQ(u, u2);
  EXPECT_NEAR(v, 0.75f, 1e-5);
  s.Orientation = 4;  // u mirrored
  ComputeMappingUV(&u2, &v2, FixedVec{Fixed(0.5), 0, Fixed(0.25)}, m, s);
  // Mirroring turns u into 1 - 0.4 = 0.6.
  EXPECT_NEAR(u2, 0.6f, 1e-5);
}

TEST_F(ModelMeshes, AlphaAndAlphaTestParts) {
  // The texture name decides how its part is drawn. The last case shows that the bare word ALPHA,
  // without the underscore in front, does not turn blending on.
  const struct {
    const char* Texture;
    int Alpha, AlphaTest;
  } cases[] = {{"RIM_ALPHA", 1, 0}, {"GLASS_ATEST", 0, 1}, {"ALPHA", 0, 0}};
  for (const auto& c : cases) {
    ObjectBuilder b("t", 0, 1);
    const int t = b.AddTexture(c.Texture, false);
    const int s = b.AddSurface("s", t, 0, 64, 64, 0, 0);
    b.AddColumn("K_", {Colour4{}}, b.AddMapping("m", 0, 0, 0, 0, 0, s, s));
    b.Box(V3{0, 0, 0}, V3{1, 1, 1}, 0, -1, 0, 0, b.AddGroup());
    EObject o;
    b.Build(&o);
    ModelMesh node;
    Build(&o, &node);
    ASSERT_EQ(node.PartCount, 1) << c.Texture;
    EXPECT_EQ((node.Parts[0].Flags & ModelPart::AlphaBlended) != 0, c.Alpha != 0) << c.Texture;
    // 255 means that the node has no blended part, since 0 is a valid part number.
    EXPECT_EQ(node.FirstAlphaPart, c.Alpha ? 0 : 255) << c.Texture;
    EXPECT_EQ(node.AlphaTest, c.AlphaTest) << c.Texture;
    EObject::Free(&o);
  }
}

TEST_F(ModelMeshes, MirroredChildComesFirstAndTreeIsUnchanged) {
  EObject o;
  SmallModel().Build(&o);
  // The written bytes serve as a snapshot of the whole source tree, to be compared after the
  // build.
  const std::vector<unsigned char> before = WrittenImage(&o, ModelFileVersion);
  ModelMesh node;
  Build(&o, &node);
  // The single child of the source becomes two nodes, one at x = -0.7 and one at x = 0.7.
  ASSERT_EQ(node.ChildCount, 2);
  EXPECT_EQ(node.Children[0]->Local.Translation.x, -Fixed(0.7));
  EXPECT_EQ(node.Children[1]->Local.Translation.x, Fixed(0.7));
  EXPECT_EQ(node.Children[0]->Type, 5);
  EXPECT_EQ(node.TriangleCount, 12);
  ObjectNode::FreeTree(&node);
  // Only run-time fields (resolved surface flags) and the span fix of the
  // middle box's mapping change.
  o.Mappings.Items[1].BackSurface = 2;
  // Bit 0 is the only surface flag that counts in the comparison, so the bits resolved during the
  // build are removed first.
  for (int i = 0; i < o.Surfaces.Count; ++i) o.Surfaces.Items[i].Flags &= 1;
  for (int i = 0; i < o.Children[0].Surfaces.Count; ++i) o.Children[0].Surfaces.Items[i].Flags &= 1;
  EXPECT_EQ(WrittenImage(&o, ModelFileVersion), before);
  EObject::Free(&o);
}

TEST_F(ModelMeshes, SameGeometryWithoutADevice) {
  EObject o;
  SmallModel().Build(&o);
  ModelMesh drawn, headless;
  Build(&o, &drawn);
  // The first node is still read after this, so its vertices and triangles must not depend on the
  // device staying alive.
  ReleaseD3D();
  Build(&o, &headless);
  ASSERT_EQ(drawn.VertexCount, headless.VertexCount);
  ASSERT_EQ(drawn.TriangleCount, headless.TriangleCount);
  for (int i = 0; i < drawn.VertexCount; ++i) {
    EXPECT_EQ(drawn.Vertices[i].Position.x, headless.Vertices[i].Position.x);
    EXPECT_EQ(drawn.Vertices[i].Normal.z, headless.Vertices[i].Normal.z);
  }
  EXPECT_EQ(drawn.Radius, headless.Radius);
  float a[2], b[2];
  drawn.Children[1]->GetXRange(a);
  headless.Children[1]->GetXRange(b);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  ObjectNode::FreeTree(&drawn);
  ObjectNode::FreeTree(&headless);
  EObject::Free(&o);
}

// Drawing goes through the real 3D batch of a recording device; the device
// counts the triangles each flush draws.
TEST_F(ModelMeshes, DrawCullsSpheresAndBackFaces) {
  EObject o;
  SmallModel().Build(&o);
  ModelMesh node;
  Build(&o, &node, 0, kAll);
  FixedTransform camera = IdentityFixedTransform;
  SetFixedDiagonal(camera.Matrix, 65536);
  camera.Translation = FixedVec{0, Fixed(10), 0};  // 10 m in front
  BeginFrame();
  Matrix4 view;
  SetIdentityMatrix(&view);
  // An offset of 5 tells a restored view matrix from one that was merely set back to identity.
  view.m[3][0] = 5;
  SetViewMatrix(&view);
  // The counter keeps growing, so each check subtracts the value taken just before its draw.
  auto drawn = [] { return D3DDevice->counts.primitives; };
  int before = drawn();
  node.Draw(0, &camera, nullptr);
  // A box ahead and above shows its -y and bottom faces: 4 triangles.
  EXPECT_EQ(drawn() - before, 4);
  EXPECT_EQ(ViewMatrix.m[3][0], 5.0f) << "the camera's view matrix comes back";
  before = drawn();
  node.DrawWithBones(&camera, nullptr, 0);
  EXPECT_EQ(drawn() - before, 12);  // no back-face test
  before = drawn();
  camera.Translation.z = -Fixed(20);  // behind the camera
  node.Draw(1, &camera, nullptr);
  EXPECT_EQ(drawn() - before, 0);
  const FixedVec *a, *b, *c;
  EXPECT_EQ(node.GetTriangleVertices(0, &a, &b, &c), 1);
  // The children must be freed before Build resets the node and fills it again.
  ObjectNode::FreeTree(&node);
  Build(&o, &node, 0, 0);
  EXPECT_EQ(node.GetTriangleVertices(0, &a, &b, &c), 0);
  node.SetHighlight(1);
  EXPECT_EQ(node.Vertices[0].Colour->Colour.G, TextPalette.Orange.G);
  ObjectNode::FreeTree(&node);
  EObject::Free(&o);
  EndFrame();
  ReleaseD3D();
}

TEST_F(ModelMeshes, RevolveMakesRotatedCopies) {
  ObjectBuilder b = Plain(1);
  // 12 vertices and 20 triangles: a strip of 5 quads plus 10 more triangles.
  std::vector<PointRef> p;
  for (int i = 0; i < 12; ++i) p.push_back(b.Point(0.1 + 0.1 * i, 0, 1 + (i % 2) * 0.2 + i * 0.01));
  for (int i = 0; i + 2 < 12; ++i) b.Triangle(p[i], p[i + 1], p[i + 2], 0, 0, 0, false, V3{0, -1, 0});
  // These triangles reuse the points and group of the first set with the opposite facing, so the
  // vertex count stays at 12.
  for (int i = 0; i < 10; ++i) b.Triangle(p[i], p[i + 2], p[i + 1], 0, 0, 0, false, V3{0, 1, 0});
  EObject o;
  b.Build(&o);
  ModelMesh node;
  Build(&o, &node);
  ASSERT_EQ(node.VertexCount, 12);
  ASSERT_EQ(node.TriangleCount, 20);
  // Holds vertex 0 of the unturned shape. It has to be copied, because Revolve changes the node's
  // vertices.
  const FixedVec last = node.Vertices[0].Position;
  ModelMesh::Revolve(&node, 16);
  // Sixteen copies give 16 x 12 = 192 vertices and 16 x 20 = 320 triangles. Copy k occupies
  // vertices 12k to 12k + 11, so the last copy starts at 180.
  EXPECT_EQ(node.VertexCount, 192);
  EXPECT_EQ(node.TriangleCount, 320);
  EXPECT_EQ(node.Parts[0].VertexCount, 192);
  EXPECT_EQ(node.Parts[0].TriangleCount, 320);
  const FixedVec& turned = node.Vertices[15 * 12].Position;  // 337.5 degrees about x
  // Each step is 360 / 16 = 22.5 degrees. A point with y = 0 turned about x gets y = -z
  // sin(angle), and the sine of 337.5 degrees is negative, so y comes out positive here.
  EXPECT_NEAR(turned.y / 65536.0, -last.z / 65536.0 * std::sin(15 * 22.5 * M_PI / 180), 1e-3);
  // The copied triangles must index their own copy's vertices: those of copy 15 divide by 12 to
  // give 15.
  EXPECT_EQ(node.Triangles[319].V[0] / 12, 15);
  ObjectNode::FreeTree(&node);
  EObject::Free(&o);
}

TEST_F(ModelMeshes, FlatNodesGetASharperTextureBias) {
  ObjectBuilder b = Plain(1);
  b.Triangle(b.Point(0.1, 0, 0), b.Point(1, 0, 0), b.Point(0.1, 1, 0), 0, 0, 0, false, V3{0, 0, -1});
  EObject o;
  b.Build(&o);
  // The name changes after the object is built but before the node is, so material resolution sees
  // the new one. The triangle lies wholly in z = 0, which makes the node flat.
  strcpy(o.Textures.Items[0].Name, "decal");
  ModelMesh node;
  Build(&o, &node);
  EXPECT_EQ(node.Parts[0].Mat->texture->lodBias, -2.0f);
  ObjectNode::FreeTree(&node);
  EObject::Free(&o);
}

class Lighting : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentLights = ViewLightSet{};
    CurrentLights.AmbientDirection = FixedVec{0, 0, 65536};
    CurrentLights.LightDirection = FixedVec{0, 0, 65536};
    CurrentLights.HalfVector = FixedVec{0, 0, 65536};
    for (int i = 0; i < 3; ++i) {
      // The three channels differ by one so that a swapped channel would show in the packed
      // colour.
      CurrentLights.AmbientBase[i] = (uint8_t)(40 + i);
      CurrentLights.AmbientRange[i] = 100;
      CurrentLights.LightColour[i] = 200;
    }
    DoubleColourMode = 0;
  }
  void TearDown() override { DoubleColourMode = 0; }
};

TEST_F(Lighting, HemisphereDiffuseAndUnlitColours) {
  // A last member of 1 marks a colour as unlit: the lighting functions return its channels without
  // shading them.
  const Colour4 white{255, 255, 255, 0}, unlit{10, 20, 30, 1};
  const FixedVec down{0, 0, -65536}, up{0, 0, 65536};
  EXPECT_EQ(LightColour(down, &white), PackArgbColour(39, 40, 41));  // (base x 255) >> 8
  EXPECT_EQ(LightColourBack(up, &white), LightColour(down, &white));
  // A normal facing both lights adds up to 40 + 100 + 200 = 340, which is clamped to 255.
  EXPECT_EQ(LightColour(up, &white), PackArgbColour(255, 255, 255));
  for (uint32_t c : {LightColour(up, &unlit), LightColourSpecular(up, &unlit, 3), LightColourHalf(up, &unlit)})
    EXPECT_EQ(c, PackArgbColour(10, 20, 30));
  DoubleColourMode = 1;
  // Halving comes after the clamp: 255 / 2 gives 127, whereas halving 340 first would give 170.
  // Unlit colours are halved too.
  EXPECT_EQ(LightColour(up, &white), PackArgbColour(127, 127, 127));
  EXPECT_EQ(LightColour(up, &unlit), PackArgbColour(5, 10, 15));
}

TEST_F(Lighting, SpecularHighlightsAboveTheThreshold) {
  // Black removes the diffuse share, so whatever colour remains is the highlight.
  const Colour4 black{0, 0, 0, 0};
  CurrentLights.Specular = 1;
  CurrentLights.HalfVector = FixedVec{0, 0, 0xE000};  // n . h = 0.875 exactly
  // The threshold itself gives no highlight. The power curve would still yield about 2.8 here, so
  // the zero comes from the cut-off.
  EXPECT_EQ(LightColourSpecular(FixedVec{0, 0, 65536}, &black, 0), PackArgbColour(0, 0, 0));
  CurrentLights.HalfVector = FixedVec{0, 0, RoundToInt(0.9 * 65536)};
  const uint32_t lit = LightColourSpecular(FixedVec{0, 0, 65536}, &black, 0);
  // 0.9 to the power 32 is about 0.034, times the light's 200 about 6.9. The tolerance of 1 allows
  // for fixed-point rounding.
  EXPECT_NEAR((double)(lit & 0xff), std::pow(0.9, 32) * 200, 1.0);
  EXPECT_EQ(SpecularColour(FixedVec{0, 0, 65536}) >> 24, 0xFFu);
}

}  // namespace

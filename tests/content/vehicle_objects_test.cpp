// The generated vehicle objects: each loads, makes a hull for the physics,
// has the parts the car code looks for, is sized for its class and mirrors
// back to itself. The generator's sources are compiled into this program.
#include "object_builder.cpp"
#include "object_file_writer.cpp"
#include "vehicle_objects.cpp"

#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "graphics/model_build.h"
#include "graphics/d3d_device.h"
#include "platform/gpu_backend.h"
#include "graphics/shared_textures.h"
#include "graphics/model_mesh.h"
#include "physics/rigid_body.h"
#include "test_support/temp_folder.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ClassSize {
  const char* Family;
  double MinLength, MaxLength, MaxHalfWidth;
  bool Lamps, Mirror, RearWing, FrontWing;
};

const ClassSize kClasses[12] = {
    {"PD", 3.6, 4.2, 0.95, true, true, false, false},  {"VN", 4.3, 4.9, 0.95, true, true, false, false},
    {"KM", 4.2, 4.8, 0.95, true, true, false, false},  {"TQ", 4.2, 4.8, 0.95, true, true, false, false},
    {"JW", 3.5, 4.1, 0.90, true, true, false, false},  {"BY", 3.0, 3.6, 0.80, true, false, false, false},
    {"NE", 3.9, 4.4, 1.00, true, true, true, false},   {"HO", 3.2, 3.8, 0.85, true, true, false, false},
    {"GU", 4.4, 4.9, 1.00, true, true, true, false},   {"CA", 3.0, 3.6, 0.45, false, false, false, false},
    {"F8", 3.3, 3.9, 0.80, false, true, true, true},   {"F1", 3.8, 4.4, 0.90, false, true, true, true},
};

bool HasTexture(const EObject& o, const char* name) {
  for (int i = 0; i < o.Textures.Count; ++i)
    if (!strcasecmp(o.Textures.Items[i].Name, name)) return true;
  return false;
}

bool HasMapping(const EObject& o, const char* name) {
  for (int i = 0; i < o.Mappings.Count; ++i)
    if (!strcasecmp(o.Mappings.Items[i].Name, name)) return true;
  return false;
}

const EObject* ChildOfType(const EObject& o, int type) {
  for (int i = 0; i < o.ChildCount; ++i)
    if (o.Children[i].Type == type) return &o.Children[i];
  return nullptr;
}

// The built "data\veh\<family>.vob" of the program folder.
int LoadVehicle(const char* family, EObject* o) {
  char path[64];
  snprintf(path, sizeof path, "data\\veh\\%s.vob", family);
  EObject::Clear(o);
  return LoadModelFile(o, nullptr, path, 1);
}

std::string Written(const EObject* o) {
  WriteModelFile(o, "check.vob", ModelFileVersion);
  return Slurp(NativePath("check.vob"));
}

TEST(VehicleObjects, SameBytesEveryRun) {
  TempProgramFolder a, b;
  ASSERT_EQ(BuildVehicleObjects(KIVORA_SOURCE_DIR "/content", a.Path().c_str()), 1);
  ASSERT_EQ(BuildVehicleObjects(KIVORA_SOURCE_DIR "/content", b.Path().c_str()), 1);
  for (const char* family : VehicleFamilies) {
    const std::string name = std::string("/data/veh/") + family + ".vob";
    const std::string first = Slurp(a.Path() + name);
    EXPECT_GT(first.size(), 1000u) << family;
    EXPECT_EQ(first, Slurp(b.Path() + name)) << family;
  }
}

TEST(VehicleObjects, EachIsACarOfItsClass) {
  TempProgramFolder folder;
  ASSERT_EQ(BuildVehicleObjects(KIVORA_SOURCE_DIR "/content", folder.Path().c_str()), 1);
  strcpy(CurrentCarCode, "PDA");
  for (const ClassSize& c : kClasses) {
    SCOPED_TRACE(c.Family);
    char path[64];
    snprintf(path, sizeof path, "data\\veh\\%s.vob", c.Family);
    EObject o;
    EObject::Clear(&o);
    ASSERT_EQ(LoadModelFile(&o, nullptr, path, 1), 1);
    EXPECT_GE(o.LevelCount, 1);
    EXPECT_LE(o.LevelCount, 4);
    EXPECT_EQ(o.Colours.Rows, 2);

    // The physics hull from the lowest level.
    RigidBody body;
    ASSERT_STREQ(BuildCollisionShape(&o, &body, 1.0f, 0xffffffffu), ": OK");
    body.ComputeBounds();
    const float length = body.Bounds[0] - body.Bounds[1];
    EXPECT_GE(length, c.MinLength);
    EXPECT_LE(length, c.MaxLength);
    EXPECT_LE(body.Bounds[2], c.MaxHalfWidth);
    EXPECT_FLOAT_EQ(body.Bounds[2], -body.Bounds[3]);
    Vec3 mid{0, 0, 0};
    for (int i = 0; i < body.PointCount; ++i) {
      mid.y += body.Points[i].Local.y / body.PointCount;
      mid.z += body.Points[i].Local.z / body.PointCount;
    }
    for (int f = 0; f < body.FaceCount; ++f) {
      const HullFace& face = body.Faces[f];
      const Vec3& p = face.Corners[0]->Local;
      const float d = face.LocalNormal.x * p.x + face.LocalNormal.y * (p.y - mid.y) + face.LocalNormal.z * (p.z - mid.z);
      EXPECT_GT(d, 0.0f) << "face " << f << " looks inwards";
    }
    FixedVec centre;
    int32_t radius;
    ComputeModelBounds(&o, &centre, &radius);
    EXPECT_GT(radius / 65536.0, c.MinLength / 2);
    EXPECT_LT(radius / 65536.0, c.MaxLength / 2 + 1.0);
    EXPECT_EQ(centre.x, 0);

    // What the car code and the drawing look for.
    EXPECT_STREQ(o.Textures.Items[1].Name, "PDA_SKIN");
    EXPECT_TRUE(o.Textures.Items[1].Flags & ModelTexture::CarCodeBit);
    // The dial face names the dashboard kind the family's cars use.
    const char* face = !strcmp(c.Family, "CA")   ? "s_clock_formula"
                       : !strcmp(c.Family, "F1") ? "s_clock_f1"
                       : !strcmp(c.Family, "F8") ? "s_clock_f3"
                       : !strcmp(c.Family, "HO") ? "s_clock_white"
                                                 : "s_clock";
    EXPECT_TRUE(HasTexture(o, face)) << face;
    EXPECT_TRUE(HasMapping(o, "l_brk"));
    EXPECT_EQ(HasMapping(o, "l_head"), c.Lamps || !strcmp(c.Family, "BY"));
    EXPECT_NE(ChildOfType(o, 2), nullptr);  // steering wheel
    EXPECT_NE(ChildOfType(o, 8), nullptr);  // undertray marker
    EXPECT_NE(ChildOfType(o, 9), nullptr);  // body marker
    EXPECT_EQ(ChildOfType(o, 10) != nullptr, c.Mirror);
    const EObject* rear = ChildOfType(o, 6);
    EXPECT_EQ(rear != nullptr, c.RearWing);
    EXPECT_EQ(ChildOfType(o, 7) != nullptr, c.FrontWing);
    if (rear) {
      EXPECT_EQ(rear->Position.x, 0);
      EXPECT_GT(rear->TriangleCount, 0);
    }

    // Mirroring twice gives the tree back.
    const std::string before = Written(&o);
    EObject::Mirror(&o);
    EXPECT_NE(Written(&o), before);
    EObject::Mirror(&o);
    EObject::ApplyMirrorFlags(&o);
    EObject::ApplyMirrorFlags(&o);
    EXPECT_EQ(Written(&o), before);
    EObject::Free(&o);
  }
}

// What the car physics reads from the first detail level (node kinds and
// places, wing widths) is the same on a host without graphics.
TEST(VehicleObjects, FirstLevelIsTheSameWithAndWithoutADevice) {
  TempProgramFolder folder;
  ASSERT_EQ(BuildVehicleObjects(KIVORA_SOURCE_DIR "/content", folder.Path().c_str()), 1);
  BuildTrigTables();
  for (const char* family : VehicleFamilies) {
    SCOPED_TRACE(family);
    EObject o;
    ASSERT_EQ(LoadVehicle(family, &o), 1);
    ModelMesh trees[2];
    for (int device = 0; device < 2; ++device) {
      if (device) {
        GpuBackendChoice = GPU_BACKEND_RECORDING;
        ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
        ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
        SetUpSharedTextures();
      }
      trees[device].Reset();
      ResolveModelMaterials(&o, 0, 1, 0, 0xffffffffu);
      BuildModelMesh(&o, &trees[device], nullptr, nullptr, 0, 1, 0, nullptr, nullptr, 0x10000, 0x10000,
                     0xffffffffu, 0);
      ObjectNode::PruneEmptyChildren(&trees[device]);
    }
    ReleaseD3D();
    EXPECT_GT(trees[1].TriangleCount, 100);
    EXPECT_EQ(trees[0].VertexCount, trees[1].VertexCount);
    EXPECT_EQ(trees[0].Radius, trees[1].Radius);
    ASSERT_EQ(trees[0].ChildCount, trees[1].ChildCount);
    int markers = 0;
    for (int i = 0; i < trees[0].ChildCount; ++i) {
      ObjectNode* a = trees[0].Children[i];
      ObjectNode* b = trees[1].Children[i];
      EXPECT_EQ(a->Type, b->Type);
      EXPECT_EQ(0, memcmp(&a->Local, &b->Local, sizeof a->Local));
      float ra[2], rb[2];
      a->GetXRange(ra);
      b->GetXRange(rb);
      EXPECT_EQ(ra[1], rb[1]);
      if (a->Type == 6 || a->Type == 7) {
        EXPECT_GT(ra[1], 0.3f);  // the wing's half-width gives its mass
      }
      markers += a->Type == 8 || a->Type == 9;
    }
    EXPECT_EQ(markers, 2);
    ObjectNode::FreeTree(&trees[0]);
    ObjectNode::FreeTree(&trees[1]);
    EObject::Free(&o);
  }
}

// The heights (min, max) a triangle's side view covers within the slab
// y0..y1: the triangle clipped to the slab, metres; false when it misses it.
bool HeightsWithin(const EObject& o, const ModelTriangle& t, double y0, double y1, double* low, double* high) {
  std::vector<std::pair<double, double>> poly;  // (y, z)
  for (uint16_t ref : t.Refs) {
    const FixedVec& p = o.Points[ref & ModelTriangle::PointMask].Position;
    poly.push_back({p.y / 65536.0, p.z / 65536.0});
  }
  for (int side = 0; side < 2; ++side) {
    const double edge = side ? y1 : y0;
    auto inside = [&](const std::pair<double, double>& q) { return side ? q.first <= edge : q.first >= edge; };
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const auto& a = poly[i];
      const auto& b = poly[(i + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) {
        const double f = (edge - a.first) / (b.first - a.first);
        out.push_back({edge, a.second + f * (b.second - a.second)});
      }
    }
    poly = out;
  }
  if (poly.empty()) return false;
  *low = *high = poly[0].second;
  for (const auto& q : poly) {
    *low = std::min(*low, q.second);
    *high = std::max(*high, q.second);
  }
  return true;
}

}  // namespace

// The rear wing of each family whose cars all carry it stands on the body at
// every level of detail but the last, the collision hull that the physics
// takes as it is: seen from the side, the body's parts under the wing's span
// and chord reach without a gap from the wing's underside down to below half
// its height. The carrying parts belong to the body, so the wing keeps its
// mass. (NE's road car has no wing: its body carries no uprights.)
TEST(VehicleObjects, TheRearWingsStandOnTheBody) {
  TempProgramFolder folder;
  ASSERT_EQ(BuildVehicleObjects(KIVORA_SOURCE_DIR "/content", folder.Path().c_str()), 1);
  for (const char* family : {"F8", "F1", "GU"}) {
    SCOPED_TRACE(family);
    EObject o;
    ASSERT_EQ(LoadVehicle(family, &o), 1);
    const EObject* wing = ChildOfType(o, 6);
    ASSERT_NE(wing, nullptr);
    // The wing's extent in the body's frame (its half-span from x = 0).
    double span = 0, y0 = 1e9, y1 = -1e9, under = 1e9;
    for (int i = 0; i < wing->PointCount; ++i) {
      const FixedVec& p = wing->Points[i].Position;
      span = std::max(span, std::abs(p.x / 65536.0));
      y0 = std::min(y0, (p.y + wing->Position.y) / 65536.0);
      y1 = std::max(y1, (p.y + wing->Position.y) / 65536.0);
      under = std::min(under, (p.z + wing->Position.z) / 65536.0);
    }
    ASSERT_GT(under, 0.5);
    for (int level = 0; level < o.LevelCount - 1; ++level) {
      SCOPED_TRACE(level);
      std::vector<std::pair<double, double>> heights;
      for (int i = 0; i < o.TriangleCount; ++i) {
        const ModelTriangle& t = o.Triangles[i];
        double nearX = 1e9, low, high;
        for (uint16_t ref : t.Refs) nearX = std::min(nearX, std::abs(o.Points[ref & ModelTriangle::PointMask].Position.x / 65536.0));
        if (t.Level == level && nearX <= span && HeightsWithin(o, t, y0, y1, &low, &high)) heights.push_back({low, high});
      }
      // Down from the wing's underside through the overlapping heights.
      std::sort(heights.begin(), heights.end(), [](auto& a, auto& b) { return a.second > b.second; });
      double reached = under;
      for (bool grew = true; grew;) {
        grew = false;
        for (const auto& h : heights)
          if (h.second >= reached - 0.005 && h.first < reached) {
            reached = h.first;
            grew = true;
          }
      }
      EXPECT_LE(reached, under / 2) << "the body under the wing reaches up to " << reached << " m of " << under << " m";
    }
    EObject::Free(&o);
  }
}

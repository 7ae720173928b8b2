// The cars' own models built from the generated vehicle objects on the
// recording device: every level, the run-time meshes, the lamp groups, dents
// and repairs.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cars/car_fixture.h"
#include "frame/binary_file.h"
#include "frame/config_keys.h"
#include "frame/fixed_point.h"
#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/meshes.h"
#include "graphics/model_mesh.h"
#include "graphics/model_build.h"
#include "graphics/object_file.h"
#include "graphics/shared_textures.h"
#include "ui/colours.h"
#include "net/skin_downloads.h"
#include "object_builder.h"
#include "physics/car_definition_source.h"
#include "physics/vec3_ops.h"
#include "platform/gpu_backend.h"
#include "platform/paths.h"
#include "test_support/temp_folder.h"
#include "test_support/vehicle_objects.h"

namespace {

// Tests the model a car builds for itself from the shared vehicle objects, using a recording
// device instead of a real one. Most tests load a car through LoadCar, change one thing (an
// impact, a lamp, a skin, a wheel object) and then compare the car's level meshes, named run-time
// meshes or lamp groups with a snapshot or a value worked out by hand. The dent tests share a raw
// byte image of the geometry, so even a one-bit change shows. The vehicle objects and the device
// have to exist before a car is loaded, and a car must be gone before the fixture tears them down.
// The skin check at the end runs without that fixture and therefore restores the globals itself.
const char* const kLampNames[] = {"l_brk", "l_sbrk", "l_cbrk", "l_head", "l_tail", "l_rind", "l_find",
                                  "l_rsind", "l_fsind", "l_rfog", "l_ffog", "l_rev"};

// The names each lamp group searches, as the drawing relies on them.
const std::vector<std::vector<std::string>> kGroupNames = {
    {"l_brk", "l_sbrk", "l_cbrk"}, {"l_head"}, {"l_tail"},
    {"l_rind", "l_find", "l_rsind", "l_fsind"}, {"l_rind", "l_find", "l_rsind", "l_fsind"},
    {"l_rfog"}, {"l_ffog"}, {"l_rev"}, {"l_brk"},
    {"l_rind", "l_find", "l_rsind", "l_fsind"}, {"l_rind", "l_find", "l_rsind", "l_fsind"}, {"l_rev"}};

// The vehicle objects loaded from the generated data, a recording device with
// the shared textures, and the program folder on the game folder.
class CarModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to be set before LoadVehicleObjects, which reads the objects from it.
    SetProgramFolder(KIVORA_GAME_DIR);
    BuildTrigTables();
    // The backend is chosen before the device is initialised and created. The two device calls
    // report success as 0, while LoadVehicleObjects reports it as 1.
    GpuBackendChoice = GPU_BACKEND_RECORDING;
    ASSERT_EQ(PreInitialiseD3D(0, -1, 0, 0, 0), 0);
    ASSERT_EQ(CreateD3DDevice(nullptr, 0, -1), 0);
    SetUpSharedTextures();
    char failed[64] = {};
    ASSERT_EQ(LoadVehicleObjects(failed), 1) << failed;
  }
  void TearDown() override {
    FreeVehicleObjects();
    // DedicatedMode is a global, so a test that sets it would otherwise change how the next test's
    // cars are built.
    DedicatedMode = 0;
    ReleaseD3D();
  }
  TempProgramFolder folder_;  // brings the old folder back afterwards
};

// Everything a dent may move: vertices and triangle normals of every level
// and the children's places, as raw bytes.
std::string ModelBytes(const Car& car) {
  // Level 0 goes in first, so its vertices start at byte 0. MovedVertices and the repair test
  // index the snapshot on that assumption; anything put in front of them would break both.
  std::string bytes;
  for (const ModelMesh* node : car.LodMesh) {
    bytes.append((const char*)node->Vertices, sizeof(ModelVertex) * (size_t)node->VertexCount);
    bytes.append((const char*)node->Triangles, sizeof(ModelMeshTriangle) * (size_t)node->TriangleCount);
    for (int i = 0; i < node->ChildCount; ++i)
      bytes.append((const char*)&node->Children[i]->Local, sizeof(FixedTransform));
  }
  // The contact points and wheel positions are included as well, so a repair that restored only
  // the meshes would still be noticed.
  for (int i = 0; i < car.PointCount; ++i) bytes.append((const char*)&car.Points[i].Local, sizeof(Vec3));
  for (int i = 0; i < car.WheelCount; ++i) bytes.append((const char*)&car.Wheels[i].Position, sizeof(Vec3));
  return bytes;
}

// The names the model's colour cells go by (their mapping's name).
std::set<std::string> CellNames(const EObject* model) {
  // Only row 0 of the colour table is read. A cell whose mapping index lies past the mapping list
  // has no name and is skipped, and cells sharing a name count once.
  std::set<std::string> names;
  for (int c = 0; c < model->Colours.Columns; ++c) {
    const ColourCell* cell = model->Colours.Cell(0, c);
    if (cell->Mapping < model->Mappings.Count) names.insert(model->Mappings.Items[cell->Mapping].Name);
  }
  return names;
}

// The contact point nearest the front right of the car at bumper height.
int FrontRightPoint(const Car& car) {
  // The score rewards +x (right) and +y (front) and takes off the height difference from 0.5 m. A
  // point at (0.8, 2.0, 0.5) scores 2.8, one at (0.8, 2.0, 1.1) only 2.2. On a tie the earlier
  // point stays.
  int best = 0;
  float score = -1e9f;
  for (int i = 0; i < car.PointCount; ++i) {
    const Vec3& p = car.Points[i].Local;
    if (p.x + p.y - std::fabs(p.z - 0.5f) > score) score = p.x + p.y - std::fabs(p.z - 0.5f), best = i;
  }
  return best;
}

// Counts level-0 vertices whose position differs from a ModelBytes snapshot. The snapshot must
// come from the same car with the same vertex count. The 12 bytes compared are the three 32-bit
// coordinates, so a vertex with only a new normal is not counted.
int MovedVertices(const Car& car, const std::string& before) {
  const ModelMesh* node = car.LodMesh[0];
  int moved = 0;
  for (int i = 0; i < node->VertexCount; ++i)
    moved += memcmp(&node->Vertices[i].Position,
                    before.data() + sizeof(ModelVertex) * i + offsetof(ModelVertex, Position), 12) != 0;
  return moved;
}

}  // namespace

TEST_F(CarModel, EveryCarBuildsEveryLevelWithItsMeshesAndLampGroups) {
  for (int index = 0; index < CAR_COUNT; ++index) {
    SCOPED_TRACE(CarTable[index].Code);
    // Taken before the inner block, whose end destroys the car. The equal count afterwards shows
    // that the car took all its run-time meshes with it, for each car of the table.
    const int meshesBefore = MeshCount();
    {
      auto car = LoadCar(index);
      ASSERT_TRUE(car);
      ASSERT_TRUE(car->Model);
      const int levels = car->Model->LevelCount;
      ASSERT_GE(levels, 2);
      for (int l = 0; l < levels; ++l) {
        // Each side of a symmetric triangle is built; a level without
        // triangles of its own in the object builds none.
        int expected = 0;
        // A level with 100 triangles of which 40 are symmetric must come out as 60 + 2 x 40 = 140.
        for (int t = 0; t < car->Model->TriangleCount; ++t)
          if (car->Model->Triangles[t].Level == l)
            expected += car->Model->Triangles[t].Flags & ModelTriangle::SymmetricBit ? 2 : 1;
        EXPECT_EQ(car->LodMesh[l]->TriangleCount, expected) << "level " << l;
        EXPECT_EQ(car->LevelCopies[l].VertexCount, car->LodMesh[l]->VertexCount);
        EXPECT_EQ(car->LevelCopies[l].TriangleCount, car->LodMesh[l]->TriangleCount);
      }
      // Opaque parts only: one solid mesh with an element per level, no
      // transparent one.
      ASSERT_TRUE(car->SolidMesh);
      EXPECT_TRUE(car->SolidMesh->built);
      EXPECT_EQ(car->SolidMesh->elementCount, levels);
      char name[24];
      // Run-time meshes are found by name, and the number in the name keeps those of different
      // cars apart. A transparent mesh would carry the same number, which is why the Alpha name
      // below is also made from SolidNumber.
      snprintf(name, sizeof name, "Solid%d", car->SolidNumber);
      EXPECT_EQ(FindMesh(name), car->SolidMesh);
      EXPECT_FALSE(car->AlphaMesh);
      snprintf(name, sizeof name, "Alpha%d", car->SolidNumber);
      EXPECT_FALSE(FindMesh(name));
      // A group is built exactly when the model has one of its names, and then
      // holds that lamp's cell; the others stay empty.
      const std::set<std::string> names = CellNames(car->Model);
      for (int g = 0; g < Car::LampGroupCount; ++g) {
        SCOPED_TRACE(g);
        const LampGroup& group = car->LampGroups[g];
        int present = 0;
        // Materials[k] belongs to the k-th name of the group, so the order within kGroupNames
        // matters as much as its contents. One name found is enough for the group to need a mesh.
        for (size_t k = 0; k < kGroupNames[g].size(); ++k) {
          const int has = (int)names.count(kGroupNames[g][k]);
          present |= has;
          EXPECT_EQ(group.Materials[k] != nullptr, has == 1) << kGroupNames[g][k];
        }
        EXPECT_EQ(group.PartMesh != nullptr, present == 1);
        // An empty group must have no look either, and the checks below would dereference its
        // missing mesh.
        if (!group.PartMesh) {
          EXPECT_FALSE(group.Look);
          continue;
        }
        EXPECT_TRUE(group.Look);
        EXPECT_EQ(group.PartMesh->elementCount, levels);
        // The lamps sit on the first level only.
        ASSERT_EQ(group.PartMesh->partCount, 1);
        const std::vector<int32_t>& r = group.PartMesh->parts[0].ranges;
        ASSERT_GE(r.size(), 4u);
        EXPECT_LT(r[0], r[2]);
      }
    }
    EXPECT_EQ(MeshCount(), meshesBefore);
  }
}

TEST_F(CarModel, TransparentPartsGetTheirOwnMeshWithTheSameNumber) {
  // The head lamps' texture made a blended one for this test.
  EObject* model = FindVehicleObject("PD");
  ASSERT_TRUE(model);
  // The rename has to come before LoadCar, because the car decides between solid and transparent
  // parts while it is built. It alters the shared object, which TearDown frees, so the next test
  // loads the original name again.
  ModelTexture* lamp = LampTexture(model, "l_head");
  ASSERT_TRUE(lamp);
  strcpy(lamp->Name, "l_headALPHA");
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  ASSERT_TRUE(car->AlphaMesh);
  EXPECT_EQ(car->AlphaNumber, car->SolidNumber);
  char name[24];
  snprintf(name, sizeof name, "Alpha%d", car->AlphaNumber);
  EXPECT_EQ(FindMesh(name), car->AlphaMesh);
  EXPECT_EQ(car->AlphaMesh->elementCount, car->Model->LevelCount);
  ASSERT_EQ(car->AlphaMesh->partCount, 1);
  EXPECT_GT(car->AlphaMesh->parts[0].indexCount, 0);
  // The name buffer still holds the number of the destroyed car, so the lookup shows that the
  // transparent mesh went with it.
  car.reset();
  EXPECT_FALSE(FindMesh(name));
}

TEST_F(CarModel, LampPartsKeepToTheirSideAndTakeTheGroupColour) {
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  const LampGroup& left = car->LampGroups[3];
  // Group 3 searches the indicator names, rear first and front second. Without at least one of
  // those cells the coloured part would be empty and the side checks would have nothing to look
  // at.
  ASSERT_TRUE(left.Materials[0] || left.Materials[1]);
  // Side 0 takes the lamps of both sides, 1 only those at negative x, 2 only those at positive x.
  for (int side = 0; side < 3; ++side) {
    SCOPED_TRACE(side);
    // The probe mesh is fetched by name and deleted at the end of each pass, so every side starts
    // with an empty one. Its part must exist before a material can be set on it.
    Mesh* mesh = GetMesh("LampSideProbe");
    mesh->SetPartCount(1);
    mesh->SetPartMaterial(0, left.Look, 14);
    const Colour4 colour{12, 34, 56, 0};
    car->ColourLampPart(0, mesh, colour, left.Materials[0], left.Materials[1], left.Materials[2],
                        left.Materials[3], side);
    const MeshPart& part = mesh->parts[0];
    ASSERT_FALSE(part.committedVertices.empty());
    int negative = 0, positive = 0;
    // A vertex exactly on the centre line counts for neither side.
    for (const MeshVertex& v : part.committedVertices) {
      negative += v.x < 0, positive += v.x > 0;
      EXPECT_EQ(v.colour, PackArgb(12, 34, 56));
    }
    EXPECT_EQ(negative > 0, side != 2);
    EXPECT_EQ(positive > 0, side != 1);
    EXPECT_FALSE(part.committedIndices.empty());
    delete mesh;
  }
}

TEST_F(CarModel, LampStateSwitchesTheCellsBetweenLitAndUnlit) {
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  LampGroup& head = car->LampGroups[1];
  ASSERT_TRUE(head.Materials[0]);
  EXPECT_EQ(head.Unlit.Extra & 1, 0);
  // The group's materials point at the colour cells, so switching a lamp rewrites the cell's
  // colour itself. Comparing 4 bytes covers the fourth component along with red, green and blue.
  car->SetLampState(1, 1);
  EXPECT_EQ(0, memcmp(&head.Materials[0]->Colour, &head.LitColour, 4));
  car->AllLampsOff();
  EXPECT_EQ(0, memcmp(&head.Materials[0]->Colour, &head.Unlit, 4));
}

TEST_F(CarModel, NoImpactsAndZeroStrengthLeaveTheModelBitIdentical) {
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  const std::string before = ModelBytes(*car);
  car->ApplyDents();
  EXPECT_EQ(ModelBytes(*car), before);
  // Strength runs up to 255 and scales the depth, so strength 0 gives a depth of 0. Recalculating
  // normals for such an impact could still change their last bits, which the byte comparison would
  // catch.
  car->AddImpact(FrontRightPoint(*car), 0, Vec3{-1.0f, 0.0f, 0.0f});
  car->ApplyDents();
  EXPECT_EQ(ModelBytes(*car), before);
}

TEST_F(CarModel, AnImpactDentsTheNearBodyAndARepairRestoresIt) {
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  const std::string before = ModelBytes(*car);
  const int hit = FrontRightPoint(*car);
  const Vec3 p = car->Points[hit].Local;
  // Strength 255 is the full depth, which equals the dent's radius of half the wheelbase. With a
  // 2.5 m wheelbase both are 1.25 m.
  car->AddImpact(hit, 255, Vec3{-1.0f, 0.0f, 0.0f});
  car->ApplyDents();
  const float r = car->Wheelbase / 2.0f;
  const ModelMesh* node = car->LodMesh[0];
  int moved = 0;
  for (int i = 0; i < node->VertexCount; ++i) {
    const ModelVertex& now = node->Vertices[i];
    // The cast works because the snapshot begins with the level-0 vertices.
    const ModelVertex* old = (const ModelVertex*)(before.data()) + i;
    if (!memcmp(&now.Position, &old->Position, 12)) continue;
    ++moved;
    // Only inwards along -x, by at most the full depth, and only near the hit.
    const Vec3 v{old->Position.x * FixedToFloat, old->Position.y * FixedToFloat, old->Position.z * FixedToFloat};
    const float dx = v.x - p.x, dy = v.y - p.y, dz = v.z - p.z;
    EXPECT_LT(dx * dx + dy * dy + dz * dz, r * r);
    EXPECT_LE(now.Position.x, old->Position.x);
    // The limit is in 16.16 units: a radius of 1.25 m allows 81920, and one unit more covers
    // rounding.
    EXPECT_GE(now.Position.x, old->Position.x - (int32_t)(r * 65536.0f) - 1);
    EXPECT_EQ(now.Position.y, old->Position.y);
    // A moved vertex gets a rebuilt unit normal.
    const double n = std::sqrt((double)now.Normal.x * now.Normal.x + (double)now.Normal.y * now.Normal.y +
                               (double)now.Normal.z * now.Normal.z);
    // 65536 is length 1 in 16.16; the tolerance of 64 is about a thousandth.
    EXPECT_NEAR(n, 65536.0, 64.0);
  }
  EXPECT_GT(moved, 10);
  // A dent that moved the whole level would mean the radius was ignored.
  EXPECT_LT(moved, node->VertexCount);
  // A full repair must bring back the exact bytes, normals and child places included, not merely
  // positions close to the old ones.
  car->Repair(100);
  EXPECT_EQ(ModelBytes(*car), before);
}

TEST_F(CarModel, ALightDentKeepsTheNormalsFacingOutwards) {
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  const ModelMesh* node = car->LodMesh[0];
  // Both arrays are copied by value, since ApplyDents rewrites the node's own vertices and
  // triangles.
  const std::vector<ModelVertex> before(node->Vertices, node->Vertices + node->VertexCount);
  const std::vector<ModelMeshTriangle> faces(node->Triangles, node->Triangles + node->TriangleCount);
  // Strength 20 presses in by 20/255 of the radius, about 0.1 m for a radius of 1.25 m. So shallow
  // a dent should tilt the faces without turning them over, which makes a positive dot product
  // with the old normal a fair test.
  car->AddImpact(FrontRightPoint(*car), 20, Vec3{-1.0f, 0.0f, 0.0f});
  car->ApplyDents();
  auto dot = [](const FixedVec& a, const FixedVec& b) {
    return (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z;
  };
  int moved = 0;
  for (int i = 0; i < node->VertexCount; ++i) {
    // Vertices that stayed put are left out, and so are those whose old normal was zero, as they
    // have no direction to compare with.
    if (!memcmp(&node->Vertices[i].Position, &before[i].Position, 12) || !dot(before[i].Normal, before[i].Normal))
      continue;
    ++moved;
    EXPECT_GT(dot(node->Vertices[i].Normal, before[i].Normal), 0.0) << i;
  }
  EXPECT_GT(moved, 0);
  // Only triangles with a changed normal are checked, and only if the old one was not zero.
  for (int t = 0; t < node->TriangleCount; ++t)
    if (dot(faces[t].Normal, faces[t].Normal) > 0 && memcmp(&faces[t].Normal, &node->Triangles[t].Normal, 12)) {
      EXPECT_GT(dot(node->Triangles[t].Normal, faces[t].Normal), 0.0) << t;
    }
}

TEST_F(CarModel, ObjectsInTheDentMoveByTheFalloffAlone) {
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  ModelMesh* root = car->LodMesh[0];
  ObjectNode* mirror = nullptr;
  for (int i = 0; i < root->ChildCount; ++i)
    if (root->Children[i]->Type == 10) mirror = root->Children[i];
  ASSERT_TRUE(mirror);
  const FixedVec at = mirror->Local.Translation;
  const Vec3 m{at.x * FixedToFloat, at.y * FixedToFloat, at.z * FixedToFloat};
  // The body point nearest the mirror, pressed straight down.
  int hit = 0;
  // Squared distances are enough to find the nearest point. The search starts at 1 because point 0
  // is already the first candidate.
  for (int i = 1; i < car->PointCount; ++i) {
    const Vec3 a = car->Points[i].Local - m, b = car->Points[hit].Local - m;
    if (Dot(a, a) < Dot(b, b)) hit = i;
  }
  const Vec3 p = car->Points[hit].Local;
  // Strength 200 gives 200/255 of the radius, so about 0.98 m for a radius of 1.25 m.
  const float r = car->Wheelbase / 2.0f, depth = 200 * r / 255.0f;
  const Vec3 u = m - p;
  // The push points along -z, so -u.z is how far the mirror lies beyond the hit point in the
  // direction of the push; it is negative when the mirror is above the point.
  const float a = -u.z, u2 = Dot(u, u);
  // Outside the radius, or further than a third of it along the push, the formula below would give
  // zero or less and the test would prove nothing.
  ASSERT_LT(u2, r * r);
  ASSERT_LT(a, r * 0.333f);
  // Beyond the hit point the effect fades to nothing over a third of the radius; on the near side
  // it stays whole. With r = 1.25 and a = 0.1 the factor is 1 - 0.1 / 0.416 = 0.76.
  const float f = a >= 0.0f ? 1.0f - a / (r * 0.333f) : 1.0f;
  car->AddImpact(hit, 200, Vec3{0.0f, 0.0f, -1.0f});
  car->ApplyDents();
  EXPECT_EQ(mirror->Local.Translation.x, at.x);
  // The shift is the distance falloff times the factor f times the depth. With r = 1.25, u2 = 0.25
  // and a = 0.1 that is 0.84 x 0.76 x 0.98, about 0.63 m downwards. The tolerance is two 16.16
  // units.
  EXPECT_NEAR(mirror->Local.Translation.z, at.z - (1.0f - u2 / (r * r)) * f * depth * 65536.0f, 2.0);
  car->Repair(100);
  EXPECT_EQ(0, memcmp(&mirror->Local.Translation, &at, sizeof at));
}

TEST_F(CarModel, OverlappingImpactsDependOnTheirOrder) {
  std::string results[2];
  for (int order = 0; order < 2; ++order) {
    auto car = LoadCar(0);
    ASSERT_TRUE(car);
    const int hit = FrontRightPoint(*car);
    const Vec3 a{-1.0f, 0.0f, 0.0f}, b{0.0f, -1.0f, 0.0f};
    // Pass 0 adds strength 200 along -x and then 90 along -y; pass 1 adds the same two the other
    // way round. Each pass loads a fresh car, so no dent carries over.
    car->AddImpact(hit, order ? 90 : 200, order ? b : a);
    car->AddImpact(hit, order ? 200 : 90, order ? a : b);
    const std::string undented = ModelBytes(*car);
    car->ApplyDents();
    EXPECT_GT(MovedVertices(*car, undented), 0);
    results[order] = ModelBytes(*car);
  }
  // The stored impacts therefore may not be sorted or merged: replaying them in another order
  // gives another shape.
  EXPECT_NE(results[0], results[1]);
}

TEST_F(CarModel, ChangingTheSkinRebuildsTheMeshesInPlaceOfTheOldOnes) {
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  ASSERT_GE(car->ColourCount, 2);
  const int meshes = MeshCount();
  const int oldNumber = car->SolidNumber;
  // The index and the scheme pointer are set together, before ChangeSkin rebuilds the model from
  // the chosen scheme.
  car->ColourIndex = 1;
  car->Colours = &car->ColourSchemes[1];
  car->ChangeSkin(0);
  // A new number with an unchanged mesh count means the new meshes were made and the old ones
  // released.
  EXPECT_NE(car->SolidNumber, oldNumber);
  EXPECT_EQ(MeshCount(), meshes);
  char expected[32];
  snprintf(expected, sizeof expected, "%s_%s", car->CarCode, car->ColourSchemes[1].Name);
  int renamed = 0;
  // Only textures flagged with the car code take the name of code and scheme. The comparison
  // ignores case.
  for (int i = 0; i < car->Model->Textures.Count; ++i)
    if (car->Model->Textures.Items[i].Flags & ModelTexture::CarCodeBit)
      renamed += !strcasecmp(car->Model->Textures.Items[i].Name, expected);
  EXPECT_GT(renamed, 0);
  EXPECT_GT(car->LodMesh[0]->TriangleCount, 0);
}

TEST_F(CarModel, PartSlotsSortTheWheelObjectsByPlace) {
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  ModelMesh* root = car->LodMesh[0];
  // The slot is the column (0 left, 1 middle, 2 right), plus 3 at the front, plus 6 for type 5. So
  // type 5 at x = 0.7 gives 6 + 3 + 2 = 11 with y = 1.0, but 6 + 2 = 8 with y = 0.99: front begins
  // at exactly 1.0 m.
  struct Case {
    int type;
    float x, y;
    int slot, sx, sy;
  } cases[] = {
      {1, -0.7f, -1.2f, 0, -1, -1}, {1, 0.0f, -1.2f, 1, 0, -1}, {1, 0.7f, -1.2f, 2, 1, -1},
      {1, -0.7f, 1.2f, 3, -1, 1},   {5, 0.7f, 1.0f, 11, 1, 1},  {5, 0.7f, 0.99f, 8, 1, -1},
  };
  const int n = sizeof cases / sizeof cases[0];
  ModelMesh nodes[n];
  ObjectNode* children[n];
  for (int i = 0; i < n; ++i) {
    nodes[i].Reset();
    nodes[i].Type = (int16_t)cases[i].type;
    nodes[i].Local.Translation = FixedVec{FloatToFixed(cases[i].x), FloatToFixed(cases[i].y), 0x8000};
    // A stray matrix entry, so that the check for 0 below shows the matrix was really reset to
    // identity.
    nodes[i].Local.Matrix.m[1] = 123;
    children[i] = &nodes[i];
  }
  // The test nodes live on the stack, so the root gets its own child list back right after the
  // call and never keeps pointers to them.
  ObjectNode** own = root->Children;
  const int ownCount = root->ChildCount;
  root->Children = children;
  root->ChildCount = n;
  car->FindPartSlots();
  root->Children = own;
  root->ChildCount = ownCount;
  int filled = 0;
  for (ObjectNode* slot : car->PartSlots) filled += slot != nullptr;
  // An exact count also means that no slot still holds one of the car's own wheel objects from
  // loading.
  EXPECT_EQ(filled, n);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(car->PartSlots[cases[i].slot], &nodes[i]);
    // The place is replaced by its bare sign, a raw -1, 0 or 1 and not a 16.16 number.
    EXPECT_EQ(nodes[i].Local.Translation.x, cases[i].sx);
    EXPECT_EQ(nodes[i].Local.Translation.y, cases[i].sy);
    EXPECT_EQ(nodes[i].Local.Matrix.m[1], 0);
    EXPECT_EQ(nodes[i].Local.Matrix.m[0], 0x10000);
  }
  // The nodes go out of scope before the car, which was declared earlier, so the slots must stop
  // pointing at them here.
  car->ClearPartSlots();
}

TEST_F(CarModel, ThePlateShowsItsQuarterOfThePlateTexture) {
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  const int own = car->PlateHandle;
  // These handles leave the remainders 0, 1, 2 and 3 when divided by 4, so the vertical offset
  // runs through 48, 32, 16 and 0: each quarter of the texture once.
  for (int handle : {0, 5, 10, 15}) {
    SCOPED_TRACE(handle);
    car->PlateHandle = handle;
    car->SetPlateTexture();
    int plates = 0;
    for (int i = 0; i < car->Model->Surfaces.Count; ++i) {
      const ModelSurface& s = car->Model->Surfaces.Items[i];
      if (strcmp(car->Model->Textures.Items[s.TextureIndex].Name, "s_plate")) continue;
      ++plates;
      EXPECT_EQ(s.UScale, 64);
      EXPECT_EQ(s.VScale, 16);
      EXPECT_EQ(s.UOffset, 0);
      EXPECT_EQ(s.VOffset, 48 - 16 * (handle % 4));
    }
    // Without this count the test would pass on a model with no plate surface at all, since the
    // checks in the loop would not run.
    EXPECT_EQ(plates, 1);
  }
  car->PlateHandle = own;
}

TEST_F(CarModel, AnOldDefinitionWithoutDialsTakesThemFromTheModel) {
  std::ifstream in(KIVORA_SOURCE_DIR "/content/cars/PDA.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  // The leading newline makes the search match only at the start of a line, and counts as one of
  // the 8 characters replaced.
  const size_t at = source.find("\nclock 1");
  ASSERT_NE(at, std::string::npos);
  source.replace(at, 8, "\nclock 0");
  CarSource compiled;
  std::string error;
  ASSERT_EQ(CompileCarSource(source, &compiled, &error), 1) << error;
  Car car;
  BinaryFile f;
  int reserved = 0, version = 0;
  f.OpenMemory(compiled.Block.data(), (int)compiled.Block.size(), &reserved, &version);
  // The dials come from the model only for old definitions. If the compiler began writing a newer
  // version, the test would stop here instead of failing on the clock type.
  ASSERT_LT(version, 251);
  ASSERT_EQ(car.ReadDefinition(f, version, CarTable[0].Name, 0, 0, 0, nullptr, 0, nullptr, 0, "KIVORA", 0), 1);
  EXPECT_EQ(car.ClockType, 1);  // the family's dials are "s_clock"
}

// A wheel object: one ring segment of the rim (one part), revolved into
// eight, and a child so that it counts as a wheel model.
void BuildWheelObject(EObject* out) {
  ObjectBuilder b("wheel", 8, 1);
  const int t = b.AddTexture("", false);
  const int sf = b.AddSurface("plain", t, 0, 64, 64, 0, 0);
  const int m = b.AddMapping("plain", 0, 0, 0, 0, 0, sf, sf);
  const int rim = b.AddColumn("M2", {Colour4{10, 10, 10, 0}}, m);
  b.Box(V3{0.1, 0, 0.25}, V3{0.05, 0.08, 0.02}, rim, -1, 0, 0, b.AddGroup());
  ObjectBuilder hub("hub", 0, 1);
  hub.Box(V3{0.05, 0, 0}, V3{0.02, 0.02, 0.02}, hub.AddColumn("K_", {Colour4{}}, hub.AddMapping("plain", 0, 0, 0, 0, 0,
      hub.AddSurface("plain", hub.AddTexture("", false), 0, 64, 64, 0, 0), 0)), -1, 0, 0, hub.AddGroup());
  b.Children.push_back(hub);
  EObject::Clear(out);
  b.Build(out);
}

TEST_F(CarModel, WheelModelsAreRevolvedAndTheRearOneScaledToItsTyres) {
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  EObject::Free(&car->ObjectRecord);
  BuildWheelObject(&car->ObjectRecord);
  // The car part names the spoke colour (the last "M2spoke" cell counts).
  ColourTable& part = car->Part.Colours;
  // The old cells are freed before the table is given new ones, which then belong to the car.
  ColourTable::Free(&part);
  part.Rows = 1;
  part.Columns = 3;
  part.Cells = new ColourCell[3]();
  // The cells become spoke, spare, spoke with red values 50, 51 and 52. The expected 52 shows that
  // the last spoke cell wins and that the spare one does not count.
  for (int i = 0; i < 3; ++i) {
    memcpy(part.Cells[i].Code, i == 1 ? "M2spare" : "M2spoke", 7);
    part.Cells[i].Colour = Colour4{(uint8_t)(50 + i), 60, 70, 0};
  }
  // Axle 1 is the front and axle 0 the rear. The rear wheel should be 0.3 / 0.2 = 1.5 times as
  // wide and 0.25 / 0.2 = 1.25 times as large in radius.
  car->Axles[1].TyreWidth = 0.2f, car->Axles[0].TyreWidth = 0.3f;
  car->Axles[1].RimRadius = 0.2f, car->Axles[0].RimRadius = 0.25f;
  // The first pass has different tyres and the second the same ones, where the rear wheel must
  // match the front whatever the axle sizes say.
  for (uint32_t same : {0u, (uint32_t)DefSameTyres}) {
    SCOPED_TRACE(same);
    car->DefFlags = (car->DefFlags & ~DefSameTyres) | same;
    car->BuildWheelModels();
    EXPECT_EQ(car->ObjectRecord.Colours.Cells[0].Colour.R, 52);
    ModelMesh* rear = car->Axles[0].ProfileMesh;
    ModelMesh* front = car->Axles[1].ProfileMesh;
    ASSERT_TRUE(rear && front);
    // The same object built once at scale 1.0 without revolving, as the measure for one segment;
    // each of its vertices and triangles should appear eight times in the wheel.
    ModelMesh single;
    single.Reset();
    BuildModelMesh(&car->ObjectRecord, &single, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0x10000, 0x10000,
                   0xffffffffu, 0);
    EXPECT_EQ(front->VertexCount, 8 * single.VertexCount);
    EXPECT_EQ(front->TriangleCount, 8 * single.TriangleCount);
    ASSERT_EQ(front->PartCount, 1);
    EXPECT_EQ(front->Parts[0].VertexCount, front->VertexCount);
    float r[2], f[2];
    rear->GetXRange(r);
    front->GetXRange(f);
    const float sideways = same ? 1.0f : 1.5f, radial = same ? 1.0f : 1.25f;
    EXPECT_NEAR(r[1], f[1] * sideways, 1e-4f);
    int32_t rz = 0, fz = 0;
    for (int i = 0; i < rear->VertexCount; ++i) rz = std::max(rz, rear->Vertices[i].Position.z);
    for (int i = 0; i < front->VertexCount; ++i) fz = std::max(fz, front->Vertices[i].Position.z);
    // Positions are rounded to 16.16 units, so the scaled radius may be a few units off.
    EXPECT_NEAR(rz, fz * radial, 4.0);
    ObjectNode::FreeTree(&single);
  }
}

TEST_F(CarModel, ADedicatedHostBuildsTheHullAndLevelsButNoMeshes) {
  // Set before the car is loaded, because the choice to skip the run-time meshes is made while
  // loading. The contact points and the level geometry must still be there.
  DedicatedMode = 3;
  auto car = LoadCar(3);
  ASSERT_TRUE(car);
  EXPECT_FALSE(car->SolidMesh);
  for (const LampGroup& g : car->LampGroups) EXPECT_FALSE(g.PartMesh);
  EXPECT_GT(car->PointCount, 4);
  EXPECT_GT(car->LodMesh[0]->TriangleCount, 0);
}

TEST_F(CarModel, LeftHandDriveLeavesTheSharedObjectAsItWas) {
  EObject* model = FindVehicleObject("PD");
  ASSERT_TRUE(model);
  // Snapshots the triangles of the object and the places and points of its children. Other cars
  // load from the same object, so mirroring it in place would change them too.
  auto shape = [model] {
    std::string bytes((const char*)model->Triangles, sizeof(ModelTriangle) * model->TriangleCount);
    for (int i = 0; i < model->ChildCount; ++i) {
      const EObject& c = model->Children[i];
      bytes.append((const char*)&c.Position, sizeof c.Position);
      for (int k = 0; k < c.PointCount; ++k) bytes.append((const char*)&c.Points[k].Position, sizeof(FixedVec));
    }
    return bytes;
  };
  const std::string before = shape();
  auto car = std::make_unique<Car>();
  ASSERT_TRUE(car->LoadDefinition(CarTable[0].Name, 1, 0, 0, nullptr, 0, nullptr, 0, "KIVORA", 0, "DEFAULT", 0));
  ASSERT_EQ(car->LeftHandDrive, 1);
  // EXPECT_TRUE on the comparison keeps the raw bytes out of the failure message.
  EXPECT_TRUE(shape() == before);
}

// The skin check needs no model: which scheme, which files and whether a
// download could happen at all.
TEST(CarSkin, MissingOnlyWhenADownloadCouldBringIt) {
  TempProgramFolder folder;
  auto car = LoadCar(0);
  ASSERT_TRUE(car);
  ASSERT_GE(car->ColourCount, 2);
  const int oldAuto = Config::AutoGetSkins, oldPossible = SkinDownloadsPossible;
  char own[64];
  snprintf(own, sizeof own, "data/skins/%s_%s.jpg", car->CarCode, car->ColourSchemes[1].Name);
  // The second row is the one that reports a missing skin; the rows after it each change one value
  // of it. The row with a file has to stay last, because the file remains in the folder once
  // written.
  struct Case {
    int scheme, autoGet, possible, dedicated, file;
    int missing;
  } cases[] = {
      {0, 1, 1, 0, 0, 0},  // the first scheme is never fetched
      {1, 1, 1, 0, 0, 1},  // another scheme without a file is
      {1, 0, 1, 0, 0, 0},  // unless downloads are off,
      {1, 1, 0, 0, 0, 0},  // impossible in this session,
      {1, 1, 1, 3, 0, 0},  // or nothing is drawn
      {1, 1, 1, 0, 1, 0},  // a skin of its own needs nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    car->Colours = &car->ColourSchemes[c.scheme];
    Config::AutoGetSkins = c.autoGet;
    SkinDownloadsPossible = c.possible;
    DedicatedMode = c.dedicated;
    // The file holds only the word jpeg, so its presence alone must settle the check.
    if (c.file) folder.Write(own, "jpeg");
    EXPECT_EQ(car->IsSkinMissing(), c.missing);
  }
  // This test has no fixture to put the globals back, so it does so itself.
  DedicatedMode = 0;
  Config::AutoGetSkins = oldAuto;
  SkinDownloadsPossible = oldPossible;
}

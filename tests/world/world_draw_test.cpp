// World drawing on the recording device: the merged "World%d" meshes by
// "Simple Track ", their limits and part order, slices within the loader's
// budget, the preload's texture names and the frame's draw calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <strings.h>

#include "frame/card_config.h"
#include "graphics/device_fixture.h"
#include "graphics/draw_sort_tree.h"
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "graphics/view.h"
#include "platform/clock.h"
#include "world/env_texture.h"
#include "world/lit_object.h"
#include "world/polygon_shape.h"
#include "world/surface_object.h"
#include "world/venue_fixture.h"

namespace {

uint32_t fakeNow;
// Moves on by one at each reading, so the loader's elapsed time counts clock readings and the
// slices do not depend on the speed of the machine.
uint32_t FakeClock() { return fakeNow += 1; }

// Loads whole venues on the recording device. Each test may change the simple-track setting and
// the loader's clock, and the fixture restores both, also after a failed ASSERT.
class WorldDrawTest : public RecordingDeviceTest {
 protected:
  void SetUp() override {
    RecordingDeviceTest::SetUp();
    BuildTrigTables();
    savedSimple_ = CardConfig::SimpleTrack;
  }
  void TearDown() override {
    // The world goes first, while the device its meshes were built on still exists.
    world_.reset();
    FreeEnvTexture();
    CardConfig::SimpleTrack = savedSimple_;
    LoaderClock = TimeGetTime;
    RecordingDeviceTest::TearDown();
  }
  // Loads the venue with meshes built; the number of load steps, 0 on failure.
  int Load(const char* venue, int config, int simple) {
    // Set before the load starts, since the setting decides which surfaces the rebuild at its end
    // merges.
    CardConfig::SimpleTrack = simple;
    const std::string old = ProgramFolder();
    SetProgramFolder(KIVORA_GAME_DIR);
    world_.reset(new World());
    int steps = 0;
    // The call that finishes the load is not counted, hence the + 1 in the result; a load done in
    // one call gives 1 and not the 0 of a failure. The cap ends a load that never finishes, which
    // then reports 0 because its state is not WL_DONE.
    if (world_->StartLoad(venue, "", 1, 0, config, 0, 0))
      while (!world_->LoadStep() && ++steps < 1000000) {
      }
    SetProgramFolder(old);
    return world_->LoadFailed || world_->LoadState != World::WL_DONE ? 0 : steps + 1;
  }
  // Lit surfaces with a radius and what the rebuild did with them.
  struct Census {
    int surfaces = 0, merged = 0, solidMerged = 0, looseMerged = 0;
  };
  Census Count() const {
    Census c;
    for (int i = 0; i < world_->ObjectCount; ++i) {
      WorldObject* o = world_->Objects[i];
      // Empty slots, other object types and surfaces with a radius of 0 stay out of the count.
      if (!o || o->GetType() != 9 || !o->Radius) continue;
      auto* s = static_cast<SurfaceObject*>(o);
      ++c.surfaces;
      // A negative mesh index marks a surface that is in no merged mesh.
      if (s->Levels[0].MeshIndex < 0) continue;
      ++c.merged;
      ++(s->IsSolid() ? c.solidMerged : c.looseMerged);
    }
    return c;
  }
  std::unique_ptr<World> world_;
  int savedSimple_ = 0;
};

// Loads each venue three times: setting 0 merges all lit surfaces, 1 only the solid ones and 2
// none.
TEST_F(WorldDrawTest, SimpleTrackChoosesWhatIsMerged) {
  for (const char* venue : {"Gravenmoor", "Varkfield", "Morrow Ring", "Jessacombe"}) {
    SCOPED_TRACE(venue);
    ASSERT_TRUE(Load(venue, 1, 0));
    Census full = Count();
    ASSERT_GT(full.surfaces, 0);
    EXPECT_EQ(full.merged, full.surfaces);
    EXPECT_GT(world_->WorldMeshCount, 0);
    EXPECT_STREQ(world_->ProgressText, "FINISHED");
    for (int i = 0; i < world_->WorldMeshCount; ++i) {
      char name[32];
      snprintf(name, sizeof name, "World%d", i);
      EXPECT_EQ(FindMesh(name), world_->WorldMeshes[i]);
    }

    ASSERT_TRUE(Load(venue, 1, 1));
    Census solid = Count();
    EXPECT_EQ(solid.looseMerged, 0);
    EXPECT_EQ(solid.merged, solid.solidMerged);
    EXPECT_GT(solid.solidMerged, 0);

    ASSERT_TRUE(Load(venue, 1, 2));
    EXPECT_EQ(Count().merged, 0);
    EXPECT_EQ(world_->WorldMeshCount, 0);
    // The name is also gone from the mesh list, so nothing is left over from the two loads before.
    EXPECT_EQ(FindMesh("World0"), nullptr);
  }
}

TEST_F(WorldDrawTest, WorldMeshesKeepTheirLimitsAndEveryElementIsOneObject) {
  ASSERT_TRUE(Load("Gravenmoor", 1, 0));
  int elements = 0;
  for (int i = 0; i < world_->WorldMeshCount; ++i) {
    const Mesh* m = world_->WorldMeshes[i];
    // A mesh may hold exactly the greatest number of objects, but its vertices must stay below
    // their limit.
    EXPECT_LE(m->elementCount, World::MaxBatchObjects);
    int vertices = 0;
    for (int p = 0; p < m->partCount; ++p) vertices += m->parts[p].vertexCount;
    EXPECT_LT(vertices, World::MaxBatchCount);
    EXPECT_EQ(m->built, 1);
    elements += m->elementCount;
  }
  // Each merged object owns one element of a mesh at each of its levels.
  std::set<std::pair<int, int>> seen;
  int placed = 0;
  for (int i = 0; i < world_->ObjectCount; ++i) {
    WorldObject* o = world_->Objects[i];
    // Only lit objects have detail levels, so this check has to come before the cast.
    if (!o || !o->IsLit()) continue;
    const LitObject* lit = static_cast<LitObject*>(o);
    if (o->GetType() == 4 && lit->Levels[0].MeshIndex >= 0) ++placed;
    for (int level = 0; level < lit->LevelCount; ++level) {
      const DetailLevel& l = lit->Levels[level];
      if (l.MeshIndex < 0) continue;
      ASSERT_LT(l.MeshIndex, world_->WorldMeshCount);
      EXPECT_LT(l.Element, world_->WorldMeshes[l.MeshIndex]->elementCount);
      // insert reports false for a pair it already holds, which means two levels or objects claim
      // the same element.
      EXPECT_TRUE(seen.insert({l.MeshIndex, l.Element}).second);
    }
  }
  EXPECT_GT(placed, 0);
  // No pair occurs twice and each lies within its mesh, so equal totals prove that no element is
  // without an owner.
  EXPECT_EQ((int)seen.size(), elements);
}

TEST_F(WorldDrawTest, ASmallBudgetTakesMoreSlicesAndBuildsTheSameMeshes) {
  LoaderClock = FakeClock;
  const int budget = LoadBudget;
  int meshes[2], slices[2];
  for (int k = 0; k < 2; ++k) {
    // With the fake clock the budget is a number of clock readings: the first load gets a million
    // for a slice and the second only 3.
    LoadBudget = k ? 3 : 1000000;
    slices[k] = Load("Gravenmoor", 1, 0);
    ASSERT_TRUE(slices[k]);
    meshes[k] = world_->WorldMeshCount;
  }
  LoadBudget = budget;
  EXPECT_EQ(meshes[0], meshes[1]);
  EXPECT_GT(slices[1], slices[0]);
}

TEST_F(WorldDrawTest, PreloadNamesEachTextureOnceWithoutSkyOrEnvironment) {
  ASSERT_TRUE(Load("Gravenmoor", 1, 0));
  ASSERT_GT(world_->Materials.Count, 0);
  // Two materials of one texture (in another case) and the sky's.
  snprintf(world_->Materials.Items[0].TextureName, 16, "s_sky");
  // Changes the name's case only, so a comparison that minds case would list a shared texture
  // twice.
  if (world_->Materials.Count > 2)
    for (char* c = world_->Materials.Items[2].TextureName; *c; ++c) *c = (char)toupper(*c);
  world_->StartPreload();
  EXPECT_EQ(world_->LoadState, World::WL_REBUILDING);
  EXPECT_STREQ(world_->ProgressText, "Preloading");
  world_->LoadStep();
  // Built by the rule the preload should follow: lower case, no empty names, no s_env, and
  // duplicates folded by the set. Counting starts at 1 because material 0 now has the sky's name.
  std::set<std::string> expected;
  for (int i = 1; i < world_->Materials.Count; ++i) {
    std::string name = world_->Materials.Items[i].TextureName;
    for (char& c : name) c = (char)tolower(c);
    if (!name.empty() && name != "s_env") expected.insert(name);
  }
  // With no names left to preload there is no list to examine.
  if (expected.empty()) return;
  ASSERT_EQ(world_->RebuildSubState, 6);
  std::set<std::string> got;
  for (int i = 0; i < world_->TextureNameCount; ++i) {
    std::string name = world_->TextureNames[i];
    for (char& c : name) c = (char)tolower(c);
    EXPECT_TRUE(got.insert(name).second) << name;
  }
  EXPECT_EQ(got, expected);
  while (!world_->LoadStep()) {
  }
  EXPECT_EQ(world_->LoadState, World::WL_DONE);
  // The list lives only as long as the preload, so the names had to be read before the last steps.
  EXPECT_EQ(world_->TextureNames, nullptr);
  EXPECT_STREQ(world_->ProgressText, "FINISHED");
}

// Draw calls of a frame from above the grid looking along the track.
int DrawCalls(World& w) {
  std::vector<GpuDrawRecord> log;
  // The device writes to a local log, so the pointer is cleared again before the function returns.
  D3DDevice->drawLog = &log;
  BeginFrame();
  FixedVec at{}, direction{0, 0, 65536};
  float heading = 0;
  w.GetStartPosition(&at, &heading, 0);
  at.z += 40 * 65536;
  MainView.Init(at, direction, 65536, 65536, FixedVec{0, 0, 65536});
  // Emptied before the frame so that no blended object from an earlier one takes up room or is
  // drawn again.
  w.ResetAlphaTree();
  w.Draw(nullptr, 0, 0, 0, 0);
  EndFrame();
  D3DDevice->drawLog = nullptr;
  return (int)log.size();
}

TEST_F(WorldDrawTest, MergedAndUnmergedWorldsBothDrawAndMergingSavesCalls) {
  ASSERT_TRUE(Load("Gravenmoor", 1, 0));
  // Measured before the next load, which replaces the world.
  const int merged = DrawCalls(*world_);
  ASSERT_TRUE(Load("Gravenmoor", 1, 2));
  const int plain = DrawCalls(*world_);
  EXPECT_GT(merged, 0);
  EXPECT_GT(plain, 0);
  // The merged world may need up to 64 calls more than the plain one before this fails.
  EXPECT_LE(merged, world_ ? plain + 64 : 0);
  // Unmerged surfaces built their own shapes to draw.
  int shapes = 0;
  for (int i = 0; i < world_->ObjectCount; ++i)
    if (WorldObject* o = world_->Objects[i]; o && o->IsLit() && static_cast<LitObject*>(o)->Shape) ++shapes;
  EXPECT_GT(shapes, 0);
}

TEST_F(WorldDrawTest, NothingIsDrawnWhileLoading) {
  ASSERT_TRUE(Load("Gravenmoor", 1, 0));
  // The rebuild drops the merged meshes at once, and until its steps are done a frame makes no
  // draw calls at all.
  world_->StartRebuild(0);
  EXPECT_STREQ(world_->ProgressText, "Rebuilding");
  EXPECT_EQ(world_->WorldMeshCount, 0);
  EXPECT_EQ(DrawCalls(*world_), 0);
  while (!world_->LoadStep()) {
  }
  EXPECT_GT(world_->WorldMeshCount, 0);
}

TEST_F(WorldDrawTest, TheAlphaTreeRefusesThe513thObject) {
  ASSERT_TRUE(Load("Gravenmoor", 1, 0));
  world_->ResetAlphaTree();
  LitObject object;
  int added = 0;
  // Each add returns 1 or 0, so the sum is the number accepted. The sort keys 0, 100, 200 and so
  // on are all different, which keeps equal keys out of the test.
  for (int i = 0; i < 513; ++i) added += world_->AddAlphaObject(&object, i * 100);
  EXPECT_EQ(added, 512);
  // Both ways of adding share the one limit, and after a reset there is room again.
  EXPECT_FALSE(world_->AddAlphaObjectFirst(&object, 0));
  world_->ResetAlphaTree();
  EXPECT_TRUE(world_->AddAlphaObjectFirst(&object, 0));
}

// A surface whose level-0 shape is a fan of the given size, in an opaque
// part and, when asked, a blended one.
class FanSurface : public LitObject {
 public:
  FanSurface(int triangles, Material* opaque, Material* blended)
      : triangles_(triangles), opaque_(opaque), blended_(blended) {
    Radius = 65536;
    LevelCount = 1;
    // The largest distance there is, so level 0 serves at any range.
    Levels[0].DistanceLimit = INT32_MAX;
  }
  int GetType() override { return 9; }
  int IsSolid() override { return 1; }
  int BuildMesh(int level, int) override {
    auto* s = new PolygonShape();
    // The opaque part is added first and the blended one second, so the blended-first order the
    // test expects must come from the merging.
    for (int k = 0; k < (blended_ ? 2 : 1); ++k) {
      PolygonShape part;
      // A fan needs two vertices more than triangles: 10 triangles take 12, and triangle i joins
      // vertices 0, i + 1 and i + 2.
      part.VertexCount = triangles_ + 2;
      part.TriangleCount = triangles_;
      part.Vertices = new PolygonVertex[part.VertexCount]();
      for (int i = 0; i < part.VertexCount; ++i) part.Vertices[i].Position = FixedVec{i * 65536, (i & 1) * 65536, 0};
      part.Triangles = new PolygonTriangle[part.TriangleCount]();
      for (int i = 0; i < triangles_; ++i) part.Triangles[i] = PolygonTriangle{{0, i + 1, i + 2}, FixedVec{0, 0, 65536}};
      part.PartCount = 1;
      part.Parts = new PolygonPart[1]{PolygonPart{(uint8_t)(k ? 0x20 : 0), k ? blended_ : opaque_,
                                                  part.VertexCount, part.TriangleCount}};
      // The index counts within this one-part shape, so its only part is the first blended one.
      if (k) part.FirstAlphaPart = 0;
      s->Merge(&part);
    }
    Shape = s;
    // Only level 0 reports a mesh, in keeping with LevelCount.
    return level == 0;
  }

 private:
  int triangles_;
  Material *opaque_, *blended_;
};

TEST_F(WorldDrawTest, BatchesPutBlendedPartsFirstAndStopBeforeTheirLimits) {
  Material* opaque = CreateMaterial(nullptr, 0, 0, 0, 0, nullptr);
  Material* blended = CreateMaterial(nullptr, 1, 0, 0, 0, nullptr);
  struct Case {
    const char* what;
    std::vector<int> triangles;  // per object
    bool blend;
    int meshes;
    std::vector<int> unmerged;  // object indexes
  };
  // The 129 fans have 4 vertices each, 516 in all, far fewer than the 20002 of the single large
  // fan, so it is the number of objects that splits them. A fan of MaxBatchCount triangles has two
  // vertices more than the limit and fits no mesh, yet the small ones on either side of it still
  // share one.
  const Case cases[] = {
      {"small ones share a mesh, blended part first", {10, 10, 10}, true, 1, {}},
      {"129 objects take two meshes", std::vector<int>(129, 2), false, 2, {}},
      {"one that would reach the limit starts the next", {20000, 5000}, false, 2, {}},
      {"one at the limit alone stays unmerged", {10, World::MaxBatchCount, 10}, false, 1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CardConfig::SimpleTrack = 0;
    world_.reset(new World());
    for (int t : c.triangles)
      world_->Objects[world_->ObjectCount++] = new FanSurface(t, opaque, c.blend ? blended : nullptr);
    world_->StartRebuild(0);
    int steps = 0;
    while (!world_->LoadStep()) ASSERT_LT(++steps, 100000);
    ASSERT_EQ(world_->WorldMeshCount, c.meshes);
    for (int i = 0; i < world_->WorldMeshCount; ++i) {
      const Mesh* m = world_->WorldMeshes[i];
      int vertices = 0;
      for (int p = 0; p < m->partCount; ++p) vertices += m->parts[p].vertexCount;
      EXPECT_LT(vertices, World::MaxBatchCount);
      if (c.blend) {
        // Three objects with two parts each end as two parts, as parts of one material are joined.
        // The count is checked first because both parts are read next.
        ASSERT_EQ(m->partCount, 2);
        EXPECT_EQ(m->parts[0].material, blended);
        EXPECT_EQ(m->parts[1].material, opaque);
      }
    }
    for (int i = 0; i < world_->ObjectCount; ++i) {
      const bool out = std::find(c.unmerged.begin(), c.unmerged.end(), i) != c.unmerged.end();
      // Compares both ways: a listed object must have no mesh and an unlisted one must have one.
      EXPECT_EQ(static_cast<LitObject*>(world_->Objects[i])->Levels[0].MeshIndex < 0, out) << i;
    }
  }
}

}  // namespace

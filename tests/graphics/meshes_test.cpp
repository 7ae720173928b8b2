// Meshes on the recording device: element runs, shadow passes, building
// checks and the registry.
#include <gtest/gtest.h>

#include <vector>

#include "device_fixture.h"
#include "frame/config_shared_values.h"
#include "frame/debug_log.h"
#include "graphics/lights.h"
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "graphics/render_states.h"
#include "graphics/shadow_textures.h"
#include "graphics/textures.h"
#include "graphics/vertex_shaders.h"

namespace {

// Every draw the device makes while drawLog points at log_ is appended there, so the tests index
// log_ in draw order and clear it before starting a new count.
class MeshTest : public RecordingDeviceTest {
 protected:
  void SetUp() override {
    RecordingDeviceTest::SetUp();
    D3DDevice->drawLog = &log_;
    BeginFrame();
  }
  // Undoes SetUp in reverse. The frame ends while the log is still attached, and the pointer is
  // cleared before log_ is destroyed with the fixture.
  void TearDown() override {
    EndFrame();
    D3DDevice->drawLog = nullptr;
    RecordingDeviceTest::TearDown();
  }
  // A mesh of the given parts whose element e holds one quad (two triangles)
  // in every part, unless skip(part, e).
  Mesh* Quads(const char* name, std::vector<Material*> materials, int elements, bool (*skip)(int, int) = nullptr) {
    Mesh* m = GetMesh(name);
    m->SetPartCount((int)materials.size());
    for (size_t i = 0; i < materials.size(); i++) m->SetPartMaterial((int)i, materials[i], 14);
    for (int e = 0; e < elements; e++) {
      EXPECT_EQ(m->BeginElement(), e);
      for (int p = 0; p < m->partCount; p++) {
        // The element is still opened and ended for the mesh, so index e means the same element in
        // every part even when one part adds nothing to it.
        if (skip && skip(p, e)) continue;
        MeshPart* part = &m->parts[p];
        const float n[3] = {0, 0, 1};
        int v[4];
        for (int k = 0; k < 4; k++) {
          // The low bit of k picks x and the high bit picks y, so element 0 has corners (6,0),
          // (7,0), (6,1) and (7,1).
          const float pos[3] = {6.0f + e + (k & 1), (float)(k >> 1), 1.0f};
          v[k] = m->AddVertex(part, pos, n, 0, 0, 0xFFFFFFFF);
        }
        // The two triangles share the edge v1-v2. With nothing skipped, element e therefore starts
        // at vertex 4e and index 6e of its part, which the draw checks rely on.
        MeshPart::AddTriangle(part, v[0], v[1], v[2]);
        MeshPart::AddTriangle(part, v[1], v[3], v[2]);
      }
      m->EndElement();
    }
    EXPECT_EQ(m->Build(), elements);
    return m;
  }
  // The table is flat with four variants per kind, so Shader(3, 0) reads entry 12.
  uint32_t Shader(int kind, int variant) { return VertexShaderTable[kind * 4 + variant]; }
  std::vector<GpuDrawRecord> log_;
};

TEST_F(MeshTest, MarkedElementsDrawInRunsPerPart) {
  Material* plain = CreateMaterial(nullptr, 0, 0, 0, 0, nullptr);
  Material* lit = CreateMaterial(nullptr, 1, 0, 0, 0, nullptr);
  Mesh* m = Quads("Runs", {plain, lit}, 10);
  for (int e : {2, 3, 4, 7}) m->MarkPlain(e);
  m->Draw(nullptr, nullptr, 0);
  // The log holds both runs of the first part, then both of the second, so log_[2] is the second
  // part's run 2-4.
  ASSERT_EQ(log_.size(), 4u);  // runs 2-4 and 7 in each part
  // Element 2 starts at vertex 2 x 4 = 8 and index 2 x 6 = 12. Three elements give 12 vertices and
  // 6 triangles, and the run for element 7 starts at vertex 28.
  EXPECT_EQ(log_[0].firstVertex, 8u);
  EXPECT_EQ(log_[0].vertexCount, 12u);
  EXPECT_EQ(log_[0].startIndex, 12u);
  EXPECT_EQ(log_[0].primitives, 6u);
  EXPECT_EQ(log_[1].firstVertex, 28u);
  EXPECT_EQ(log_[1].primitives, 2u);
  EXPECT_EQ(log_[0].vertexShader, Shader(0, 0));
  EXPECT_EQ(log_[2].vertexShader, Shader(0, 2));
  EXPECT_EQ(log_[0].colourOp[0], (uint32_t)TOP_SELECTARG1);  // untextured
  EXPECT_EQ(log_[2].colourOp[0], (uint32_t)TOP_ADD);         // untextured, double colour
  // The marks last one frame.
  EXPECT_EQ(m->plainFirst, 10);
  // First 10 and last 0 form an empty range for a mesh of ten elements, so the next Draw has
  // nothing to visit until an element is marked again.
  EXPECT_EQ(m->plainLast, 0);
  log_.clear();
  m->Draw(nullptr, nullptr, 0);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(m->plainFirst, 10);
  // One draw per element when asked.
  for (int e : {2, 3}) m->MarkPlain(e);
  m->Draw(nullptr, nullptr, 1);
  // Elements 2 and 3 would merge into one run per part, two draws in all. Drawn singly they give 2
  // elements x 2 parts = 4.
  EXPECT_EQ(log_.size(), 4u);
}

TEST_F(MeshTest, ElementWithoutTrianglesIsSkippedInThatPartOnly) {
  Material* a = CreateMaterial(nullptr, 0, 0, 1, 0, nullptr);
  Material* b = CreateMaterial(nullptr, 1, 0, 1, 0, nullptr);
  Mesh* m = Quads("Gaps", {a, b}, 3, [](int part, int e) { return part == 0 && e == 1; });
  for (int e = 0; e < 3; e++) m->MarkPlain(e);
  m->Draw(nullptr, nullptr, 0);
  ASSERT_EQ(log_.size(), 3u);  // part 0: 0 and 2; part 1: 0-2
  EXPECT_EQ(log_[0].primitives, 2u);
  // Part 0 has no vertices for element 1, so element 2 follows element 0 directly at vertex 4
  // instead of 8. The gap also splits the run in this part, while part 1 still draws all three at
  // once.
  EXPECT_EQ(log_[1].firstVertex, 4u);
  EXPECT_EQ(log_[2].primitives, 6u);
}

TEST_F(MeshTest, ThreeCastersOnAnUntexturedMaterial) {
  Material* m = CreateMaterial(nullptr, 0, 0, 0, 0, nullptr);
  Mesh* mesh = Quads("Ground", {m}, 1);
  Texture* shadows[3];
  for (int i = 0; i < 3; i++) {
    char name[8] = {(char)('a' + i), 0};
    CreateTexture(name, 8, 8, FMT_R5G6B5, &shadows[i], 0, 1, 0);
    ShadowCasterTable[i].texture = shadows[i];
    SetIdentityMatrix(&ShadowCasterTable[i].textureMatrix);
  }
  ActiveCasterCount = 3;
  // The second argument has one bit per caster: 7 is binary 111, so element 0 receives shadows
  // from casters 0, 1 and 2.
  mesh->MarkShadowed(0, 7);
  mesh->DrawShadows(32, nullptr, nullptr);
  ASSERT_EQ(log_.size(), 3u);
  // Lit pass: two casters and shader 3.
  EXPECT_EQ(log_[0].vertexShader, Shader(3, 0));
  EXPECT_EQ(log_[0].textures[0], shadows[0]->texture);
  EXPECT_EQ(log_[0].textures[1], shadows[1]->texture);
  EXPECT_EQ(log_[0].blend, 0u);
  // One layer pass multiplies in the third.
  EXPECT_EQ(log_[1].textures[0], shadows[2]->texture);
  EXPECT_EQ(log_[1].vertexShader, Shader(15, 1));
  // Zero times the source plus the destination times the source colour multiplies what the lit
  // pass left. The equal depth test limits this to the surface already drawn.
  EXPECT_EQ(log_[1].srcBlend, (uint32_t)BLEND_ZERO);
  EXPECT_EQ(log_[1].destBlend, (uint32_t)BLEND_SRCCOLOR);
  EXPECT_EQ(log_[1].zFunc, (uint32_t)CMP_EQUAL);
  // The additive pass adds the ambient term.
  EXPECT_EQ(log_[2].vertexShader, Shader(5, 0));
  EXPECT_EQ(log_[2].srcBlend, (uint32_t)BLEND_ONE);
  EXPECT_EQ(log_[2].destBlend, (uint32_t)BLEND_ONE);
  // DrawShadows has to put blending and the depth test back, or later draws would inherit the
  // states of its last pass.
  EXPECT_EQ(GetRenderStateCached(RS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(GetRenderStateCached(RS_ZFUNC), (uint32_t)CMP_LESSEQUAL);
  EXPECT_EQ(mesh->shadowFirst, 1);
  // With one caster allowed, the lit pass takes it with the ambient in the
  // specular colour, and the other two follow in one layer pass.
  log_.clear();
  mesh->MarkShadowed(0, 7);
  mesh->DrawShadows(1, nullptr, nullptr);
  // The ambient term is already in the lit pass, so no additive pass follows and the count drops
  // from three to two.
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0].vertexShader, Shader(1, 0));
  EXPECT_EQ(log_[0].colourOp[1], (uint32_t)TOP_ADD);
  EXPECT_EQ(log_[1].vertexShader, Shader(4, 1));
  EXPECT_EQ(log_[1].textures[0], shadows[1]->texture);
  EXPECT_EQ(log_[1].textures[1], shadows[2]->texture);
  // The caster count is global and outlives the fixture, so it goes back to zero for the tests
  // that follow.
  ActiveCasterCount = 0;
}

TEST_F(MeshTest, EndElementRefusesIndicesOutsideTheElement) {
  Material* m = CreateMaterial(nullptr, 0, 0, 1, 0, nullptr);
  Mesh* mesh = GetMesh("Broken");
  mesh->SetPartCount(1);
  mesh->SetPartMaterial(0, m, 14);
  const float p[3] = {1, 2, 3}, n[3] = {0, 0, 1};
  mesh->BeginElement();
  mesh->AddVertex(&mesh->parts[0], p, n, 0, 0, 0);
  // The element has a single vertex, so 0 is the only valid index.
  MeshPart::AddTriangle(&mesh->parts[0], 0, 0, 5);  // no vertex 5 in this element
  mesh->EndElement();
  // An element that would take the part past 65536 vertices.
  mesh->BeginElement();
  // 65537 vertices need indices up to 65536, one more than 16 bits can hold.
  for (int i = 0; i < 65537; i++) mesh->AddVertex(&mesh->parts[0], p, n, 0, 0, 0);
  MeshPart::AddTriangle(&mesh->parts[0], 0, 1, 65536);
  mesh->EndElement();
  EXPECT_EQ(mesh->parts[0].refusedElements, 2);
  // A refused element keeps its number but adds no vertices or triangles. Build still counts two,
  // so later elements would not be renumbered and marking a refused one simply draws nothing.
  EXPECT_EQ(mesh->Build(), 2);
  EXPECT_EQ(mesh->parts[0].vertexCount, 0);
  mesh->MarkPlain(0);
  mesh->MarkPlain(1);
  mesh->Draw(nullptr, nullptr, 0);
  EXPECT_TRUE(log_.empty());
}

TEST_F(MeshTest, RegistryBoundsAndCasterDraw) {
  Mesh* hill = GetMesh("HILL");
  // Lookup ignores letter case, and asking for an existing name returns the same mesh instead of
  // adding a second one.
  EXPECT_EQ(GetMesh("Hill"), hill);
  EXPECT_EQ(FindMesh("hIlL"), hill);
  Material* m = CreateMaterial(nullptr, 0, 0, 1, 0, nullptr);
  Mesh* q = Quads("Quad", {m}, 1);
  // The vertices span x from 6 to 7, yet the minimum is 0, so the box also takes in the origin.
  EXPECT_EQ(q->boundsMin[0], 0.0f);  // every vertex lies at x > 5
  EXPECT_EQ(q->boundsMax[0], 7.0f);
  // Set beforehand so the check after DrawCaster can tell that the caller's cull mode is in force
  // again.
  SetRenderStateCached(RS_CULLMODE, CULL_CCW);
  Matrix4 identity;
  SetIdentityMatrix(&identity);
  Mesh::DrawCaster(q, &identity, 0);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(GetRenderStateCached(RS_CULLMODE), (uint32_t)CULL_CCW);
  int before = MeshCount();
  ReleaseMesh(hill);
  EXPECT_EQ(FindMesh("hill"), nullptr);
  EXPECT_EQ(MeshCount(), before - 1);
  ReleaseAllResources(1);
  EXPECT_EQ(MeshCount(), 0);
}

}  // namespace

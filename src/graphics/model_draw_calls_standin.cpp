// STAND-IN for the device layer's materials, 3D batch and meshes, used by the
// model code until those are merged: a material is a record per texture name
// (or NoDeviceMaterial while no device is "made"), and every draw call is
// recorded in ModelDrawLog so that tests can see what would be drawn.
#include <strings.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/model_draw_calls.h"
#include "graphics/model_draw_log.h"

ModelDrawLog DrawLog;

struct Material {
  char Name[32];
  float LodBias;
};

namespace {
std::vector<std::unique_ptr<Material>> Registry;
Material DefaultMaterial{"", 0.0f};
}  // namespace

Material* LookUpModelMaterial(const char* name, int kind, int, int, uint8_t* skyByte) {
  if (!DrawLog.DeviceMade) return NoDeviceMaterial;
  if (kind == 0 && skyByte && (!strcasecmp(name, "s_sky") || !strcasecmp(name, "s_env"))) *skyByte = 1;
  if (!name[0]) return &DefaultMaterial;
  for (const auto& m : Registry)
    if (!strcasecmp(m->Name, name)) return m.get();
  Registry.push_back(std::make_unique<Material>());
  snprintf(Registry.back()->Name, sizeof Registry.back()->Name, "%s", name);
  return Registry.back().get();
}

void SetCarCodeLookup(int) {}
Material* GetDefaultModelMaterial(int, int) { return DrawLog.DeviceMade ? &DefaultMaterial : NoDeviceMaterial; }
void SetMaterialLodBias(Material* material, float bias) {
  if (material && material != NoDeviceMaterial) material->LodBias = bias;
}
const char* StandInMaterialName(const Material* m) { return m && m != NoDeviceMaterial ? m->Name : ""; }
float StandInMaterialLodBias(const Material* m) { return m && m != NoDeviceMaterial ? m->LodBias : 0.0f; }

void Set3DMaterial(Material* material) { DrawLog.CurrentMaterial = material; }
int Add3DVertex(float x, float y, float z, float u, float v, uint32_t colour) {
  DrawLog.Vertices.push_back(DrawnVertex{x, y, z, u, v, colour});
  return (int)DrawLog.Vertices.size() - 1;
}
void AddBatchTriangle(int a, int b, int c) { DrawLog.Triangles.push_back(DrawnTriangle{a, b, c, DrawLog.CurrentMaterial}); }
void Flush3DBatch() { ++DrawLog.Flushes; }
void SetRenderStateCached(int state, uint32_t value) {
  if (state == RenderStateAlphaBlend) DrawLog.AlphaBlend = (int)value;
}
void SetViewMatrixIdentity() { DrawLog.ViewIdentity = 1; }
void RestoreViewMatrix() { DrawLog.ViewIdentity = 0; }
int ClipTestSphere(const FixedVec& centre, int32_t radius) {
  // Everything in front of the camera (positive y, view axes) is in view.
  return (int64_t)centre.y + radius < 0 ? 256 : 0;
}

struct Mesh {};
struct MeshPart {};
void MeshBeginElement(Mesh*) { ++DrawLog.MeshElements; }
MeshPart* MeshFindPart(Mesh*, Material* material) {
  static MeshPart part;
  return material && material != NoDeviceMaterial ? &part : nullptr;
}
int MeshAddVertex(Mesh*, MeshPart*, const Vec3& p, const Vec3&, float u, float v, uint32_t colour) {
  DrawLog.MeshVertices.push_back(DrawnVertex{p.x, p.y, p.z, u, v, colour});
  return (int)DrawLog.MeshVertices.size() - 1;
}
void MeshPartAddTriangle(MeshPart*, int a, int b, int c) { DrawLog.MeshTriangles.push_back(DrawnTriangle{a, b, c, nullptr}); }
void MeshEndElement(Mesh*) {}

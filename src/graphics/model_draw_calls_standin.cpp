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
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "graphics/model_draw_log.h"

ModelDrawLog DrawLog;

// Real material records (no texture until the texture layer names them), one
// per texture name, with the name and bias kept beside them.
namespace {
struct NamedMaterial {
  std::unique_ptr<Material> Record;
  char Name[32];
  float LodBias;
};
std::vector<NamedMaterial> Registry;
NamedMaterial* FindNamed(const Material* m) {
  for (NamedMaterial& n : Registry)
    if (n.Record.get() == m) return &n;
  return nullptr;
}
Material* Unnamed() {
  if (Registry.empty() || Registry[0].Name[0]) {
    Registry.insert(Registry.begin(), NamedMaterial{std::make_unique<Material>(), "", 0.0f});
  }
  return Registry[0].Record.get();
}
}  // namespace

Material* LookUpModelMaterial(const char* name, int kind, int, int, uint8_t* skyByte) {
  if (!DrawLog.DeviceMade) return NoDeviceMaterial;
  if (kind == 0 && skyByte && (!strcasecmp(name, "s_sky") || !strcasecmp(name, "s_env"))) *skyByte = 1;
  if (!name[0]) return Unnamed();
  for (NamedMaterial& n : Registry)
    if (n.Name[0] && !strcasecmp(n.Name, name)) return n.Record.get();
  Registry.push_back(NamedMaterial{std::make_unique<Material>(), "", 0.0f});
  snprintf(Registry.back().Name, sizeof Registry.back().Name, "%s", name);
  return Registry.back().Record.get();
}

void SetCarCodeLookup(int) {}
Material* GetDefaultModelMaterial(int, int) { return DrawLog.DeviceMade ? Unnamed() : NoDeviceMaterial; }
void SetMaterialLodBias(Material* material, float bias) {
  if (NamedMaterial* n = FindNamed(material)) n->LodBias = bias;
}
const char* StandInMaterialName(const Material* m) {
  const NamedMaterial* n = m && m != NoDeviceMaterial ? FindNamed(m) : nullptr;
  return n ? n->Name : "";
}
float StandInMaterialLodBias(const Material* m) {
  const NamedMaterial* n = m && m != NoDeviceMaterial ? FindNamed(m) : nullptr;
  return n ? n->LodBias : 0.0f;
}

void SetRenderStateCached(int state, uint32_t value) {
  if (state == RenderStateAlphaBlend) DrawLog.AlphaBlend = (int)value;
}
void SetViewMatrixIdentity() { DrawLog.ViewIdentity = 1; }
void RestoreViewMatrix() { DrawLog.ViewIdentity = 0; }
int ClipTestSphere(const FixedVec& centre, int32_t radius) {
  // Everything in front of the camera (positive y, view axes) is in view.
  return (int64_t)centre.y + radius < 0 ? 256 : 0;
}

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

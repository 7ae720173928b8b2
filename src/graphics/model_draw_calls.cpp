/*
 * Passes model code's requests on to the device layer, turning its vector types into plain arrays
 * on the way. The view matrix calls work as a pair around drawing in camera space, sharing one
 * saved matrix and a flag.
 */
#include "graphics/model_draw_calls.h"

#include "graphics/clip_test.h"
#include "graphics/matrices.h"
#include "graphics/meshes.h"
#include "graphics/transforms.h"

static Matrix4 SavedViewMatrix;
static int ViewIsIdentity = 0;

void SetViewMatrixIdentity() {
  // A second call would save the identity over the camera's matrix.
  if (ViewIsIdentity) return;
  // Triangles still waiting in the batch belong to the old view and must be drawn before it
  // changes.
  Flush3DBatch();
  SavedViewMatrix = ViewMatrix;
  Matrix4 identity;
  SetIdentityMatrix(&identity);
  SetViewMatrix(&identity);
  ViewIsIdentity = 1;
}

void RestoreViewMatrix() {
  if (!ViewIsIdentity) return;
  Flush3DBatch();
  SetViewMatrix(&SavedViewMatrix);
  ViewIsIdentity = 0;
}

int ClipTestSphere(const FixedVec& centre, int32_t radius) {
  const int32_t c[3] = {centre.x, centre.y, centre.z};
  return ClipTestSphere(c, radius);
}

void MeshBeginElement(Mesh* mesh) {
  if (mesh) mesh->BeginElement();
}

MeshPart* MeshFindPart(Mesh* mesh, Material* material) {
  // NoDeviceMaterial is a marker, not a real object, so it gets no part, like null.
  if (!mesh || !material || material == NoDeviceMaterial) return nullptr;
  auto it = mesh->materialParts.find(material);
  return it == mesh->materialParts.end() ? nullptr : &mesh->parts[it->second];
}

int MeshAddVertex(Mesh* mesh, MeshPart* part, const Vec3& p, const Vec3& n, float u, float v, uint32_t colour) {
  const float position[3] = {p.x, p.y, p.z}, normal[3] = {n.x, n.y, n.z};
  return mesh->AddVertex(part, position, normal, u, v, colour);
}

void MeshPartAddTriangle(MeshPart* part, int a, int b, int c) { MeshPart::AddTriangle(part, a, b, c); }

void MeshEndElement(Mesh* mesh) {
  if (mesh) mesh->EndElement();
}

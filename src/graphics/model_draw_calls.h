// What model building and model drawing take from the device layer:
// materials and their lookup by texture name, the view matrix, the clip test
// and run-time meshes.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "graphics/draw_batches.h"
#include "graphics/render_states.h"
#include "graphics/shared_textures.h"

struct Material;
struct Mesh;
struct MeshPart;

// A model material on a host without graphics: not null, never drawn, so
// that a dedicated host builds the same parts and vertices as a client.
inline Material* const NoDeviceMaterial = reinterpret_cast<Material*>(static_cast<intptr_t>(-1));

// The car-code (skin) lookup flag for the next LookUpModelMaterial.
void SetCarCodeLookup(int on);
void SetMaterialLodBias(Material* material, float bias);

enum { RenderStateAlphaBlend = RS_ALPHABLENDENABLE };
// Model vertices are emitted in camera space: the view transform becomes the
// identity until RestoreViewMatrix brings the camera's back.
void SetViewMatrixIdentity();
void RestoreViewMatrix();
// 256 when the sphere (camera space, 16.16) is wholly outside the view.
int ClipTestSphere(const FixedVec& centre, int32_t radius);

// Run-time meshes.
void MeshBeginElement(Mesh* mesh);
MeshPart* MeshFindPart(Mesh* mesh, Material* material);
int MeshAddVertex(Mesh* mesh, MeshPart* part, const Vec3& position, const Vec3& normal, float u, float v,
                  uint32_t colour);
void MeshPartAddTriangle(MeshPart* part, int a, int b, int c);
void MeshEndElement(Mesh* mesh);

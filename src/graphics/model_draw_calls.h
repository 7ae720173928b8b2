// What model building and model drawing need from the device layer:
// materials and their lookup by texture name, the 3D draw batch, the render
// state and view matrix, the clip test, and run-time meshes. The names and
// signatures are the device layer's; until that layer is merged they are
// served by model_draw_calls_standin.cpp, which records what it is given.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "graphics/draw_batches.h"

struct Material;
struct Mesh;
struct MeshPart;

// A model material on a host without graphics: not null, never drawn, so
// that a dedicated host builds the same parts and vertices as a client.
inline Material* const NoDeviceMaterial = reinterpret_cast<Material*>(static_cast<intptr_t>(-1));

// kind 0 world shapes, 1 plain models, 2 environment-mapped models. Null for
// no material, NoDeviceMaterial without a device. skyByte is set for "s_sky"
// and "s_env" on world shapes.
Material* LookUpModelMaterial(const char* name, int kind, int environment, int plateSlot, uint8_t* skyByte);
// The car-code (skin) lookup flag for the next LookUpModelMaterial.
void SetCarCodeLookup(int on);
Material* GetDefaultModelMaterial(int kind, int environment);
void SetMaterialLodBias(Material* material, float bias);

// The 3D batch: positions in metres, colours packed ARGB.
void SetRenderStateCached(int state, uint32_t value);
enum { RenderStateAlphaBlend = 27 };
void SetViewMatrixIdentity();
void RestoreViewMatrix();
// 256 when the sphere (camera-relative, 16.16) is wholly outside the view.
int ClipTestSphere(const FixedVec& centre, int32_t radius);

// Run-time meshes.
void MeshBeginElement(Mesh* mesh);
MeshPart* MeshFindPart(Mesh* mesh, Material* material);
int MeshAddVertex(Mesh* mesh, MeshPart* part, const Vec3& position, const Vec3& normal, float u, float v,
                  uint32_t colour);
void MeshPartAddTriangle(MeshPart* part, int a, int b, int c);
void MeshEndElement(Mesh* mesh);

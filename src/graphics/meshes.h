// Named static meshes in vertex and index buffers: one part per material,
// triangles grouped into numbered elements that the owners mark each frame
// to be drawn plainly or with shadows.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "graphics/matrices.h"

struct Material;
struct VertexBufferObject;
struct IndexBufferObject;
class Light;

// 40 bytes: eight floats and two packed colours.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  uint32_t colour;
  uint32_t specular;
};

// One past the highest bit of a 32-bit caster mask, so "caster < NoCaster" tests whether one was
// found.
enum { NoCaster = 32 };

struct MeshPart {
  // Casters taken in by the latest lit draw; DrawShadows reads it straight after DrawElement,
  // before another element can change it.
  int32_t layersUsed = 0;
  Material* material = nullptr;
  int32_t vertexCount = 0, indexCount = 0;
  VertexBufferObject* vertices = nullptr;
  IndexBufferObject* indices = nullptr;
  // Element i owns entries 2 * i and 2 * i + 1. DrawShadows fills both before DrawShadowLayers
  // uses up the casters.
  std::vector<int32_t> work;  // per element: remaining casters, extra-layer mode
  int32_t kind = 0;
  int32_t elementCount = 0;
  std::vector<uint32_t> emptyMask;
  std::vector<int32_t> ranges;  // per element: first index, first vertex, end index, end vertex
  std::vector<MeshVertex> committedVertices;
  std::vector<uint16_t> committedIndices;
  std::vector<MeshVertex> pendingVertices;
  std::vector<int32_t> pendingTriangles;
  std::vector<int32_t> buildingRanges;

  ~MeshPart();
  void Free();
  static void BeginElement(MeshPart* part);
  static int AddVertex(MeshPart* part, const MeshVertex& vertex);
  static void AddTriangle(MeshPart* part, int a, int b, int c);
  static void EndElement(MeshPart* part);
  static void Build(MeshPart* part);
  static void DrawElement(MeshPart* part, int element, int withMaterial, int caster1, int caster2, int casterCount);
  static void DrawMarkedElements(MeshPart* part, const uint32_t* mask, int first, int last, int withMaterial);
  static void DrawExtraLayer(MeshPart* part, int element, int mode);
  static void SetupLighting(MeshPart* part, int caster1, int caster2, int casterCount);
  // Elements that EndElement refused (indices outside or beyond 16 bits).
  int32_t refusedElements = 0;
};

struct Mesh {
  char name[64] = "";
  float boundsMin[3] = {0, 0, 0};
  float boundsMax[3] = {0, 0, 0};
  int32_t plainFirst = 0, plainLast = 0;
  // Inclusive range of elements to look at in shadowMask; a marked element outside it is not
  // drawn.
  int32_t shadowFirst = 0, shadowLast = 0;
  Matrix4 worldMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  // Set by FindMesh on its temporary search key, which is not entered in the registry.
  int32_t keyOnly = 0;
  int32_t built = 0;
  // Gives the index into parts for a material, so it must agree with the order of that array.
  std::map<Material*, int> materialParts;
  int32_t partCount = 0;
  MeshPart* parts = nullptr;
  int32_t elementCount = 0;
  int32_t maskWords = 0;
  std::vector<uint32_t> plainMask;
  std::vector<uint32_t> shadowMask;
  // One word per element with one bit per caster. DrawShadows clears shadowMask but not this, so a
  // word counts only while its element is marked.
  std::vector<uint32_t> casterMasks;

  ~Mesh();
  void SetPartCount(int n);
  void SetPartMaterial(int i, Material* material, int kind, int unused1 = 14, int unused2 = 14, int unused3 = 14);
  int BeginElement();
  int AddVertex(MeshPart* part, const float position[3], const float normal[3], float u, float v, uint32_t colour,
                uint32_t specular = 0);
  void EndElement();
  int Build();
  // Marking for this frame (owners may also set the masks directly).
  void MarkPlain(int element);
  void MarkShadowed(int element, uint32_t casters);
  void Draw(const Matrix4* worldMatrix, Light* light, int perElement);
  void DrawParts(int perElement);
  // Casters with numbers below allowedCount are drawn first. The marks are used up by the call, so
  // elements must be marked again for the next one.
  void DrawShadows(int allowedCount, const Matrix4* worldMatrix, Light* light);
  // Expects work to be filled by DrawShadows. A nonzero lastDoubles lets the final layer double
  // the colour on materials that ask for it.
  void DrawShadowLayers(uint32_t set, int lastDoubles);
  static void DrawCaster(Mesh* mesh, const Matrix4* casterMatrix, int element);
};

// Creates and registers an empty mesh when the name is unknown, where FindMesh returns null.
Mesh* GetMesh(const char* name);
Mesh* FindMesh(const char* name);
// Deletes the mesh at once, without counting users; UnregisterMesh only takes it out of the
// registry.
void ReleaseMesh(Mesh* mesh);
void UnregisterMesh(Mesh* mesh);
void DeleteAllMeshes();
void ReleaseAllMeshes();
int MeshCount();

void SetShadowTextureStage(int stage, int caster);
void DrawIndexedTriangles(int firstVertex, int vertexCount, int firstIndex, int triangleCount);
// The search includes start. DrawShadows passes l + 1 even when l is NoCaster, so start can be 33.
int LowestBitFrom(uint32_t mask, int start);
int CountBits(uint32_t mask);

// Model meshes: the drawable form of one object for one detail level, colour
// row and part mask, as a node tree mirroring the object tree. Drawn through
// the 3D batch (lit per vertex on the processor) or copied into run-time meshes.
#pragma once
#include <cstdint>

#include "graphics/object_node.h"

struct ColourCell;
struct Material;
struct Mesh;

struct ModelVertex {
  uint8_t Limb;     // bone of skinned figures
  uint8_t Marker;   // normal-weight marker while building, 0 afterwards
  uint8_t Mapping;  // the texture mapping it was textured with
  uint8_t Flags;    // bits 6-7 darkening shift, bit 0 mirrored side
  FixedVec Position;
  FixedVec Normal;  // length 65536 or zero
  float U, V;
  const ColourCell* Colour;
};

struct ModelMeshTriangle {
  enum { Marked = 0x2000 };
  uint16_t V[3];
  uint16_t Flags;
  const ColourCell* Colour;
  FixedVec Normal;
};

struct ModelPart {
  enum { Sky = 1, AlphaBlended = 0x20, Plain = 0x40, Skin = 0x80 };
  uint8_t Flags;
  Material* Mat;
  int32_t VertexCount, TriangleCount;
};

// 0 or 6 m (16.16): the garage's lifted view; draws go through DrawHierarchy.
extern int32_t GarageViewLift;
// Set by a caller that wants transforms without anything emitted.
extern int EmitSuppressed;

class ModelMesh : public ObjectNode {
 public:
  ~ModelMesh() override { ModelMesh::Free(); }
  void Reset() override;
  int GetKind() override { return 1; }
  int GetTriangleVertices(int index, const FixedVec** a, const FixedVec** b, const FixedVec** c) override;
  void Free() override;
  int32_t ComputeRadius() override;
  void SetHighlight(int flag) override;
  void Draw(int drawChildren, const FixedTransform* parent, void* extra) override;
  void DrawWithBones(const FixedTransform* parent, const FixedTransform* bones, int boneCount) override;
  void DrawHierarchy(int drawChildren, const FixedTransform* parent, const FixedTransform* bones, int boneCount,
                     int plainSkins) override;
  void GetXRange(float out[2]) override;

  // Copies the triangles of one pass (alpha-blended parts or the others)
  // into a new element of a run-time mesh.
  static void AddToMesh(ModelMesh* node, Mesh* mesh, int alphaPass);
  // Turns a single-part node into copies of itself rotated about x.
  static void Revolve(ModelMesh* node, int copies);

  int32_t PartCount{};
  ModelPart* Parts{};
  ModelVertex* Vertices{};
  ModelMeshTriangle* Triangles{};
};

void InitModelPart(ModelPart* part);

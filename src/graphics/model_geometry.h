// Where the geometry builder writes one node's vertices, triangles and parts:
// a model mesh node or a static polygon shape.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

struct EObject;
struct Material;
struct ModelLimb;
struct ModelVertex;
struct ModelMeshTriangle;

class GeometryTarget {
 public:
  virtual void Allocate(int vertices, int triangles) = 0;
  // vertex has its texture coordinates; remap gives each build vertex's output index.
  virtual void PutVertex(int index, const ModelVertex& vertex) = 0;
  virtual void PutTriangle(int index, const ModelMeshTriangle& triangle, const int* remap) = 0;
  virtual void SetCounts(int vertices, int triangles) = 0;
  // Parts: cleared, counted, extended when the last has the same material and
  // flags, else appended.
  virtual void ClearParts() = 0;
  virtual int PartCount() = 0;
  virtual void AddPart(uint8_t flags, Material* material, int vertices, int triangles) = 0;

  uint8_t* FirstAlphaPart{};
  uint8_t* AlphaTest{};

 protected:
  ~GeometryTarget() = default;
};

struct GeometrySource {
  EObject* Object;
  int Row;  // colour row
  const ModelLimb* Limbs;
  const FixedTransform* LimbTransforms;
  int32_t ScaleX, ScaleYZ;
};

// Extends the last part when it has the same material and flags, else
// appends one (parts and polygon-shape parts alike).
template <typename Part>
void AddOrJoinPart(Part* parts, int32_t& count, uint8_t flags, Material* material, int vertices, int triangles) {
  Part* last = count ? &parts[count - 1] : nullptr;
  if (last && last->Mat == material && last->Flags == flags) {
    last->VertexCount += vertices;
    last->TriangleCount += triangles;
    return;
  }
  Part& part = parts[count++];
  part.Flags = flags;
  part.Mat = material;
  part.VertexCount = vertices;
  part.TriangleCount = triangles;
}

// One node's geometry for one level: smoothed, shared vertices, mapped
// texture coordinates, parts by surface material.
void BuildGeometry(const GeometrySource& source, GeometryTarget* target, int level, uint32_t partMask,
                   uint32_t markMask);

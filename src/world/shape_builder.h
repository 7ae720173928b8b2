// The one polygon builder of generated world geometry: rings of points
// joined into faces section by section, one part per material.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "world/duplicator.h"

struct LevelLighting;
class PolygonShape;

class ShapeBuilder {
 public:
  enum { MaxVertices = 4096, MaxFaces = 4096, MaxRing = 64, MaxSections = 16 };
  // ring: points per ring in world axes (16.16); normals: one per mapping
  // (16.16 unit); sections from the mappings (points first..last of a ring).
  void Setup(const ShapeMapping* mappings, int mappingCount, int pointsPerRing, const FixedVec* ring,
             const FixedVec* normals, float textureScale);
  // Faces between the previous ring and this one; null closes onto the
  // first ring. A ring that would pass the vertex or face cap is skipped.
  void Generate(const FixedVec* ring, const FixedVec* normals);
  // The built shape, null when it has no faces.
  PolygonShape* EmitDrawable();
  int VertexCount() const { return vertexCount_; }
  int FaceCount() const { return faceCount_; }
  int RingsRefused() const { return refused_; }

 private:
  struct Vertex {
    FixedVec P;
    float N[3];
    float U, V;
    int Section;
  };
  struct Face {
    int V[3];
    int Section;
  };
  void AddRing(const FixedVec* ring, const FixedVec* normals, int ringIndex);
  int mappingCount_{}, points_{};
  ShapeMapping mappings_[MaxSections]{};
  int source_[MaxSections]{};
  float scale_{1};
  int vertexCount_{}, faceCount_{}, rings_{}, refused_{};
  int firstRingStart_{}, lastRingStart_{};
  Vertex vertices_[MaxVertices];
  Face faces_[MaxFaces];
};

// The shared builder.
extern ShapeBuilder TheShapeBuilder;

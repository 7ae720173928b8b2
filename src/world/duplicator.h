// Duplicators: the models that many placed objects share, an object-file
// tree or a generated shape revolved from a profile.
#pragma once
#include <cstdint>

struct BinaryFile;
struct EObject;
class PolygonShape;

struct ShapeMapping {
  int32_t FirstPoint, LastPoint;
  int16_t MaterialIndex;
  int16_t Section[3];
};

struct ShapeProfile {
  int32_t PointCount{};
  float* Points{};  // radius, height pairs, metres
  int32_t MappingCount{};
  ShapeMapping* Mappings{};
  char ProfileName[16]{};
  int32_t Segments{16};
  float DetailDistance{300.0f};

  ~ShapeProfile();
  // The lit shape of a placed object at the transform with the segments;
  // null when it has no faces.
  class PolygonShape* BuildPlacedMesh(const struct FixedTransform& transform, int segments) const;
  // 0 when damaged; materials bounds the mappings' material indexes.
  int Read(BinaryFile& file, int materials);
};

struct Duplicator {
  uint8_t Kind;  // 0 object-file model, 1 generated shape
  uint8_t Bytes[3];
  float Scale;
  float Physics[4];  // contact stiffness, friction, damping, hull mass a square metre
  uint8_t Flags[4];  // [1] movable kind, [2] layout object, [3] pit-lane object
  EObject* Model;
  ShapeProfile* Shape;
  // The drawable that moving objects share, in model axes scaled by Scale;
  // null until built.
  PolygonShape* Drawable;

  int Read(BinaryFile& file, int version, int materials);
  // Builds Drawable when missing; 0 when the model gives nothing to draw.
  int BuildMesh();
  // Releases the drawable (built again when next drawn).
  void FreeMesh();
  // Releases model, shape and drawable.
  void Free();
};

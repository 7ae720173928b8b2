// The base of the node trees built from object files: drawable model meshes
// and collision shapes. A node has a local and a world transform, a detail
// band, a bounding radius and children.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

class ObjectNode {
 public:
  ObjectNode() = default;
  ObjectNode(const ObjectNode&) = delete;
  ObjectNode& operator=(const ObjectNode&) = delete;

  // The twelve operations, in this order.
  virtual void Reset() = 0;
  virtual int GetKind() = 0;  // 1 drawable, 0 collision only
  virtual int GetVertexCount() { return VertexCount; }
  virtual int GetTriangleCount() { return TriangleCount; }
  // The positions of triangle index's corners and 1 for a marked triangle, else 0.
  virtual int GetTriangleVertices(int index, const FixedVec** a, const FixedVec** b, const FixedVec** c) = 0;
  virtual void Free() = 0;
  virtual int32_t ComputeRadius() = 0;
  virtual void SetHighlight(int flag) = 0;
  virtual void Draw(int drawChildren, const FixedTransform* parent, void* extra) = 0;
  virtual void DrawWithBones(const FixedTransform* parent, const FixedTransform* bones, int boneCount) = 0;
  virtual void DrawHierarchy(int drawChildren, const FixedTransform* parent, const FixedTransform* bones,
                             int boneCount, int plainSkins) = 0;
  // Lowest and highest vertex x in metres (0 and 0 without vertices).
  virtual void GetXRange(float out[2]) = 0;
  virtual ~ObjectNode() = default;

  static void Init(ObjectNode* node);
  // Free on the node, then every child freed and deleted, then the child array.
  static void FreeTree(ObjectNode* node);
  // Removes children without triangles, except those of types 6 to 9.
  static void PruneEmptyChildren(ObjectNode* node);

  FixedTransform Local{};
  FixedTransform World{};
  int32_t NearDistance{}, FarDistance{};
  int32_t Radius{};
  int32_t ChildCount{};
  int16_t Type{};
  uint8_t FirstAlphaPart{255};
  uint8_t AlphaTest{};
  int32_t ResetWord{};
  ObjectNode** Children{};
  int32_t VertexCount{}, TriangleCount{};
};

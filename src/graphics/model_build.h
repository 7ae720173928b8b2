// Turning object trees into node trees, collision hulls and bounds. Nothing
// here needs a graphics device: a dedicated host and a drawing client build
// the same node types, positions, hulls and vertex data from the same file.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "graphics/object_node.h"
#include "physics/collision_shape.h"

struct EObject;
class RigidBody;

// One record per node built: the object's position and its three angles.
struct ModelPlacement {
  FixedVec Position;
  int32_t Pitch, Roll, Heading;
};

// A limb of a skinned figure: its first bone, and flag bit 0 for a mirrored
// pair whose twin side takes the next bone.
struct ModelLimb {
  int32_t FirstBone;
  uint32_t Flags;
};

// A collision-only node: points and triangles, nothing drawn.
class ShapeNode : public ObjectNode {
 public:
  ~ShapeNode() override { Shape.Free(); }
  void Reset() override;
  int GetKind() override { return 0; }
  int GetVertexCount() override { return Shape.PointCount; }
  int GetTriangleCount() override { return Shape.TriangleCount; }
  int GetTriangleVertices(int index, const FixedVec** a, const FixedVec** b, const FixedVec** c) override;
  void Free() override { Shape.Free(); }
  int32_t ComputeRadius() override;
  void SetHighlight(int flag) override;
  void Draw(int, const FixedTransform*, void*) override {}
  void DrawWithBones(const FixedTransform*, const FixedTransform*, int) override {}
  void DrawHierarchy(int, const FixedTransform*, const FixedTransform*, int, int) override {}
  void GetXRange(float out[2]) override { Shape.GetXRange(out[0], out[1]); }

  CollisionShape Shape;
};

// The node fields every builder sets from its object: type, local transform,
// detail band of the level, the object's node pointer and the placement record.
void SetNodeFromObject(ObjectNode* node, EObject* object, int level, ModelPlacement** placementList);

void BuildShapeNode(EObject* object, ShapeNode* shapeNode, int level, int colourRow,
                    ModelPlacement** placementList, const ModelLimb* limbs,
                    const FixedTransform* limbTransforms, uint32_t partMask, uint32_t markMask);
// Contact points and hull of a body from the lowest detail level: ": OK" or
// the reason there is no physics (the body is then left as it was).
const char* BuildCollisionShape(EObject* object, RigidBody* body, float scale, uint32_t partMask);
// Bounding sphere of the points that the object's triangles use (twins too).
int32_t ComputeModelBounds(const EObject* object, FixedVec* centre, int32_t* radius);

// Stand-ins until the camera, the model-mesh builder, the mesh registry and the
// model texture lookup arrive (see human_pending.h).
#include "graphics/human_pending.h"

#include <mutex>

#include "graphics/model_build.h"
#include "net/skin_downloads.h"
#include "platform/files.h"


// Until model meshes exist a level is built as a shape node: the same points
// in their bone frames, nothing drawn.
ObjectNode* BuildFigureLevelMesh(EObject* object, int level, int colourRow, const ModelLimb* limbs,
                                 const FixedTransform* limbTransforms, int) {
  ShapeNode* node = new ShapeNode;
  ObjectNode::Init(node);
  BuildShapeNode(object, node, level, colourRow, nullptr, limbs, limbTransforms, 0xffffffffu, 0);
  return node;
}

Mesh* BuildHelmetMesh(const char*, ObjectNode* const*, int) { return nullptr; }
void FreeHelmetMesh(Mesh*) {}

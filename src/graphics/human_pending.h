// Stand-ins for services that other parts of the graphics code provide: the
// camera transform, the model-mesh builder, the run-time mesh registry and the
// model texture lookup. Each has the name and signature of the real one; this
// file and human_pending.cpp go away when those arrive.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"
#include "graphics/model_draw_calls.h"
#include "graphics/view.h"

struct EObject;
struct Material;
struct ModelLimb;
class ObjectNode;
struct Mesh;

// Rows: the camera's right, up and forward axes in world coordinates;
// translation: the world origin in camera space.

// A drawable node tree of one detail level and colour row of an object, with
// every vertex in the bone frame of its limb when limbs are given (the model
// builder's ResolveModelMaterials and BuildModelMesh on a new ModelMesh).
ObjectNode* BuildFigureLevelMesh(EObject* object, int level, int colourRow, const ModelLimb* limbs,
                                 const FixedTransform* limbTransforms, int environment);

// The run-time mesh of the helmet levels: one element per level, opaque parts.
Mesh* BuildHelmetMesh(const char* name, ObjectNode* const* levels, int levelCount);
void FreeHelmetMesh(Mesh* mesh);


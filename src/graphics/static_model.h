// Static world models: an object tree merged into one polygon shape in world
// axes, for placed models that never move.
#pragma once
#include "frame/fixed_point.h"

struct EObject;
struct ModelVertex;
struct PolygonVertex;
class PolygonShape;

// One vertex of a polygon shape: position through the transform, normal
// turned by the rotation (straight up for cells with Extra bit 2), colours
// from LightVertex.
void ConvertStaticVertex(const FixedTransform& shapeTransform, const FixedMatrix& shapeRotation,
                         const ModelVertex& buildVertex, PolygonVertex* shapeVertex);
// Fills shape (emptied first) with the object at one level and colour row,
// its children merged in. The root's materials are resolved by the caller
// (world kind); the children's here. 1 built, 0 refused (nothing changed).
int BuildStaticModel(EObject* object, PolygonShape* shape, const FixedTransform& transform,
                     const FixedMatrix& rotation, int level, int colourRow);
// Builds a child under its parent's transform and merges it into shape.
int BuildStaticChild(EObject* child, PolygonShape* shape, const FixedTransform& transform,
                     const FixedMatrix& rotation, int level, int colourRow);

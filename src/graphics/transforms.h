// The world, view and projection transforms, with the cached world inverse
// that lighting and shadows read.
#pragma once
#include "graphics/matrices.h"

extern Matrix4 WorldMatrix, WorldInverse, ViewMatrix, ProjectionMatrix;
extern float ProjectionWidthFactor, ProjectionNear, ProjectionFar;
// How many inverses SetWorldMatrix has computed (the cache's effect).
extern int WorldInverseCount;

void SetProjection(float widthFactor, float nearZ, float farZ);
void SetViewMatrix(const Matrix4* m);
void SetWorldMatrix(const Matrix4* m);
void ResetWorldTransform();
// Sends the view and projection transforms again (after a device reset).
void ReapplyTransforms();

// Camera-space bounding spheres against the view frustum (16.16 fixed point).
#pragma once
#include <cstdint>

extern int32_t ClipNear;  // 0.25 m at start
extern int32_t ClipFar;   // 8192 m
// The side planes are the view's ClipPlanes (graphics/view.h): normals through the eye, positive inside.

// 256 wholly outside; else bit 0 the near plane and bits 2 to 5 the side
// planes that the sphere crosses (0 wholly inside).
int ClipTestSphere(const int32_t centre[3], int32_t radius);

// Small 16.16 primitives drawn into the 3D batch in camera space (the view
// transform must be the identity): a flat fan facing the camera, the
// eight-sided tube of the suspension links and the three-bar force marker.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

// A fan of eight triangles round point (16.16, view axes) of radius size
// (16.16), facing the camera, in one colour without texture.
void DrawCone(const FixedVec& point, int32_t size, uint32_t colour);
// A tube from a to b (16.16, car axes) of radius metres through the view
// transform. flat: widened along the car's length as a plate; fine: eight
// faces, else four.
void DrawTube(FixedTransform& transform, const FixedVec& a, const FixedVec& b, float radius, int flat, int fine);
// Three bars from a world point (16.16) along the car's axes for a force
// vector: x and y in colourXY, z in colourZ. transform is the car's view
// transform; its translation is left at the marker's place.
void DrawAxisMarker(FixedTransform& transform, const FixedVec& point, const Vec3& vector, float scale,
                    uint32_t colourXY, uint32_t colourZ);

// The track services that placing a car asks for. Until the track world
// offers its own ground search and ray tests, the ground is the plane z = 0
// (the flat test world, or no world at all) and there are no walls.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

// Height (16.16) of the ground below a point.
int32_t GetGroundBelow(int32_t x, int32_t y, int32_t z, int searchFromZero);
// The ground's normal under a position; 1 when the ray met the ground.
int TraceGroundNormal(const FixedVec& position, Vec3* normal);
// A wall between the car's centre and one corner of its box: the hit
// fraction of the corner vector in *t; 1 on a hit.
int TraceWall(const FixedVec& position, float centreHeight, const Vec3& corner, float* t);

// The visible suspension links of open-wheel cars and the wheels' strut points.
#pragma once
#include "frame/fixed_point.h"

class Car;
struct Wheel;

// 16.16 points of a wheel's strut in car axes: hub = the hub point, lower and
// upper = hub -/+ the axle's strut length along the kingpin axis.
void GetStrutSegment(const Car& car, const Wheel& wheel, FixedVec* lower, FixedVec* upper, FixedVec* hub);
// The car's links drawn as lit tubes through its view transform (car to
// camera space); viewPosition is the car's place relative to the camera.
// always: every link, not only those flagged as drawn; near: eight-sided tubes.
void DrawCarParts(const Car& car, FixedTransform& viewTransform, const FixedVec& viewPosition, int always, int near);

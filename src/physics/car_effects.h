// What the car step needs from the graphics options and the race code for its
// tyre smoke, dust and skid marks.
#pragma once
#include <cstdint>

class Car;

// Graphics options: skid marks are laid while the detail setting is 1 or
// less; a wheel gives one particle every round(4 / density) steps.
extern int SkidMarkDetail;
extern float ParticleDensity;

// The car's path follower as the race code keeps it. Node gives the
// follower's current node, or -1 while it has lost its place; Reset puts the
// follower back on the path at the car. Without a race code the car counts as
// at node 0 and a reset does nothing.
struct CarFollowerLink {
  int (*Node)(const Car& car);
  void (*Reset)(Car& car);
};
extern CarFollowerLink FollowerLink;

// Hottest tread lane of the slice under the ground, degrees C.
float ContactSliceTemperature(const Car& car, int wheel);

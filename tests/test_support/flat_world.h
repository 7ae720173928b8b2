// The physics test world: a flat road patch at height 0, 1024 m square
// around the origin by default, written as a world file and loaded through
// the track loader like a venue, with movable placed objects that rest in
// the movable-object grid. Used headless, by the tests and benchmarks of the
// physics.
#pragma once

#include "world/placed_object.h"
#include "world/surface_object.h"
#include "world/world.h"

class FlatWorld {
 public:
  enum { MaxMovables = 256 };

  // The road's east edge may be moved in (metres) to test its end.
  explicit FlatWorld(float eastEdge = 512.0f);
  ~FlatWorld();
  FlatWorld(const FlatWorld&) = delete;
  FlatWorld& operator=(const FlatWorld&) = delete;

  // A movable object built at rest at (x, y, z) metres with the given profile;
  // it enters the grid. Null when the world is full or the profile gives no hull.
  PlacedObject* AddMovable(const BodyProfile& profile, float x, float y, float z, float density = 20.0f);

  World Track;
  SurfaceObject* Ground{};  // the road patch
  SurfaceRecord* Road{};    // its surface: kind 0, flags 0
  PlacedObject Objects[MaxMovables];
  WorldObject* MovableList[MaxMovables]{};
};

// A closed cylinder of radius r and height h standing on its base (14 points,
// 24 faces), like a tyre stack.
BodyProfile CylinderProfile(float r, float h);

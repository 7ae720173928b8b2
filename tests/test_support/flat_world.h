// The least track world: flat ground at height 0 with one road surface over
// the whole 16 x 16 grid (1024 m square around the origin), and movable
// placed objects that rest in the movable-object grid. Used headless, by the
// tests and benchmarks of the physics.
#pragma once

#include "world/ground_object.h"
#include "world/placed_object.h"
#include "world/world.h"

class FlatWorld {
 public:
  enum { MaxMovables = 256 };

  FlatWorld();
  ~FlatWorld();
  FlatWorld(const FlatWorld&) = delete;
  FlatWorld& operator=(const FlatWorld&) = delete;

  // A movable object built at rest at (x, y, z) metres with the given profile;
  // it enters the grid. Null when the world is full or the profile gives no hull.
  PlacedObject* AddMovable(const BodyProfile& profile, float x, float y, float z, float density = 20.0f);

  World Track;
  SurfaceRecord Road{};  // kind 0, flags 0
  GroundObject Ground;
  WorldObject* GroundList[1]{};
  PlacedObject Objects[MaxMovables];
  WorldObject* MovableList[MaxMovables]{};
};

// A closed cylinder of radius r and height h standing on its base (14 points,
// 24 faces), like a tyre stack.
BodyProfile CylinderProfile(float r, float h);

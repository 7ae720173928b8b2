// A headless physics scene for tests and benchmarks: the flat test world, a
// race record and the physics list made current, and free bodies (no owner
// object) built as boxes.
#pragma once
#include <cstdint>

#include "physics/physics_list.h"
#include "physics/rigid_body.h"
#include "race/race.h"
#include "test_support/flat_world.h"

// Contact points and hull of a box of half-sizes hx, hy, hz around the origin.
void BuildBoxHull(RigidBody& body, float hx, float hy, float hz);

class PhysicsScene {
 public:
  enum { MaxFreeBodies = 64 };
  // withWorld 0: no world is loaded (bodies meet the plane z = 0).
  explicit PhysicsScene(int withWorld = 1);
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  // A moving box without owner at (x, y, z) metres, listed.
  RigidBody* AddBox(float x, float y, float z, float half = 0.5f, float density = 20.0f);
  // Sets a resting movable object moving: knocked, out of the grid and listed.
  void Knock(PlacedObject* object);
  void Step(int steps = 1);
  // FNV-1a over every listed body's position, orientation, velocity and momentum.
  uint64_t StateHash() const;

  FlatWorld* Flat{};
  Race RaceRecord;
  PhysicsList List;
  RigidBody FreeBodies[MaxFreeBodies];
  int FreeCount{};
};

// Movable placed objects (cones, tyre stacks and the like): a world object
// that owns a rigid body built at its placed position.
#pragma once
#include <cstdint>

#include "physics/body_profile.h"
#include "world/world_object.h"

class PlacedObject : public WorldObject {
 public:
  ~PlacedObject() override;
  int GetType() override { return 1; }

  // Builds the object's body at its placed position and heading, at rest;
  // drops the body and reports when it has no hull triangle.
  static void BuildPhysics(WorldObject* object);
  // Frees the object's body and its contact arrays.
  static void FreePhysics(WorldObject* object);

  char Name[32]{};
  int32_t PlacedZ{};        // 16.16; X and Y are the placed position
  uint16_t Heading{};       // 16-bit angle
  BodyProfile Profile{};
  float ProfileScale{1.0f};
  float Density{};          // kg per square metre of hull
  float Stiffness{}, Friction{}, Damping{};
};

// Movable placed objects (cones, tyre stacks and the like): a world object
// that owns a rigid body built at its placed position.
#pragma once
#include <cstdint>

#include "physics/body_profile.h"
#include "world/duplicator.h"
#include "world/lit_object.h"

class PlacedObject : public LitObject {
 public:
  enum { LampCarrier = 0x20, Marker = 0x40, PitMarker = 0x80, OwnHeading = 0x200 };
  explicit PlacedObject(int schemes = 0) : LitObject(schemes) {}
  ~PlacedObject() override;
  int GetType() override { return 4; }
  int Read(BinaryFile& file, int version) override;
  void Prepare() override;
  // 2 object-file model, 1 generated shape, 3 none.
  int GetModelKind() override;
  int BuildMesh(int level, int flag) override;
  // The duplicator of the loaded world, null when none.
  const Duplicator* GetDuplicator() const;
  // Rotation by heading, pitch and roll scaled by the duplicator's scale,
  // at (x, y, height).
  void GetTransform(FixedTransform* out) const;

  // Builds the object's body at its placed position and heading, at rest;
  // drops the body and reports when it has no hull triangle.
  static void BuildPhysics(WorldObject* object);
  // Frees the object's body and its contact arrays.
  static void FreePhysics(WorldObject* object);

  char Name[32]{};

 private:
  // Object-file models: the levels and sphere of the model; its shape at
  // the level (1 when there is one).
  void PrepareModel(const Duplicator& d);
  int BuildModelMesh(const Duplicator& d, int level);

 public:
  int32_t PlacedZ{};        // 16.16; X and Y are the placed position
  uint16_t Heading{};       // 16-bit angle
  BodyProfile Profile{};
  float ProfileScale{1.0f};
  float Density{};          // kg per square metre of hull
  float Stiffness{}, Friction{}, Damping{};
  // From the world file.
  float HeadingRadians{}, Pitch{}, Roll{}, Height{};  // radians; metres above zero
  int32_t PlacedFlags{8};
  int16_t DuplicatorIndex{-1};
  uint8_t MarkerIndex{}, SpareByte{};
  // A layout's route object (no model): a start position or a gate (the
  // finish, checkpoint number 0, or checkpoints 1..3) and its half width in
  // metres.
  enum { RouteStart = 1, RouteCheckpoint = 2 };
  uint8_t RouteFlags{}, CheckpointNumber{}, HalfWidth{};
};

// Placed objects: one instance of a duplicator (a model or a generated
// shape) at a position, heading, pitch, roll and height. Those of a movable
// duplicator (cones, tyre stacks) get a rigid body when the world's object
// grid is built (World::BuildGrid, at every race start and layout change):
// at rest the body sits in the grid, once knocked the physics step moves it
// and the race scene draws it at its body (DrawMoving).
//
// For code that places objects (layouts): Create an object, add it to the
// world's objects, then World::RebuildGrid gives it its body; Detach before
// deleting one that the grid may hold (the destructor does it too).
#pragma once
#include <cstdint>

#include "physics/body_profile.h"
#include "world/duplicator.h"
#include "world/lit_object.h"

class PlacedObject : public LitObject {
 public:
  enum { LampCarrier = 0x20, Marker = 0x40, PitMarker = 0x80, OwnHeading = 0x200 };
  explicit PlacedObject(int schemes = 0) : LitObject(schemes) {}
  // Detach, then the lit object's own release.
  ~PlacedObject() override;
  // A prepared object of the world's duplicator at the 16.16 position, the
  // heading (radians) and height (metres), with the flags (8 keeps the shape);
  // null when the index names no duplicator of the current world.
  static PlacedObject* Create(int duplicator, int32_t x, int32_t y, float heading, float height, int flags = 8);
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

  // Builds the object's body at its placed position, heading, pitch and
  // roll, at rest: from the duplicator when it has one (only a movable one
  // gives a body), else from Profile and the physics values set on the
  // object. A hull without triangles leaves no body and shows the model's
  // name with the reason.
  static void BuildPhysics(WorldObject* object);
  // Frees the object's body: out of the world's grid, its movable list and
  // the physics list first.
  static void FreePhysics(WorldObject* object);
  // Whether the object's body has been knocked and is drawn at the body
  // (not at its placed position) until the grid puts it back.
  static bool IsMoving(const WorldObject* object) { return object->Knocked && object->Body && !object->Waiting; }
  // Draws the duplicator's drawable at the body's transform (built when
  // missing); nothing without a body or duplicator.
  void DrawMoving();
  // Frees the object's own shape when it has a duplicator.
  void ReleaseMesh();
  // Cuts the object loose from its duplicator: no duplicator, no baked
  // colours or shape, no body.
  void Detach();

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

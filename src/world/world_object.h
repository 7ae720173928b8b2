// Placed objects of the track world, as the physics sees them.
#pragma once
#include <cstdint>

#include "frame/fixed_point.h"

class RigidBody;
struct HitBlock;
struct BinaryFile;

// A surface of the track: its kind (0..16, the column of the tyre grip table)
// and flag byte (bit 0: contact with it counts as the second contact kind).
struct SurfaceRecord {
  uint8_t Kind;
  uint8_t Flags;
};

class WorldObject {
 public:
  virtual ~WorldObject() = default;
  virtual void Draw() {}
  // Nonzero when the circle of the 16.16 radius around (x, y) may touch it.
  virtual int ContainsPoint(int32_t x, int32_t y, int32_t radius) { return 1; }
  // Records a deeper crossing of the segment (end - spoke .. end) with the
  // object's surface in the hit block. The last four are a wheel's tread hit
  // record, touched-object id, object timer and a third word the object may
  // write; bodies pass null.
  virtual void Collide(const FixedVec& end, const FixedVec& spoke, HitBlock& hit, HitBlock* treadHit,
                       int32_t* touchedObjectId, int32_t* objectTimer, int32_t* objectValue) {}
  // Reads the class body of the object's record; 0 when it is damaged.
  virtual int Read(BinaryFile& file, int version) { return 1; }
  virtual FixedVec GetPosition() { return FixedVec{X, Y, 0}; }
  virtual void SetPosition(const FixedVec& p) {
    X = p.x;
    Y = p.y;
  }
  virtual int GetType() { return 0; }
  virtual int IsLit() { return 0; }
  virtual void Prepare() {}
  virtual int IsSolid() { return 0; }

  // Whether the object belongs to the configuration (1..15; 0 none chosen).
  bool InConfig(int config) const { return (ConfigMask >> (config & 15)) & 1; }
  // Whether it is present in the direction (0 forwards, 1 reversed).
  bool InDirection(int reversed) const { return (DirectionMask >> (reversed & 1)) & 1; }

  int32_t X{}, Y{};           // 16.16, the position on the ground plane
  int32_t CentreX{}, CentreY{}, CentreZ{}, Radius{};  // drawn extent, 16.16, set by Prepare
  uint16_t ConfigMask{0xFFFF};
  uint8_t DirectionMask{3};
  uint8_t RadiusByte{};       // an extra radius in centimetres for the map squares
  uint8_t Knocked{};          // set when its body first moves
  uint8_t Waiting{};          // out of the simulation, waiting to be rebuilt
  uint8_t Exclusion{};        // used by the car's touched-object list
  RigidBody* Body{};          // null for objects without physics
  // Solid objects of the collision grid: bounding box and lowest height, 16.16.
  int32_t MinX{}, MaxX{}, MinY{}, MaxY{}, LowestZ{};
};

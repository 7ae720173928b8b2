// The object factory: the common head of an object record and the class of
// its type id.
#include "frame/binary_file.h"
#include "world/pit_lane_zone.h"
#include "world/placed_object.h"
#include "world/scenery_objects.h"
#include "world/start_grid.h"
#include "world/strip_object.h"
#include "world/surface_object.h"
#include "world/world.h"

// Turns one object record into an object: CreateWorldObject reads the common head, MakeObject
// picks the class by type id, and the object's own Read takes the rest. An unknown type gives
// null, which the loader treats as damage.
static WorldObject* MakeObject(int type, int schemes) {
  switch (type) {
    case 4: return new PlacedObject(schemes);
    case 5: return new ModelObject();
    case 6: return new PersonObject();
    case 7: return new PitLaneZone();
    case 8: return new StripObject();
    case 9: return new SurfaceObject(schemes);
    case 10: return new CameraObject();
    case 11: return new TreeObject();
    case 13: return new CrowdObject();
    case 14: return new ClothBanner();
    case 15: return new StartGrid();
    default: return nullptr;
  }
}

WorldObject* CreateWorldObject(BinaryFile& file, int version, int schemes) {
  const int type = file.ReadByte();
  const int flags = file.ReadByte();
  const int configs = file.ReadShort() & 0xFFFF;
  int radiusByte = 0;
  // Bit 7 announces four more bytes, of which only the first is kept.
  if (flags & 0x80) {
    radiusByte = file.ReadByte();
    file.ReadByte(), file.ReadByte(), file.ReadByte();
  }
  int32_t x = 0, y = 0;
  // Surfaces have no position in the file, so theirs stays 0, 0.
  if (type != 9) {
    x = file.ReadInt();
    y = file.ReadInt();
  }
  if (file.PastEnd) return nullptr;
  WorldObject* object = MakeObject(type, schemes);
  if (!object) return nullptr;
  object->X = x;
  object->Y = y;
  object->ConfigMask = (uint16_t)configs;
  object->DirectionMask = (uint8_t)(flags & 3);
  object->RadiusByte = (uint8_t)radiusByte;
  // The caller owns the result, so an object that fails is deleted here.
  if (!object->Read(file, version) || file.PastEnd) {
    delete object;
    return nullptr;
  }
  return object;
}

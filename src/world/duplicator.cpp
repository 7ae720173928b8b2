/*
 * Reads the shared models of a world and frees them; Duplicator::Read hands a generated shape's
 * profile to ShapeProfile::Read. A failed read leaves its allocations in place, so Free is still
 * needed after it.
 */
#include "world/duplicator.h"

#include <cstring>

#include "frame/binary_file.h"
#include "graphics/object_file.h"
#include "world/polygon_shape.h"
#include "world/world_reading.h"

ShapeProfile::~ShapeProfile() {
  delete[] Points;
  delete[] Mappings;
}

int ShapeProfile::Read(BinaryFile& file, int materials) {
  ReadWorldName(file, ProfileName, 16);
  Segments = file.ReadInt();
  DetailDistance = file.ReadFloat();
  PointCount = file.ReadInt();
  // Checked before the count sizes an allocation; a point is two 4-byte floats. The comma
  // expression zeroes the count and returns 0.
  if (!WorldCountFits(file, PointCount, 8)) return PointCount = 0, 0;
  Points = PointCount ? new float[(size_t)PointCount * 2] : nullptr;
  for (int i = 0; i < PointCount * 2; ++i) Points[i] = file.ReadFloat();
  MappingCount = file.ReadInt();
  if (!WorldCountFits(file, MappingCount, 16)) return MappingCount = 0, 0;
  Mappings = MappingCount ? new ShapeMapping[MappingCount] : nullptr;
  for (int i = 0; i < MappingCount; ++i) {
    ShapeMapping& m = Mappings[i];
    m.MaterialIndex = (int16_t)file.ReadShort();
    for (int16_t& s : m.Section) s = (int16_t)file.ReadShort();
    m.FirstPoint = file.ReadInt();
    m.LastPoint = file.ReadInt();
    // LastPoint is itself an index: with 4 points, 0..3 passes and 0..4 fails.
    if (m.MaterialIndex < 0 || m.MaterialIndex >= materials || m.FirstPoint < 0 || m.LastPoint >= PointCount ||
        m.FirstPoint > m.LastPoint)
      return 0;
  }
  return !file.PastEnd;
}

// The record is reset without releasing anything, so it must own nothing when this is called.
int Duplicator::Read(BinaryFile& file, int version, int materials) {
  *this = Duplicator{};
  Kind = (uint8_t)file.ReadByte();
  file.ReadBytes(Bytes, 3);
  Scale = file.ReadFloat();
  for (float& v : Physics) v = file.ReadFloat();
  file.ReadBytes(Flags, 4);
  if (file.PastEnd || Flags[1] > 2) return 0;
  if (Kind == 0) {
    Model = new EObject();
    EObject::Clear(Model);
    if (!EObject::Read(Model, file, version, 1)) return 0;
  } else if (Kind == 1) {
    Shape = new ShapeProfile();
    if (!Shape->Read(file, materials)) return 0;
  } else {
    return 0;
  }
  return !file.PastEnd;
}

void Duplicator::FreeMesh() {
  delete Drawable;
  Drawable = nullptr;
}

void Duplicator::Free() {
  FreeMesh();
  if (Model) {
    EObject::Free(Model);
    delete Model;
  }
  delete Shape;
  // Nulled so that a second Free does nothing.
  Model = nullptr;
  Shape = nullptr;
}

/*
 * Owns the lighting records of a lit object, one per light scheme, and reads their baked colours
 * from a file. Records have to be allocated before ReadLighting can fill them, and each holds
 * either four levels of arrays or none. Freeing goes through FreeLevels, which leaves a record
 * ready to be filled again.
 */
#include "world/lit_object.h"

#include "frame/binary_file.h"
#include "world/polygon_shape.h"
#include "world/world_reading.h"

LitObject::LitObject(int schemes) {
  if (schemes > 0) AllocateLighting(schemes);
}

LitObject::~LitObject() {
  ReleaseShape();
  FreeLighting();
}

void LitObject::AllocateLighting(int schemes) {
  FreeLighting();
  SchemeCount = schemes;
  Lighting = schemes > 0 ? new LightingRecord[schemes]() : nullptr;
}

static void FreeLevels(LightingRecord& record) {
  if (!record.Levels) return;
  for (int level = 0; level < 4; ++level)
    for (int32_t* data : record.Levels[level].Data) delete[] data;
  delete[] record.Levels;
  record.Levels = nullptr;
}

void LitObject::FreeLighting() {
  for (int i = 0; i < SchemeCount; ++i) FreeLevels(Lighting[i]);
  delete[] Lighting;
  Lighting = nullptr;
  SchemeCount = 0;
}

void LitObject::ResetLighting() {
  ReleaseShape();
  // FreeLighting sets SchemeCount to 0, so the number has to be saved to allocate the same records
  // again.
  const int schemes = SchemeCount;
  FreeLighting();
  AllocateLighting(schemes);
  Prepare();
}

int LitObject::ReadLighting(int scheme, BinaryFile& file, int version) {
  if (scheme < 0 || scheme >= SchemeCount) return 0;
  LightingRecord& record = Lighting[scheme];
  FreeLevels(record);
  record.Flags = file.ReadInt();
  int counts = 0;
  if (record.Flags & 1) {
    // The zeroed levels let FreeLevels delete arrays that were never read, as happens when a
    // damaged count ends the reading early.
    record.Levels = new LevelLighting[4]();
    for (int level = 0; level < 4; ++level) {
      LevelLighting& l = record.Levels[level];
      for (int k = 0; k < 3; ++k) {
        const int count = file.ReadInt();
        if (k == 2 && count) l.Extra = file.ReadInt();
        if (!WorldCountFits(file, count, 4)) return 0;
        l.Count[k] = count;
        counts |= count;
        if (count) {
          l.Data[k] = new int32_t[count];
          for (int i = 0; i < count; ++i) l.Data[k][i] = file.ReadInt();
        }
      }
    }
  }
  record.Brightness = file.ReadFloat();
  // The counts are ORed together, so this is true only when all twelve arrays are empty; the
  // levels are then dropped and GetLighting returns null for the scheme.
  if (!counts) {
    FreeLevels(record);
    record.Flags = 0;
  } else {
    record.Flags |= 2;
  }
  (void)version;
  return !file.PastEnd;
}

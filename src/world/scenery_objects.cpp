/*
 * Fills scenery objects from a binary world file, one record a call. The fields have no tags, so
 * they must be read in exactly this order, and values that are not kept still have to be read to
 * leave the file at the next record. The result is 0 when the file ran out, and the fields may
 * then be partly filled.
 */
#include "world/scenery_objects.h"

#include "frame/binary_file.h"
#include "frame/index_list.h"

int ModelObject::Read(BinaryFile& file, int) {
  Height = file.ReadFloat();
  ExtraValue = file.ReadInt();
  DuplicatorIndex = file.ReadInt();
  return !file.PastEnd;
}

int PersonObject::Read(BinaryFile& file, int) {
  KeptValue = file.ReadInt();
  Heading = file.ReadFloat();
  Height = file.ReadFloat();
  return !file.PastEnd;
}

int CameraObject::Read(BinaryFile& file, int version) {
  Flags = file.ReadInt();
  Height = file.ReadFloat();
  Heading = file.ReadFloat();
  Pitch = file.ReadFloat();
  Zoom = file.ReadFloat();
  // Without bit 2 these three are not in the record and keep the values they had.
  if (Flags & 4) {
    FarDistance = file.ReadFloat();
    NearZoom = file.ReadFloat();
    NearDistance = file.ReadFloat();
  }
  // Records up to version 226 end with an index list, read only to get past it.
  if (version <= 226) {
    IndexList dropped;
    if (!dropped.Read(&file, version)) return 0;
  }
  return !file.PastEnd;
}

int TreeObject::Read(BinaryFile& file, int version) {
  if (version > 192) FirstValue = file.ReadInt();
  if (version > 193) LeafRing = file.ReadInt();
  TrunkHeight = file.ReadFloat();
  TrunkHalfWidth = file.ReadFloat();
  BranchFactor = file.ReadFloat();
  if (version <= 144) file.ReadFloat();
  Spread = file.ReadInt();
  Seed = file.ReadInt();
  LeafCount = file.ReadInt();
  ClusterWidth = file.ReadFloat();
  ClusterHeight = file.ReadFloat();
  BaseHeight = file.ReadFloat();
  DetailDistance = file.ReadFloat();
  if (version < 146) {
    if (Spread < 2) Spread = 2;
    // Old leaf counts are rounded up to a power of two, at most 256: 100 becomes 128, 300 becomes
    // 256 and 0 becomes 1.
    int count = 1;
    while (count < LeafCount && count < 256) count <<= 1;
    LeafCount = count;
  }
  Flags = file.ReadInt();
  file.ReadBytes(TrunkColour, 4);
  file.ReadBytes(LeafColour, 4);
  return !file.PastEnd;
}

int CrowdObject::Read(BinaryFile& file, int) {
  Flags = file.ReadInt();
  PoseGroup = file.ReadInt();
  Heading = file.ReadFloat();
  Length = file.ReadFloat();
  StartHeight = file.ReadFloat();
  EndHeight = file.ReadFloat();
  StartPose = file.ReadFloat();
  EndPose = file.ReadFloat();
  return !file.PastEnd;
}

int ClothBanner::Read(BinaryFile& file, int) {
  Flags = file.ReadInt();
  TopHeight = file.ReadFloat();
  Width = file.ReadFloat();
  Height = file.ReadFloat();
  // Written as a negated test so that a NaN, too, ends up at the minimum.
  if (!(Width > 1.2f)) Width = 1.2f;
  if (!(Height > 0.6f)) Height = 0.6f;
  MaterialIndex = (int16_t)file.ReadShort();
  file.ReadShort();
  return !file.PastEnd;
}

/*
 * Reads a tree of objects from a file or a memory image into EObject records. LoadModelFile and
 * LoadModelImage open the data and pass through ReadRoot to EObject::Read, where ReadRecord fills
 * one object and calls itself for the children. Each count is checked before its array is
 * allocated, and each record's indices are checked before its children are read. One bad record
 * fails the whole tree, which is then freed and cleared. CurrentCarCode has to be set before the
 * read, because texture names take it in as they are read.
 */
#include "graphics/object_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frame/binary_file.h"
#include "physics/collision_shape.h"
#include "platform/message_box.h"

char CurrentCarCode[4] = "";

namespace {

// Object files come from players too: every count is held against the bytes
// that are left and every index against its list before anything is built.
const int kMinChildRecord = 68;  // a record with no levels, points, cells or lists
// The top record has depth 0, so a record at depth 32 is accepted only without children. This
// bounds the recursion here and in EObject::Free.
const int kMaxDepth = 32;        // children inside children

// In stream mode the answer is the largest value, so Fits then refuses only negative counts and
// the PastEnd tests catch a short file.
int64_t BytesLeft(const BinaryFile& file) {
  if (file.Mode == BinaryFile::StreamMode) return INT64_MAX;
  return file.ReadPtr && file.ReadPtr < file.ReadEnd ? file.ReadEnd - file.ReadPtr : 0;
}

// The product is taken in 64 bits so that a large count cannot wrap to a small size. For example,
// 100 entries of 20 bytes need 2000 bytes left.
bool Fits(const BinaryFile& file, int64_t count, int64_t size) {
  return count >= 0 && count * size <= BytesLeft(file);
}

// The mask drops a sign extension: 0xffff counts as 65535, not -1.
int ReadUnsignedShort(BinaryFile& file) { return file.ReadShort() & 0xffff; }

// fileSize is the size of an entry in the file, which may differ from sizeof(T). A count of zero
// succeeds with a null array.
template <typename T>
bool ReadCountedList(ModelList<T>& list, BinaryFile& file, int fileSize, void (*readOne)(T*, BinaryFile&)) {
  const int count = file.ReadInt();
  if (file.PastEnd || !Fits(file, count, fileSize)) return false;
  // Count and pointer are stored before the entries are read, so that after a failure
  // EObject::Free still finds the array.
  list.Count = count;
  list.Items = count ? new T[count]() : nullptr;
  for (int i = 0; i < count; ++i) readOne(&list.Items[i], file);
  return !file.PastEnd;
}

void ReadMapping(TextureMapping* mapping, BinaryFile& file) {
  file.ReadBlock(mapping, (int)sizeof(TextureMapping));
}

// Every reference that the editing passes and the builders follow is in range.
bool IndicesInRange(const EObject* o) {
  for (int i = 0; i < o->Surfaces.Count; ++i) {
    const ModelSurface& s = o->Surfaces.Items[i];
    // An object with surfaces therefore needs at least one texture.
    if (s.Orientation > 7 || s.TextureIndex >= o->Textures.Count) return false;
  }
  for (int i = 0; i < o->Mappings.Count; ++i) {
    const TextureMapping& m = o->Mappings.Items[i];
    if (m.FrontSurface < 0 || m.FrontSurface >= o->Surfaces.Count) return false;
    if (m.BackSurface < 0 || m.BackSurface >= o->Surfaces.Count) return false;
  }
  for (int i = 0; i < o->TriangleCount; ++i) {
    const ModelTriangle& t = o->Triangles[i];
    if (t.Part >= ModelPartCount || t.Column >= o->Colours.Columns || o->Colours.Rows == 0) return false;
    // The mask takes off the twin bit, so 0x8003 is tested as point 3.
    for (int k = 0; k < 3; ++k)
      if ((t.Refs[k] & ModelTriangle::PointMask) >= o->PointCount) return false;
    // All rows are checked, not just the first, because a mesh can be built for another colour
    // row.
    for (int r = 0; r < o->Colours.Rows; ++r)
      if (o->Colours.Cell(r, t.Column)->Mapping >= o->Mappings.Count) return false;
  }
  return true;
}

// Returns 0 at the first problem and leaves what it has allocated in the object; EObject::Read
// releases it from the top of the tree.
int ReadRecord(EObject* o, BinaryFile& file, int version, int rootFlag, int depth) {
  file.ReadBytes(o->Name, 16);
  o->Name[15] = 0;
  o->Flags = (int16_t)file.ReadShort();
  o->Type = (int16_t)file.ReadShort();
  const int levels = file.ReadShort();
  const int groups = ReadUnsignedShort(file);
  if (file.PastEnd || levels < 0 || levels > ModelMaxLevels) return 0;
  o->LevelCount = (int16_t)levels;
  o->GroupCount = (uint16_t)groups;
  for (int i = 0; i < levels; ++i) o->LevelDistance[i] = file.ReadInt();
  const int points = ReadUnsignedShort(file);
  const int triangles = ReadUnsignedShort(file);
  const int children = ReadUnsignedShort(file);
  o->Hidden = (uint8_t)file.ReadShort();
  o->Pitch = (int16_t)file.ReadShort();
  o->Roll = (int16_t)file.ReadShort();
  o->Heading = (int16_t)file.ReadShort();
  o->SpareAngle = (int16_t)file.ReadShort();
  o->Position.x = file.ReadInt();
  o->Position.y = file.ReadInt();
  o->Position.z = file.ReadInt();
  // Children are read with rootFlag 0, so they keep their hidden state and angles.
  if (rootFlag) {
    o->Hidden = 0;
    o->Pitch = o->Roll = o->Heading = 0;
  }
  // Points take 16 bytes in the file, triangles 12 and group words 4. 100 points, 50 triangles and
  // 3 group words need 1600 + 600 + 12 = 2212 bytes, or nothing is allocated.
  if (file.PastEnd || !Fits(file, (int64_t)points * 16 + (int64_t)triangles * 12 + (int64_t)groups * 4, 1) ||
      !Fits(file, children, kMinChildRecord) || (children && depth >= kMaxDepth))
    return 0;
  o->PointCount = (uint16_t)points;
  o->TriangleCount = (uint16_t)triangles;
  o->ChildCount = (uint16_t)children;
  o->Points = points ? new ModelPoint[points]() : nullptr;
  o->Triangles = triangles ? new ModelTriangle[triangles]() : nullptr;
  o->GroupWords = groups ? new uint32_t[groups]() : nullptr;
  o->Children = children ? new EObject[children]() : nullptr;

  if (!ColourTable::Read(&o->Colours, file, version)) return 0;
  // Points are read field by field because ModelPoint also holds run-time members that the file
  // lacks; the two skipped bytes fill the entry to 16.
  for (int i = 0; i < points; ++i) {
    ModelPoint& p = o->Points[i];
    p.Flags = (uint8_t)file.ReadByte();
    p.Limb = (uint8_t)file.ReadByte();
    file.ReadByte();
    file.ReadByte();
    p.Position.x = file.ReadInt();
    p.Position.y = file.ReadInt();
    p.Position.z = file.ReadInt();
  }
  // One block will do here, since the struct has exactly the 12-byte file layout.
  if (triangles) file.ReadBlock(o->Triangles, triangles * (int)sizeof(ModelTriangle));
  if (groups) file.ReadBlock(o->GroupWords, groups * 4);
  if (file.PastEnd) return 0;
  if (!ModelTextureList::Read(&o->Textures, file) || !ModelSurfaceList::Read(&o->Surfaces, file) ||
      !TextureMappingList::Read(&o->Mappings, file))
    return 0;
  // Only the top record carries part names, and only from version 249 on. Older files get "main"
  // for part 0.
  if (depth == 0) {
    if (version > 248) {
      file.ReadBytes(o->PartNames, (int)sizeof o->PartNames);
      for (auto& name : o->PartNames) name[7] = 0;
    } else {
      memcpy(o->PartNames[0], "main", 5);
    }
  }
  if (file.PastEnd || !IndicesInRange(o)) return 0;
  for (int i = 0; i < children; ++i)
    if (!ReadRecord(&o->Children[i], file, version, 0, depth + 1)) return 0;
  return 1;
}

}  // namespace

// The local name has a 17th byte so that a full 16-character name still ends in zero. With the
// code "abc", the entry "door" becomes "abc_door"; the longest result, 3 + 1 + 16 characters and
// the zero, just fills the 21 bytes of Name.
void ModelTexture::Read(ModelTexture* texture, BinaryFile& file) {
  texture->Flags = (uint8_t)file.ReadByte();
  file.ReadBytes(texture->Spare, 3);
  char name[17] = {};
  file.ReadBytes(name, 16);
  memset(texture->Name, 0, sizeof texture->Name);
  if (texture->Flags & CarCodeBit)
    snprintf(texture->Name, sizeof texture->Name, "%.3s_%s", CurrentCarCode, name);
  else
    memcpy(texture->Name, name, 16);
}

// The entry is 16 name bytes and 8 single bytes. Mat is not in the file and stays null until
// materials are resolved.
void ModelSurface::Read(ModelSurface* surface, BinaryFile& file) {
  file.ReadBytes(surface->Name, 16);
  surface->Name[15] = 0;
  uint8_t bytes[8];
  file.ReadBytes(bytes, 8);
  surface->Flags = bytes[0];
  surface->Orientation = bytes[1];
  surface->TextureIndex = bytes[2];
  surface->Sky = bytes[3];
  surface->UScale = bytes[4];
  surface->VScale = bytes[5];
  surface->UOffset = bytes[6];
  surface->VOffset = bytes[7];
  surface->Mat = nullptr;
}

int ModelTextureList::Read(ModelTextureList* list, BinaryFile& file) {
  return ReadCountedList<ModelTexture>(*list, file, 20, ModelTexture::Read);
}
int ModelSurfaceList::Read(ModelSurfaceList* list, BinaryFile& file) {
  return ReadCountedList<ModelSurface>(*list, file, 24, ModelSurface::Read);
}
int TextureMappingList::Read(TextureMappingList* list, BinaryFile& file) {
  if (!ReadCountedList<TextureMapping>(*list, file, 44, ReadMapping)) return 0;
  // The raw block also fills Name and Marker. A marker left set would make ApplyMirrorFlags mirror
  // a mapping that no triangle asked for.
  for (int i = 0; i < list->Count; ++i) {
    list->Items[i].Name[15] = 0;
    list->Items[i].Marker = 0;
  }
  return 1;
}

// Releases nothing: an object that owns arrays must go through Free first.
void EObject::Clear(EObject* object) { memset((void*)object, 0, sizeof *object); }

// Each pointer must be null or owned, so an object has to be cleared before its first use.
// Children are freed before the array that holds them.
void EObject::Free(EObject* object) {
  ColourTable::Free(&object->Colours);
  delete[] object->Points;
  delete[] object->Triangles;
  delete[] object->GroupWords;
  object->Points = nullptr;
  object->Triangles = nullptr;
  object->GroupWords = nullptr;
  for (int i = 0; i < object->ChildCount && object->Children; ++i) Free(&object->Children[i]);
  delete[] object->Children;
  object->Children = nullptr;
  object->PointCount = object->TriangleCount = object->ChildCount = 0;
  // The template deduces the entry type, so this one function serves all three lists.
  ModelTextureList::Free(&object->Textures);
  ModelTextureList::Free(&object->Surfaces);
  ModelTextureList::Free(&object->Mappings);
}

int EObject::Read(EObject* object, BinaryFile& file, int version, int rootFlag) {
  if (ReadRecord(object, file, version, rootFlag, 0)) return 1;
  Free(object);
  Clear(object);
  return 0;
}

// Only the top object loses its twin bit; children keep theirs.
static int ReadRoot(EObject* object, BinaryFile& file, int version, int rootFlag) {
  if (!EObject::Read(object, file, version, rootFlag)) return 0;
  if (rootFlag) object->Flags &= ~EObject::MirrorTwinBit;
  return 1;
}

int LoadModelFile(EObject* object, Screen* screen, const char* path, int rootFlag) {
  BinaryFile file;
  int reserved = 0, version = 0;
  if (!file.Open(screen, path, "ZNEOBJ", &reserved, &version, ModelFileVersion, 0)) return 0;
  const int ok = ReadRoot(object, file, version, rootFlag);
  file.Close();
  if (!ok && screen) {
    char text[300];
    snprintf(text, sizeof text, "%s %s", "Could not open file :", path);
    MessageBoxA(nullptr, text, "", MB_OK | MB_ICONINFORMATION);
  }
  return ok;
}

// OpenMemory is not given the newest version, so it is compared here. Failure shows no message.
int LoadModelImage(EObject* object, const void* image, int size, int rootFlag) {
  if (!image || size < 8 || memcmp(image, "ZNEOBJ", 6) != 0) return 0;
  BinaryFile file;
  int reserved = 0, version = 0;
  file.OpenMemory(image, size, &reserved, &version);
  const int ok = version <= ModelFileVersion && ReadRoot(object, file, version, rootFlag);
  file.Close();
  return ok;
}

// A twin's shape point directly follows that of its point. Reference 0x8005 gives Shape + 1 of
// point 5 if that point has a twin, otherwise Shape itself. The shape builder must have set Shape
// before.
ShapePoint* GetPointVertex(const EObject* object, uint16_t reference) {
  const ModelPoint& p = object->Points[reference & ModelTriangle::PointMask];
  return p.Shape + ((reference & ModelTriangle::TwinReference) && p.HasTwin() ? 1 : 0);
}

// Ignores bit 15: references 5 and 0x8005 both give the twin, or the point itself when it has
// none.
ShapePoint* GetPointTwinVertex(const EObject* object, uint16_t reference) {
  const ModelPoint& p = object->Points[reference & ModelTriangle::PointMask];
  return p.Shape + (p.HasTwin() ? 1 : 0);
}

/*
 * Writes an object tree depth first: each record holds its own fields and lists, followed by the
 * records of its children. WriteModelFile opens the file, starts the recursion at the root and
 * returns what Close reports. The counts go out ahead of the data they measure, so the order of
 * the writes is the file format.
 */
#include "object_file_writer.h"

#include "frame/binary_file.h"
#include "graphics/object_file.h"

void WriteModelRecord(const EObject* o, BinaryFile& f, int version, int isRoot) {
  f.WriteString(o->Name, 16);
  f.WriteShort(o->Flags);
  f.WriteShort(o->Type);
  f.WriteShort(o->LevelCount);
  f.WriteShort(o->GroupCount);
  for (int i = 0; i < o->LevelCount; ++i) f.WriteInt(o->LevelDistance[i]);
  f.WriteShort(o->PointCount);
  f.WriteShort(o->TriangleCount);
  f.WriteShort(o->ChildCount);
  f.WriteShort(o->Hidden);
  f.WriteShort(o->Pitch);
  f.WriteShort(o->Roll);
  f.WriteShort(o->Heading);
  f.WriteShort(o->SpareAngle);
  f.WriteInt(o->Position.x);
  f.WriteInt(o->Position.y);
  f.WriteInt(o->Position.z);
  f.WriteShort(o->Colours.Rows);
  f.WriteShort(o->Colours.Columns);
  if (o->Colours.Rows * o->Colours.Columns > 0)
    f.WriteBytes(o->Colours.Cells, o->Colours.Rows * o->Colours.Columns * (int)sizeof(ColourCell));
  // Points go out field by field, with two zero bytes between the flags and the position.
  for (int i = 0; i < o->PointCount; ++i) {
    const ModelPoint& p = o->Points[i];
    f.WriteByte(p.Flags);
    f.WriteByte(p.Limb);
    f.WriteByte(0);
    f.WriteByte(0);
    f.WriteInt(p.Position.x);
    f.WriteInt(p.Position.y);
    f.WriteInt(p.Position.z);
  }
  // Triangles are written as they lie in memory, so changing ModelTriangle changes the format.
  if (o->TriangleCount) f.WriteBytes(o->Triangles, o->TriangleCount * (int)sizeof(ModelTriangle));
  for (int i = 0; i < o->GroupCount; ++i) f.WriteInt((int)o->GroupWords[i]);
  f.WriteInt(o->Textures.Count);
  for (int i = 0; i < o->Textures.Count; ++i) {
    const ModelTexture& t = o->Textures.Items[i];
    f.WriteByte(t.Flags);
    f.WriteBytes(t.Spare, 3);
    // Skips the prefix: "XXX_body" in memory is written as "body".
    f.WriteString((t.Flags & ModelTexture::CarCodeBit) ? t.Name + 4 : t.Name, 16);
  }
  f.WriteInt(o->Surfaces.Count);
  for (int i = 0; i < o->Surfaces.Count; ++i) {
    const ModelSurface& s = o->Surfaces.Items[i];
    f.WriteString(s.Name, 16);
    // The file order of these bytes is fixed here, whatever the order of the struct's members.
    const unsigned char bytes[8] = {s.Flags,  s.Orientation, s.TextureIndex, s.Sky,
                                    s.UScale, s.VScale,      s.UOffset,      s.VOffset};
    f.WriteBytes(bytes, 8);
  }
  f.WriteInt(o->Mappings.Count);
  for (int i = 0; i < o->Mappings.Count; ++i) {
    // Works on a copy, so the marker is zeroed in the file but kept in the object.
    TextureMapping m = o->Mappings.Items[i];
    m.Marker = 0;
    f.WriteBytes(&m, (int)sizeof m);
  }
  // Part names appear once per file, and only from version 249 on.
  if (isRoot && version > 248) f.WriteBytes(o->PartNames, (int)sizeof o->PartNames);
  for (int i = 0; i < o->ChildCount; ++i) WriteModelRecord(&o->Children[i], f, version, 0);
}

int WriteModelFile(const EObject* root, const char* path, int version) {
  BinaryFile file;
  // Nothing else is attempted when the file cannot be created.
  if (!file.Create(nullptr, path, "ZNEOBJ", 0, version)) return 0;
  WriteModelRecord(root, file, version, 1);
  return file.Close();
}

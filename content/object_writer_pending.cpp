/*
 * Writes one object record and then its children by recursion, into a file the caller has already
 * opened. WriteModelRecord sends the header, colour cells, points, triangles and group words, and
 * leaves textures, surfaces and mappings to WriteLists. The calls must keep this order, since the
 * position of a field in the stream is all that identifies it.
 */
#include "object_writer_pending.h"

#include "frame/binary_file.h"
#include "graphics/object_file.h"

namespace {

void WriteHeaderFields(const EObject* o, BinaryFile& f) {
  f.WriteString(o->Name, 16);
  // The casts give the braced list one element type; its order is the file order.
  for (int v : {(int)o->Flags, (int)o->Type, (int)o->LevelCount, (int)o->GroupCount}) f.WriteShort(v);
  for (int i = 0; i < o->LevelCount; ++i) f.WriteInt(o->LevelDistance[i]);
  // The point, triangle and child counts written here tell how many entries follow later in the
  // record.
  for (int v : {(int)o->PointCount, (int)o->TriangleCount, (int)o->ChildCount, (int)o->Hidden, (int)o->Pitch,
                (int)o->Roll, (int)o->Heading, (int)o->SpareAngle})
    f.WriteShort(v);
  f.WriteInt(o->Position.x);
  f.WriteInt(o->Position.y);
  f.WriteInt(o->Position.z);
}

void WriteLists(const EObject* o, BinaryFile& f) {
  f.WriteInt(o->Textures.Count);
  for (int i = 0; i < o->Textures.Count; ++i) {
    const ModelTexture& t = o->Textures.Items[i];
    f.WriteByte(t.Flags);
    f.WriteBytes(t.Spare, 3);
    f.WriteString(t.Name, 16);
  }
  f.WriteInt(o->Surfaces.Count);
  for (int i = 0; i < o->Surfaces.Count; ++i) {
    const ModelSurface& s = o->Surfaces.Items[i];
    f.WriteString(s.Name, 16);
    for (int b : {s.Flags, s.Orientation, s.TextureIndex, s.Sky, s.UScale, s.VScale, s.UOffset, s.VOffset})
      f.WriteByte(b);
  }
  f.WriteInt(o->Mappings.Count);
  // The mappings go out as one block, so the memory layout of TextureMapping is the layout in the
  // file.
  if (o->Mappings.Count) f.WriteBytes(o->Mappings.Items, o->Mappings.Count * (int)sizeof(TextureMapping));
}

}  // namespace

void WriteModelRecord(const EObject* o, BinaryFile& f, int version, int isRoot) {
  WriteHeaderFields(o, f);
  f.WriteShort(o->Colours.Rows);
  f.WriteShort(o->Colours.Columns);
  // With no rows or no columns, only the two counts are written.
  if (o->Colours.Rows && o->Colours.Columns)
    f.WriteBytes(o->Colours.Cells, o->Colours.Rows * o->Colours.Columns * (int)sizeof(ColourCell));
  for (int i = 0; i < o->PointCount; ++i) {
    const ModelPoint& p = o->Points[i];
    f.WriteByte(p.Flags);
    f.WriteByte(p.Limb);
    f.WriteShort(0);
    f.WriteInt(p.Position.x);
    f.WriteInt(p.Position.y);
    f.WriteInt(p.Position.z);
  }
  if (o->TriangleCount) f.WriteBytes(o->Triangles, o->TriangleCount * (int)sizeof(ModelTriangle));
  for (int i = 0; i < o->GroupCount; ++i) f.WriteInt((int)o->GroupWords[i]);
  WriteLists(o, f);
  if (isRoot && version > 248) f.WriteBytes(o->PartNames, (int)sizeof o->PartNames);
  // Children pass 0 for isRoot, so they carry no part names.
  for (int i = 0; i < o->ChildCount; ++i) WriteModelRecord(&o->Children[i], f, version, 0);
}

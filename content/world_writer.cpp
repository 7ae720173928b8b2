/*
 * Turns a World into a flat sequence of fields that a loader has to read back in exactly the same
 * order. WriteWorldFile checks the world, opens one stream or two, and passes materials,
 * duplicators, light schemes, objects and lighting to small writers. Counts and flags go out ahead
 * of the data they govern, so a reader knows how much follows. Objects refer to each other, to
 * materials and to duplicators by index, which makes the order of those lists part of the data.
 * Any change to a field's width, position or condition needs the same change in the reader.
 */
#include "world_writer.h"

#include <cstring>

#include "frame/binary_file.h"
#include "frame/text_helpers.h"
#include "graphics/object_file.h"
#include "world/lit_object.h"
#include "world/pit_lane_zone.h"
#include "world/placed_object.h"
#include "world/scenery_objects.h"
#include "world/start_grid.h"
#include "world/strip_object.h"
#include "world/surface_object.h"
#include "world/world.h"

// WriteDuplicator calls this without testing it. CheckWorldRecord is what catches a null here, so
// a caller passing check 0 must have set it if the world has kind 0 duplicators.
void (*WorldModelWriter)(const EObject* object, BinaryFile& file, int version, int isRoot) = nullptr;

namespace {

// Copies the bit pattern rather than converting the number, so a value survives exactly: 1.0f goes
// out as the integer 0x3F800000, not as 1.
void Float(BinaryFile& f, float v) {
  int32_t bits;
  memcpy(&bits, &v, 4);
  f.WriteInt(bits);
}

// Writes a fixed field of n bytes whatever the length of the text. n must not exceed the 32 bytes
// of the buffer; the callers here pass 16.
void Name(BinaryFile& f, const char* name, int n) {
  char buffer[32];
  CopyStringPadded(buffer, name, n);
  f.WriteBytes(buffer, n);
}

// Three zero bytes fill the flag byte up to four, which makes a node 48 bytes before its lists, or
// 176 with echo data. The echo argument comes from the path's own flags, written earlier in
// WritePathRecord, so the reader can tell which size to expect.
void WriteNode(const PathNode& n, BinaryFile& f, int echo) {
  f.WriteByte(n.Flags);
  f.WriteByte(0), f.WriteByte(0), f.WriteByte(0);
  f.WriteInt(n.Position.x), f.WriteInt(n.Position.y), f.WriteInt(n.Position.z);
  Float(f, n.Direction.x), Float(f, n.Direction.y), Float(f, n.Direction.z);
  Float(f, n.LeftLimit), Float(f, n.RightLimit), Float(f, n.LeftOuter), Float(f, n.RightOuter);
  if (echo) f.WriteBytes(n.Echo, 128);
  f.WriteInt(n.NodeId);
  for (const IndexList& list : n.DeltaLists) list.Write(&f);
}

void WriteMaterial(const TrackMaterial& m, BinaryFile& f) {
  Name(f, m.MaterialName, 16);
  Name(f, m.TextureName, 16);
  WriteColour4(&m.BaseColour, f);
  f.WriteInt(m.PatternRows);
  f.WriteInt(m.BumpAmplitude);
  f.WriteBytes(m.Rect, 4);
  f.WriteInt(m.PaletteCount);
  for (int i = 0; i < m.PaletteCount; ++i) WriteColour4(&m.Palette[i], f);
  f.WriteInt(m.ColumnCount);
  for (int i = 0; i < m.ColumnCount; ++i) f.WriteInt(m.ColumnEnds[i]);
  // The cells have no count of their own: their size follows from the two counts already written.
  // Three columns of two rows give 3 * 2 * 4 = 24 bytes, and a material with no columns or no rows
  // writes nothing here.
  if (m.ColumnCount > 0 && m.PatternRows > 0) f.WriteBytes(m.Cells, m.ColumnCount * m.PatternRows * 4);
  f.WriteInt(m.LodClass), f.WriteInt(m.Orientation), f.WriteInt(m.MaterialFlags), f.WriteInt(m.SurfaceWord);
}

// Both kinds share the header up to Flags. Kind 0 then ends with an embedded model, while the
// other branch writes a shape profile and relies on CheckWorldRecord having refused kinds above 1
// and a missing Shape.
void WriteDuplicator(const Duplicator& d, BinaryFile& f) {
  f.WriteByte(d.Kind);
  f.WriteBytes(d.Bytes, 3);
  Float(f, d.Scale);
  for (float v : d.Physics) Float(f, v);
  f.WriteBytes(d.Flags, 4);
  if (d.Kind == 0) {
    // The model is written into the same stream, with the version number that WriteWorldFile gives
    // the file itself.
    WorldModelWriter(d.Model, f, 250, 1);
    return;
  }
  const ShapeProfile& s = *d.Shape;
  Name(f, s.ProfileName, 16);
  f.WriteInt(s.Segments);
  Float(f, s.DetailDistance);
  f.WriteInt(s.PointCount);
  // Points holds two floats for each point, so a PointCount of 5 writes 10 values.
  for (int i = 0; i < s.PointCount * 2; ++i) Float(f, s.Points[i]);
  f.WriteInt(s.MappingCount);
  for (int i = 0; i < s.MappingCount; ++i) {
    const ShapeMapping& m = s.Mappings[i];
    f.WriteShort(m.MaterialIndex);
    for (int16_t v : m.Section) f.WriteShort(v);
    f.WriteInt(m.FirstPoint), f.WriteInt(m.LastPoint);
  }
}

// TableFlag goes first because it decides the layout: when set, 12 bytes of padding come before
// the sky texture name and 16 after it, 28 bytes more than a scheme without it.
void WriteScheme(const LightScheme& s, BinaryFile& f) {
  f.WriteByte(s.TableFlag), f.WriteByte(s.TimeOfDay), f.WriteByte(s.Sky), f.WriteByte(s.Byte);
  if (s.TableFlag) f.WritePadding(12);
  Name(f, s.SkyTexture, 16);
  if (s.TableFlag) f.WritePadding(16);
  WriteColour4(&s.LitColour, f), WriteColour4(&s.SecondColour, f), WriteColour4(&s.ThirdColour, f);
  // The order inside the braces is the order in the file, so it can't be rearranged for looks.
  for (float v : {s.ThirdStrength, s.LitStrength, s.DistanceFactor, s.SunHeading, s.SunElevation, s.FogStart, s.FogEnd})
    Float(f, v);
  f.WriteInt(s.Flags);
  WriteColour4(&s.FogColour, f);
}

// Each cast relies on GetType naming the object's real class. A type without a case adds nothing,
// so such an object consists only of the header from WriteObject.
void WriteBody(WorldObject* o, BinaryFile& f) {
  switch (o->GetType()) {
    case 4: {
      const PlacedObject* p = static_cast<const PlacedObject*>(o);
      Float(f, p->HeadingRadians), Float(f, p->Pitch), Float(f, p->Roll), Float(f, p->Height);
      f.WriteInt(p->PlacedFlags);
      f.WriteShort(p->DuplicatorIndex);
      f.WriteByte(p->MarkerIndex), f.WriteByte(p->SpareByte);
      break;
    }
    case 5: {
      const ModelObject* m = static_cast<const ModelObject*>(o);
      Float(f, m->Height), f.WriteInt(m->ExtraValue), f.WriteInt(m->DuplicatorIndex);
      break;
    }
    case 6: {
      const PersonObject* p = static_cast<const PersonObject*>(o);
      f.WriteInt(p->KeptValue), Float(f, p->Heading), Float(f, p->Height);
      break;
    }
    case 7: {
      const PitLaneZone* z = static_cast<const PitLaneZone*>(o);
      // Only bit 0 is kept, and the same bit decides below whether the reference point and its
      // value follow. The other bits of ZoneFlags don't reach the file.
      f.WriteInt(z->ZoneFlags & 1);
      f.WriteByte(z->SpeedLimit);
      f.WriteBytes(z->Bytes, 3);
      Float(f, z->Heading), Float(f, z->Value), Float(f, z->HalfLength), Float(f, z->HalfWidth);
      if (z->ZoneFlags & 1) {
        f.WriteInt(z->Reference.x), f.WriteInt(z->Reference.y), f.WriteInt(z->Reference.z);
        Float(f, z->ReferenceValue);
      }
      break;
    }
    case 8: {
      const StripObject* s = static_cast<const StripObject*>(o);
      // These four bits are cleared from the written flags. The Spanning test below uses the
      // cleared value too, so the linked pair is present exactly when the flags in the file say
      // so.
      const int flags = s->Flags & ~(StripObject::ExtraFloat | StripObject::AlphaMaterial | StripObject::FacesPositive |
                                     StripObject::FacesNegative);
      f.WriteShort(flags);
      f.WriteShort(s->MaterialIndex);
      Float(f, s->Heading);
      // Both counts take one byte in the file, which limits a strip to 255 points and 255
      // triangles.
      f.WriteByte(s->PointCount), f.WriteByte(s->TriangleCount), f.WriteByte(s->GroupBytes[0]),
          f.WriteByte(s->GroupBytes[1]);
      if (flags & StripObject::Spanning) f.WriteShort(s->Linked[0]), f.WriteShort(s->Linked[1]);
      for (int i = 0; i < s->PointCount; ++i) {
        const StripPoint& p = s->Points[i];
        f.WriteInt(p.Height), f.WriteInt(p.Offset), Float(f, p.Second), Float(f, p.First);
        f.WriteByte(p.Group), f.WriteBytes(p.Bytes, 3);
      }
      for (int i = 0; i < s->TriangleCount; ++i) {
        const StripTriangle& t = s->Triangles[i];
        // Only the low six bits of the triangle's flags are stored: 0xC5 becomes 5.
        f.WriteBytes(t.Point, 3), f.WriteByte(t.Flags & 63);
      }
      break;
    }
    case 9: {
      const SurfaceObject* s = static_cast<const SurfaceObject*>(o);
      f.WriteInt(s->Flags);
      // StartIndex and EndIndex are positions in the world's object list and must name strips. In
      // the curves below, StartPoint counts into the first strip and EndPoint into the second.
      f.WriteInt(s->StartDirection), f.WriteInt(s->StartIndex), f.WriteInt(s->EndDirection), f.WriteInt(s->EndIndex);
      Float(f, s->Values[0]), Float(f, s->Values[1]);
      f.WriteInt(s->CurveCount);
      for (int i = 0; i < s->CurveCount; ++i) {
        const SurfaceCurve& c = s->Curves[i];
        f.WriteInt(c.StartPoint), f.WriteInt(c.EndPoint);
        f.WriteByte(c.Kind), f.WriteByte(c.Byte), f.WriteShort(0);
        Float(f, c.StartSlope), Float(f, c.StartAngle), Float(f, c.EndSlope), Float(f, c.EndAngle);
      }
      f.WriteInt(s->LinkCount);
      for (int i = 0; i < s->LinkCount; ++i) {
        const SurfaceLink& l = s->Links[i];
        f.WriteInt(l.CurveA), f.WriteInt(l.CurveB), f.WriteShort(l.MaterialIndex), f.WriteShort(l.Active);
        f.WriteShort(l.Extra[0]), f.WriteShort(l.Extra[1]);
      }
      f.WriteByte(s->Checkpoint), f.WriteByte(s->SecondByte), f.WriteShort(s->Short), f.WriteInt(s->Word);
      Float(f, s->Float);
      break;
    }
    case 10: {
      const CameraObject* c = static_cast<const CameraObject*>(o);
      f.WriteInt(c->Flags);
      Float(f, c->Height), Float(f, c->Heading), Float(f, c->Pitch), Float(f, c->Zoom);
      // The flag with value 4 announces three more floats; without it the record ends at Zoom.
      if (c->Flags & 4) Float(f, c->FarDistance), Float(f, c->NearZoom), Float(f, c->NearDistance);
      break;
    }
    case 11: {
      const TreeObject* t = static_cast<const TreeObject*>(o);
      f.WriteInt(t->FirstValue), f.WriteInt(t->LeafRing);
      Float(f, t->TrunkHeight), Float(f, t->TrunkHalfWidth), Float(f, t->BranchFactor);
      f.WriteInt(t->Spread), f.WriteInt(t->Seed), f.WriteInt(t->LeafCount);
      Float(f, t->ClusterWidth), Float(f, t->ClusterHeight), Float(f, t->BaseHeight), Float(f, t->DetailDistance);
      f.WriteInt(t->Flags);
      f.WriteBytes(t->TrunkColour, 4), f.WriteBytes(t->LeafColour, 4);
      break;
    }
    case 13: {
      const CrowdObject* c = static_cast<const CrowdObject*>(o);
      f.WriteInt(c->Flags), f.WriteInt(c->PoseGroup);
      for (float v : {c->Heading, c->Length, c->StartHeight, c->EndHeight, c->StartPose, c->EndPose}) Float(f, v);
      break;
    }
    case 14: {
      const ClothBanner* b = static_cast<const ClothBanner*>(o);
      f.WriteInt(b->Flags), Float(f, b->TopHeight), Float(f, b->Width), Float(f, b->Height);
      f.WriteShort(b->MaterialIndex), f.WriteShort(0);
      break;
    }
    case 15: {
      const StartGrid* g = static_cast<const StartGrid*>(o);
      f.WriteInt(g->Flags);
      f.WriteByte(g->Columns), f.WriteByte(g->Rows), f.WriteByte(g->StraightRows), f.WriteByte(g->Spare);
      for (float v : {g->Heading, g->Height, g->Width, g->RowSpacing, g->Stagger}) Float(f, v);
      // The flag with value 2 announces the curve's end position and heading, which are otherwise
      // left out.
      if (g->Flags & 2) f.WriteInt(g->CurveEndX), f.WriteInt(g->CurveEndY), Float(f, g->CurveEndHeading);
      break;
    }
    default: break;
  }
}

void WriteObject(WorldObject* o, BinaryFile& f) {
  const int extra = o->RadiusByte != 0;
  f.WriteByte(o->GetType());
  // The low two bits carry the direction mask, and 0x80 tells the reader that four more bytes
  // follow, the radius byte and three zeros. A mask of 3 with a radius gives 0x83.
  f.WriteByte((o->DirectionMask & 3) | (extra ? 0x80 : 0));
  f.WriteShort(o->ConfigMask);
  if (extra) f.WriteByte(o->RadiusByte), f.WriteByte(0), f.WriteByte(0), f.WriteByte(0);
  // Surfaces carry no position here; they are tied to the world through the strips they name.
  if (o->GetType() != 9) f.WriteInt(o->X), f.WriteInt(o->Y);
  WriteBody(o, f);
}

void WriteLighting(const LitObject* o, int scheme, BinaryFile& f) {
  // An object with no lighting, or with fewer records than the world has schemes, still gets an
  // entry: a zero and a brightness of 0. WriteWorldFile depends on that, because entries carry no
  // object number and a skipped one would shift all that follow.
  const LightingRecord* r = o->Lighting && scheme < o->SchemeCount ? &o->Lighting[scheme] : nullptr;
  if (!r || !r->Levels) {
    f.WriteInt(0);
    Float(f, r ? r->Brightness : 0.0f);
    return;
  }
  f.WriteInt(1);
  for (int level = 0; level < 4; ++level) {
    const LevelLighting& l = r->Levels[level];
    for (int k = 0; k < 3; ++k) {
      f.WriteInt(l.Count[k]);
      // Only the third list has this extra value, and only when it isn't empty. Counts of 2, 0 and
      // 3 give nine integers for the level: 2 and its two values, 0, then 3, Extra and three
      // values.
      if (k == 2 && l.Count[k]) f.WriteInt(l.Extra);
      for (int i = 0; i < l.Count[k]; ++i) f.WriteInt(l.Data[k][i]);
    }
  }
  Float(f, r->Brightness);
}

}  // namespace

// Used for both destinations: inside the configuration list of the world file, or at the start of
// the light file. It must therefore write nothing that depends on which of the two it is in.
void WritePathRecord(const TrackPath& path, BinaryFile& f) {
  f.WriteInt(path.Flags);
  f.WriteBytes(path.FlagBytes, 4);
  f.WriteInt(path.NodeCount);
  for (int i = 0; i < path.NodeCount; ++i) WriteNode(path.Nodes[i], f, path.Flags & TrackPath::HasEcho);
  for (const IndexList& list : path.StartLists) list.Write(&f);
  f.WriteInt(path.LightImageCount);
  for (int i = 0; i < path.LightImageCount; ++i) {
    const PathLightImage& image = path.LightImages[i];
    f.WriteInt(image.Width), f.WriteInt(image.Rows);
    const int n = image.Width * image.Rows;
    // The two texel blocks follow each other with no sizes of their own. An image of 16 by 8 has
    // 128 texels, so 512 bytes and then 1024; an image with no texels writes only its dimensions.
    if (n) f.WriteBytes(image.Texels4, n * 4), f.WriteBytes(image.Texels8, n * 8);
  }
}

// Returns the first problem found and changes nothing. The writers index and dereference without
// tests of their own, so a new index or pointer in the format needs its condition added here.
std::string CheckWorldRecord(const World& w) {
  if (w.ConfigCount < 0 || w.ConfigCount > World::MaxConfigs) return "too many configurations";
  if (w.LightSchemeCount < 1) return "no light scheme";
  if (w.ObjectCount > World::MaxObjects) return "too many objects";
  for (int i = 0; i < w.DuplicatorCount; ++i)
    if ((w.Duplicators[i].Kind == 0 && (!w.Duplicators[i].Model || !WorldModelWriter)) ||
        (w.Duplicators[i].Kind == 1 && !w.Duplicators[i].Shape) || w.Duplicators[i].Kind > 1)
      return "a duplicator without its model";
  for (int i = 0; i < w.Materials.Count; ++i) {
    const TrackMaterial& m = w.Materials.Items[i];
    if (m.LodClass < 0 || m.LodClass > 16 || m.Orientation < 0 || m.Orientation > 7) return "material class";
    if (strchr(m.TextureName, '\\') || strchr(m.TextureName, '/')) return "texture names are plain file names";
  }
  // Strips come before the surfaces that name them.
  for (int i = 0; i < w.ObjectCount; ++i) {
    WorldObject* o = w.Objects[i];
    if (o->GetType() == 8 && static_cast<StripObject*>(o)->MaterialIndex >= w.Materials.Count) return "strip material";
    if (o->GetType() == 4) {
      const PlacedObject* p = static_cast<const PlacedObject*>(o);
      if (p->DuplicatorIndex >= w.DuplicatorCount) return "placed object duplicator";
    }
    if (o->GetType() != 9) continue;
    const SurfaceObject* s = static_cast<const SurfaceObject*>(o);
    // Requiring an index below i means a strip stands earlier in the list than the surface using
    // it: a surface at position 10 may name the strip at 9 but not one at 11. Passing this also
    // proves that both casts below are to strips.
    for (int index : {s->StartIndex, s->EndIndex})
      if (index < 0 || index >= i || w.Objects[index]->GetType() != 8) return "surface strips come first";
    if (s->CurveCount > SurfaceObject::MaxCurves) return "too many curves";
    const StripObject* a = static_cast<const StripObject*>(w.Objects[s->StartIndex]);
    const StripObject* b = static_cast<const StripObject*>(w.Objects[s->EndIndex]);
    // Each end is held against its own strip: if the first has 4 points and the second 6, a
    // StartPoint of 4 is refused while an EndPoint of 4 passes.
    for (int k = 0; k < s->CurveCount; ++k)
      if (s->Curves[k].StartPoint >= a->PointCount || s->Curves[k].EndPoint >= b->PointCount) return "curve point";
    // A link joins two curves of the same surface, so its curve numbers are compared with this
    // surface's count and not with anything global.
    for (int k = 0; k < s->LinkCount; ++k)
      if (s->Links[k].MaterialIndex >= w.Materials.Count || s->Links[k].CurveA >= s->CurveCount ||
          s->Links[k].CurveB >= s->CurveCount)
        return "surface link";
  }
  return "";
}

int WriteWorldFile(const World& w, const char* logicalPath, std::string* error, int check, const char* lightPath) {
  // The check runs before either file is created, so a refused world leaves files already at those
  // paths untouched.
  const std::string problem = check ? CheckWorldRecord(w) : "";
  if (!problem.empty()) {
    if (error) *error = problem;
    return 0;
  }
  BinaryFile f, light;
  if (!f.Create(nullptr, logicalPath, "ZNWORL", 0, 250)) {
    if (error) *error = "cannot create the file";
    return 0;
  }
  if (lightPath && !light.Create(nullptr, lightPath, "ZNLGHT", 0, 250)) {
    f.Close();
    if (error) *error = "cannot create the light file";
    return 0;
  }
  // Without a light path this is the world file itself, and the lighting records then land at its
  // very end.
  BinaryFile& lf = lightPath ? light : f;
  for (int i = 0; i < 12; ++i) Float(f, w.LodBias[i]);
  f.WriteShort(w.ConfigCount);
  // Tells the reader which layout it has: 1 when paths and lighting are in the light file, 0 when
  // they are in this one.
  f.WriteShort(lightPath ? 1 : 0);
  for (int i = 0; i < w.ConfigCount; ++i) {
    const TrackConfig& c = w.Configs[i];
    Name(f, c.Name, 16);
    // In the single-file layout each path sits between its configuration's name and image size,
    // not in a block of its own.
    if (!lightPath) WritePathRecord(c.Path, f);
    f.WriteShort(c.ImageRows), f.WriteShort(c.ImageColumns);
  }
  // The light file starts with every configuration's path.
  for (int i = 0; lightPath && i < w.ConfigCount; ++i) WritePathRecord(w.Configs[i].Path, light);
  // A constant that still holds its four bytes; leaving it out would move everything after it.
  f.WriteInt(0);
  f.WriteInt(w.Materials.Count);
  for (int i = 0; i < w.Materials.Count; ++i) WriteMaterial(w.Materials.Items[i], f);
  Float(f, w.ShadowLength), Float(f, w.ShadowHeight);
  f.WriteInt(w.DuplicatorCount);
  for (int i = 0; i < w.DuplicatorCount; ++i) WriteDuplicator(w.Duplicators[i], f);
  f.WriteInt(0);
  f.WriteInt(w.LightSchemeCount);
  for (int i = 0; i < w.LightSchemeCount; ++i) WriteScheme(w.LightSchemes[i], f);
  f.WriteInt(w.ObjectCount);
  // The list is written unsorted and unfiltered, because surfaces refer to strips by their
  // position in it.
  for (int i = 0; i < w.ObjectCount; ++i) WriteObject(w.Objects[i], f);
  f.WriteInt(w.CameraPointCount);
  for (int i = 0; i < w.CameraPointCount && i < World::MaxZonePoints; ++i) f.WriteInt(w.CameraPoints[i].X), f.WriteInt(w.CameraPoints[i].Y);
  f.WriteInt(w.CameraTriangleCount);
  for (int i = 0; i < w.CameraTriangleCount && i < World::MaxZonePoints; ++i) {
    const CameraZoneTriangle& t = w.CameraTriangles[i];
    f.WriteInt(t.A), f.WriteInt(t.B), f.WriteInt(t.C), f.WriteInt(t.Camera), Float(f, t.Floor);
  }
  for (const Colour4& c : w.LampOn) WriteColour4(&c, f);
  f.WriteInt(0), f.WriteInt(0);
  Float(f, w.CrowdDensity);
  // Schemes form the outer loop: two schemes and three lit objects give six records, all three
  // objects for the first scheme and then all three for the second. The records have no labels, so
  // the reader must visit the same lit objects in the same order.
  for (int s = 0; s < w.LightSchemeCount; ++s)
    for (int i = 0; i < w.ObjectCount; ++i)
      if (w.Objects[i]->IsLit()) WriteLighting(static_cast<const LitObject*>(w.Objects[i]), s, lf);
  // The light file is closed in its own statement so that a failure there can't keep the world
  // file from being closed. Single writes aren't tested on the way; the results of the two closes
  // decide success.
  const int lightWritten = !lightPath || light.Close();
  if (!f.Close() || !lightWritten) {
    if (error) *error = "cannot write the file";
    return 0;
  }
  return 1;
}

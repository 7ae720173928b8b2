// Editing passes on an object tree before meshes are built from it: left-right
// mirroring (each pass is its own inverse) and the choice of dial textures.
#include <strings.h>

#include <cstring>
#include <utility>

#include "graphics/object_file.h"

namespace {

// Dial type 1 to 5 selects entry type - 1. Each name must fit the 21 bytes of ModelTexture::Name,
// as SetDialTexture copies it there.
const char* const kDialNames[5] = {"s_clock", "s_clock_white", "s_clock_formula", "s_clock_f1", "s_clock_f3"};

// Plates, mirrors and dials read the same from either side.
bool IsSpecialTextureName(const char* name) {
  if (!strcasecmp(name, "s_mirr") || !strcasecmp(name, "s_plate") || !strcasecmp(name, "s_plate_atest"))
    return true;
  for (const char* dial : kDialNames)
    if (!strcasecmp(name, dial)) return true;
  return false;
}

// An index outside its list counts as not kept, so callers need no range test of their own.
bool SurfaceKeepsTexture(const EObject* object, int s) {
  if (s < 0 || s >= object->Surfaces.Count) return false;
  const int t = object->Surfaces.Items[s].TextureIndex;
  if (t >= object->Textures.Count) return false;
  const ModelTexture& texture = object->Textures.Items[t];
  return (texture.Flags & ModelTexture::CarCodeBit) || IsSpecialTextureName(texture.Name);
}

// A mapping that swaps its two surfaces asks both of them, so that mirroring
// twice always gives the mapping back.
bool KeepsTexture(const TextureMapping* mapping, const EObject* object) {
  // A name starting with "U_" or "u_" keeps the texture whatever its surfaces hold.
  if ((mapping->Name[0] == 'U' || mapping->Name[0] == 'u') && mapping->Name[1] == '_') return true;
  if (SurfaceKeepsTexture(object, mapping->FrontSurface)) return true;
  const int axis = mapping->AxisType;
  return (axis == 3 || axis == 4) && SurfaceKeepsTexture(object, mapping->BackSurface);
}

// These axis types take x or -x as their first coordinate, the one that mirroring negates; types 3
// and 4 use y and z.
bool AlongX(int axis) { return axis == 1 || axis == 2 || axis == 5 || axis == 6; }

}  // namespace

// With UA 10 and UB 30, a kept texture gets -30 and -10, while any other gets -10 and -30 and the
// opposite rotation. Kept textures on types 3 and 4 swap front and back surface instead; others on
// those types stay as they are, since y and z do not change. Either way a second call restores the
// mapping.
void TextureMapping::Mirror(TextureMapping* mapping, EObject* object) {
  const int axis = mapping->AxisType;
  if (KeepsTexture(mapping, object)) {
    if (AlongX(axis)) {
      const int32_t ua = mapping->UA;
      mapping->UA = WrapNeg(mapping->UB);
      mapping->UB = WrapNeg(ua);
    } else if (axis == 3 || axis == 4) {
      std::swap(mapping->FrontSurface, mapping->BackSurface);
    }
  } else if (AlongX(axis)) {
    mapping->Rotation = (int8_t)-mapping->Rotation;
    mapping->UA = WrapNeg(mapping->UA);
    mapping->UB = WrapNeg(mapping->UB);
  }
}

// Mirrors the whole subtree in the plane x = 0. Pitch stays, as a turn about the x axis looks the
// same from both sides.
void EObject::Mirror(EObject* object) {
  object->Heading = (int16_t)-object->Heading;
  object->Roll = (int16_t)-object->Roll;
  object->Position.x = WrapNeg(object->Position.x);
  for (int i = 0; i < object->PointCount; ++i) object->Points[i].Position.x = WrapNeg(object->Points[i].Position.x);
  // Negating x reverses the winding of each triangle; exchanging two corners turns it back, so 4,
  // 7, 9 becomes 4, 9, 7.
  for (int i = 0; i < object->TriangleCount; ++i) std::swap(object->Triangles[i].Refs[1], object->Triangles[i].Refs[2]);
  for (int i = 0; i < object->Mappings.Count; ++i) TextureMapping::Mirror(&object->Mappings.Items[i], object);
  for (int i = 0; i < object->ChildCount; ++i) Mirror(&object->Children[i]);
}

// Moves flagged triangles to the other side by switching their references between point and twin,
// for example 0x0005 to 0x8005, and exchanges two corners to keep the facing.
void EObject::ApplyMirrorFlags(EObject* object) {
  for (int i = 0; i < object->TriangleCount; ++i) {
    ModelTriangle& t = object->Triangles[i];
    if (!(t.Flags & ModelTriangle::MirroredSideBit) || (t.Flags & ModelTriangle::SymmetricBit)) continue;
    if (object->Colours.Rows && t.Column < object->Colours.Columns) {
      const int m = object->Colours.Cell(0, t.Column)->Mapping;
      // Several triangles can share a mapping, so it is only marked here and mirrored once below;
      // mirroring it for each triangle would undo every second change.
      if (m < object->Mappings.Count) object->Mappings.Items[m].Marker = 1;
    }
    for (uint16_t& ref : t.Refs) ref ^= ModelTriangle::TwinReference;
    std::swap(t.Refs[1], t.Refs[2]);
  }
  for (int i = 0; i < object->Mappings.Count; ++i) {
    TextureMapping& m = object->Mappings.Items[i];
    if (!m.Marker) continue;
    TextureMapping::Mirror(&m, object);
    m.Marker = 0;
  }
  // Only direct children of types 4 and 10 are mirrored, each with its whole subtree.
  for (int i = 0; i < object->ChildCount; ++i)
    if (object->Children[i].Type == 4 || object->Children[i].Type == 10) Mirror(&object->Children[i]);
}

// Any of the five names is replaced, not just the first, so the dial can be chosen again later. A
// type outside 1 to 5 changes nothing, and only children of type 2 are searched.
void EObject::SetDialTexture(EObject* object, int dialType) {
  if (dialType < 1 || dialType > 5) return;
  const char* chosen = kDialNames[dialType - 1];
  for (int i = 0; i < object->Textures.Count; ++i) {
    ModelTexture& texture = object->Textures.Items[i];
    for (const char* dial : kDialNames)
      if (!strcasecmp(texture.Name, dial)) {
        memset(texture.Name, 0, sizeof texture.Name);
        strcpy(texture.Name, chosen);
        break;
      }
  }
  for (int i = 0; i < object->ChildCount; ++i)
    if (object->Children[i].Type == 2) SetDialTexture(&object->Children[i], dialType);
}

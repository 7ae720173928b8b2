// Drawing lit objects: the detail level by distance, the merged element of a
// world mesh or the object's own shape, and the alpha tree for blended ones.
#include <cmath>
#include <cstdint>

#include "frame/config_keys.h"
#include "graphics/meshes.h"
#include "graphics/view.h"
#include "world/lit_object.h"
#include "world/polygon_shape.h"
#include "world/world.h"

// Both flag bits are required: bit 0 comes from the file, and ReadLighting sets bit 1 only after
// reading to the end and finding at least one array with entries.
const LevelLighting* LitObject::GetLighting(int level) const {
  if (!CurrentWorld || !Lighting || level < 0 || level > 3) return nullptr;
  const int scheme = CurrentWorld->LightSchemeIndex;
  if (scheme < 0 || scheme >= SchemeCount) return nullptr;
  const LightingRecord& r = Lighting[scheme];
  return (r.Flags & 3) == 3 && r.Levels ? &r.Levels[level] : nullptr;
}

void LitObject::ReleaseShape() {
  delete Shape;
  Shape = nullptr;
}

// The limits are expected to rise with the level. With limits 50 and 120, a distance of 80 gives
// level 1, and so does 500, because the last level has no far end here.
int LitObject::LevelFor(int32_t d) const {
  if (LevelCount <= 0) return -1;
  const int count = LevelCount < 4 ? LevelCount : 4;
  for (int i = 0; i < count; ++i)
    if (Levels[i].DistanceLimit >= d) return i;
  return count - 1;
}

// The view's distance from the sphere of the object, 16.16 (0 inside it),
// or -1 when the sphere lies wholly behind the eye.
static int64_t SphereDistance(const LitObject& o) {
  const View* v = CurrentView ? CurrentView : &MainView;
  const double dx = (o.CentreX - (double)v->Position.x) / 65536.0, dy = (o.CentreY - (double)v->Position.y) / 65536.0,
               dz = (o.CentreZ - (double)v->Position.z) / 65536.0;
  Vec3 right, forward, up;
  GetViewAxes(&right, &forward, &up);
  const double r = o.Radius / 65536.0;
  // The dot product is the centre's depth along the view direction. With radius 5, a centre 7
  // behind the eye gives -7 < -5 and is dropped, while one 3 behind still reaches in front and is
  // kept.
  if (dx * forward.x + dy * forward.y + dz * forward.z < -r) return -1;
  const double d = std::sqrt(dx * dx + dy * dy + dz * dz) - r;
  return d > 0 ? (int64_t)(d * 65536.0) : 0;
}

// Objects wholly behind the eye lose their shadow marks, so these do not carry over to a later
// draw. Blended objects are only queued in the world with their distance as key; the others are
// drawn at once.
void LitObject::Draw() {
  // A knocked object is drawn at its body (PlacedObject::DrawMoving).
  if (Hidden || (Knocked && Body)) return;
  const int64_t distance = SphereDistance(*this);
  if (distance < 0) {
    Shadowed = 0;
    return;
  }
  // A far object's distance can exceed 32 bits, so it is capped rather than wrapped to a negative
  // key.
  const int32_t key = distance > INT32_MAX ? INT32_MAX : (int32_t)distance;
  if (BlendKind == 2) {
    if (CurrentWorld) CurrentWorld->AddAlphaObjectFirst(this, key);
  } else if (BlendKind == 1) {
    if (CurrentWorld) CurrentWorld->AddAlphaObject(this, key);
  } else {
    DrawLit(key, 0, 0, 1);
  }
}

void LitObject::DrawLit(int32_t distance, int drawAtOnce, int shadowParam, int visibility) {
  const View* v = CurrentView ? CurrentView : &MainView;
  // A setting outside 0.25..1 counts as 1. Smaller values enlarge the distance and so pick coarser
  // levels: with a view factor of 65536, a distance of 20 becomes 10 at setting 1 and 20 at
  // setting 0.5.
  const float lod = Config::UserLOD >= 0.25f && Config::UserLOD <= 1.0f ? Config::UserLOD : 1.0f;
  const int64_t scaled = (int64_t)distance * (v->DistanceFactor ? v->DistanceFactor : 65536) / 131072;
  const double dl = std::round((double)scaled / lod);
  const int32_t d = dl > INT32_MAX ? INT32_MAX : (int32_t)dl;
  World* w = CurrentWorld;
  // Once level 0 is merged and the world has meshes, the object's own shape is not used, even if
  // the chosen level has no valid element.
  if (Levels[0].MeshIndex != -1 && w && w->WorldMeshCount) {
    const int level = LevelFor(d);
    const DetailLevel& l = Levels[level < 0 ? 0 : level];
    if (l.MeshIndex >= 0 && l.MeshIndex < w->WorldMeshCount) {
      Mesh* mesh = w->WorldMeshes[l.MeshIndex];
      if (mesh && l.Element >= 0 && l.Element < mesh->elementCount) {
        if (Shadowed)
          mesh->MarkShadowed(l.Element, (uint32_t)Shadowed);  // the casters that reach it
        else
          mesh->MarkPlain(l.Element);
        if (drawAtOnce) {
          mesh->Draw(nullptr, nullptr, 0);
          if (Shadowed) mesh->DrawShadows(shadowParam, nullptr, nullptr);
        }
      }
    }
    Shadowed = 0;
    return;
  }
  (void)visibility;
  // A built shape is kept between draws and replaced only when the distance leaves the range it
  // was built for.
  if (Shape && !Shape->InRange(d)) ReleaseShape();
  if (!Shape) {
    const int count = LevelCount < 4 ? LevelCount : 4;
    // Unlike LevelFor, this search does not fall back to the last level, so a distance beyond
    // every limit leaves -1.
    int level = -1;
    for (int i = 0; i < count && level < 0; ++i)
      if (Levels[i].DistanceLimit >= d) level = i;
    if (level >= 0) {
      if (!BuildMesh(level, 0) || !Shape) return;
      // The range runs from the previous level's limit to this one's: with limits 100 and 300, a
      // distance of 200 builds level 1 for 100..300.
      Shape->RangeMin = level ? Levels[level - 1].DistanceLimit : 0;
      Shape->RangeMax = Levels[level].DistanceLimit;
    } else if (count > 0) {
      // Beyond the last limit nothing is built. A plain DrawShape takes the place instead, so
      // Shape is not null and the search is not repeated while its range holds.
      Shape = new DrawShape();
      Shape->RangeMin = Levels[count - 1].DistanceLimit;
    } else {
      return;
    }
  }
  Shape->Draw(drawAtOnce);
  Shadowed = 0;
}

// The shape of the level must already be built, and type 2 is what allows the cast to
// PolygonShape. The element opened here collects the vertices and triangles of every part, so
// BeginElement and EndElement must enclose the whole loop.
int LitObject::AddToWorldMesh(Mesh* mesh, int meshIndex, int level) {
  if (!Shape || Shape->GetType() != 2 || level < 0 || level >= LevelCount || level > 3) return 0;
  const PolygonShape& s = *static_cast<PolygonShape*>(Shape);
  Levels[level].MeshIndex = meshIndex;
  Levels[level].Element = mesh->BeginElement();
  int firstVertex = 0, firstTriangle = 0;
  for (int p = 0; p < s.PartCount; ++p) {
    const PolygonPart& part = s.Parts[p];
    // The mesh part of the same material and blending (the merge keeps
    // them apart), else the first of the material.
    MeshPart* target = nullptr;
    for (int i = 0; i < mesh->partCount && !target; ++i)
      if (mesh->parts[i].material == part.Mat) target = &mesh->parts[i];
    if (target) {
      // Maps a vertex's place within the part to the index that AddVertex returned, since the mesh
      // numbers its vertices itself.
      int32_t* mapped = new int32_t[part.VertexCount > 0 ? part.VertexCount : 1];
      for (int i = 0; i < part.VertexCount; ++i) {
        const PolygonVertex& pv = s.Vertices[firstVertex + i];
        const float position[3] = {pv.Position.x / 65536.0f, pv.Position.y / 65536.0f, pv.Position.z / 65536.0f};
        mapped[i] = mesh->AddVertex(target, position, pv.Normal, pv.U, pv.V, pv.Colour[0], pv.Colour[1]);
      }
      for (int i = 0; i < part.TriangleCount; ++i) {
        const PolygonTriangle& t = s.Triangles[firstTriangle + i];
        // Triangles hold indices into the whole shape. With firstVertex 40, vertex 42 becomes 2
        // within the part; a triangle that reaches outside its part is skipped.
        const int a = t.V[0] - firstVertex, b = t.V[1] - firstVertex, c = t.V[2] - firstVertex;
        if (a < 0 || b < 0 || c < 0 || a >= part.VertexCount || b >= part.VertexCount || c >= part.VertexCount) continue;
        // The order the 3D batch draws a shape's triangle in, so that the
        // device culls the merged mesh as it culls the shape.
        MeshPart::AddTriangle(target, mapped[a], mapped[c], mapped[b]);
      }
      delete[] mapped;
    }
    // The parts lie end to end in the shared arrays, so both offsets advance even when no mesh
    // part took this one.
    firstVertex += part.VertexCount;
    firstTriangle += part.TriangleCount;
  }
  mesh->EndElement();
  return 1;
}

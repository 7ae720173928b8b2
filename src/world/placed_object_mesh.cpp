// Placed objects as drawn: detail levels from their duplicator's shape and
// the shape revolved at their transform.
#include <cmath>

#include "graphics/model_build.h"
#include "graphics/object_file.h"
#include "graphics/static_model.h"
#include "world/placed_object.h"
#include "world/polygon_shape.h"
#include "world/shape_builder.h"
#include "world/track_materials.h"
#include "world/world.h"

// The index is looked up in the current world on each call, so the answer changes with the world.
// The pointer leads into that world's duplicator array and lasts no longer than it does. Callers
// must handle null, which covers no world, an index out of range and a world without duplicators.
const Duplicator* PlacedObject::GetDuplicator() const {
  const World* w = CurrentWorld;
  if (!w || DuplicatorIndex < 0 || DuplicatorIndex >= w->DuplicatorCount || !w->Duplicators) return nullptr;
  return &w->Duplicators[DuplicatorIndex];
}

// Both the kind and its data must be there: a duplicator of kind 1 without a shape, or of kind 0
// without a model, counts as 3 and BuildMesh then gives nothing.
int PlacedObject::GetModelKind() {
  const Duplicator* d = GetDuplicator();
  if (!d) return 3;
  if (d->Kind == 1 && d->Shape) return 1;
  return d->Kind == 0 && d->Model ? 2 : 3;
}

void PlacedObject::GetTransform(FixedTransform* out) const {
  const Duplicator* d = GetDuplicator();
  // A scale that is not finite or not positive counts as 1, so the matrix neither collapses nor
  // mirrors the object.
  const float scale = d && std::isfinite(d->Scale) && d->Scale > 0 ? d->Scale : 1.0f;
  FixedRotationZXY(out->Matrix, Angle16(std::isfinite(HeadingRadians) ? HeadingRadians : 0),
                   Angle16(std::isfinite(Pitch) ? Pitch : 0), Angle16(std::isfinite(Roll) ? Roll : 0));
  // The scale goes into the matrix itself: at scale 2 an entry of 65536 becomes 131072. Normals
  // turned by this matrix therefore lose their unit length and need a plain rotation or a new
  // normalisation.
  for (int32_t& m : out->Matrix.m) m = (int32_t)std::lround(m * (double)scale);
  out->Translation = FixedVec{X, Y, PlacedZ};
}

// Metres to 16.16, held within plus or minus 2000000000 so that the result fits 32 bits: 1.5 gives
// 98304, while 40000 would be about 2.6e9 and is cut to the limit.
static int32_t Fixed(double metres) {
  const double v = metres * 65536.0;
  return v > 2e9 ? 2000000000 : (v < -2e9 ? -2000000000 : (int32_t)std::lround(v));
}

// The bounds start as a point at the placed position with no levels, so each early return leaves
// an object that BuildMesh refuses, since no level is below a LevelCount of 0.
void PlacedObject::Prepare() {
  MinX = MaxX = CentreX = X;
  MinY = MaxY = CentreY = Y;
  CentreZ = PlacedZ;
  Radius = 0;
  LevelCount = 0;
  const Duplicator* d = GetDuplicator();
  if (d && d->Kind == 0 && d->Model) {
    PrepareModel(*d);
    return;
  }
  if (!d || d->Kind != 1 || !d->Shape) return;
  ShapeProfile& p = *d->Shape;
  // This raise is written into the duplicator's shared shape and so holds for its other objects
  // and its moving drawable too; the cap at 64 below stays local.
  if (p.Segments < 6) p.Segments = 6;
  const int segments = p.Segments > 64 ? 64 : p.Segments;
  const double distance = std::isfinite(p.DetailDistance) && p.DetailDistance > 0 ? p.DetailDistance : 300.0;
  int n = 0;
  Levels[n].DistanceLimit = Fixed(distance);
  Levels[n++].Segments = (int16_t)segments;
  // With 32 segments and a distance of 300 the levels are 32 up to 300 m, 16 up to 600 m and 6 up
  // to 4096 m. Below 14 segments the halved level would have 6 or fewer, no finer than the last
  // one, so it is left out.
  if (segments >= 14) {
    Levels[n].DistanceLimit = Fixed(2 * distance);
    Levels[n++].Segments = (int16_t)(segments / 2);
  }
  Levels[n].DistanceLimit = 0x10000000;
  Levels[n++].Segments = 6;
  LevelCount = n;
  if (!p.PointCount || !p.Points) return;
  double low = 1e30, high = -1e30;
  for (int i = 0; i < p.PointCount; ++i) {
    const double h = p.Points[2 * i + 1];
    low = h < low ? h : low, high = h > high ? h : high;
  }
  // The sphere is centred on the axis at half height, so one radius holds for the whole turn:
  // points at radius 1 and heights 0 and 2 give middle 1 and radius hypot(1, 1), about 1.41.
  const double middle = (low + high) / 2;
  double radius = 0;
  for (int i = 0; i < p.PointCount; ++i) {
    const double r = std::hypot((double)p.Points[2 * i], p.Points[2 * i + 1] - middle);
    radius = r > radius ? r : radius;
  }
  FixedTransform t;
  GetTransform(&t);
  FixedVec centre{0, 0, Fixed(middle)};
  // The transform already scales the centre, but the radius does not pass through it and has to be
  // multiplied by the scale on its own below.
  ApplyFixedTransform(t, centre, centre);
  CentreX = centre.x, CentreY = centre.y, CentreZ = centre.z;
  const float scale = std::isfinite(d->Scale) && d->Scale > 0 ? d->Scale : 1.0f;
  Radius = Fixed(radius * scale);
}

void PlacedObject::PrepareModel(const Duplicator& d) {
  // The model's detail distances are the levels.
  const EObject& m = *d.Model;
  LevelCount = m.LevelCount < 0 ? 0 : (m.LevelCount > 4 ? 4 : m.LevelCount);
  for (int i = 0; i < LevelCount; ++i) {
    Levels[i].DistanceLimit = m.LevelDistance[i];
    Levels[i].Segments = 0;
  }
  FixedVec centre{};
  int32_t radius = 0;
  ComputeModelBounds(&m, &centre, &radius);
  FixedTransform t;
  GetTransform(&t);
  ApplyFixedTransform(t, centre, centre);
  CentreX = centre.x, CentreY = centre.y, CentreZ = centre.z;
  const float scale = std::isfinite(d.Scale) && d.Scale > 0 ? d.Scale : 1.0f;
  // The radius comes in 16.16, so it goes to metres, is scaled and goes back: 131072 at scale 1.5
  // is 2 m, then 3 m, then 196608.
  Radius = Fixed(radius / 65536.0 * scale);
}

int PlacedObject::BuildModelMesh(const Duplicator& d, int level) {
  // A shape already held is kept whatever the level asked for; another level's mesh is built only
  // after it has been released.
  if (Shape) return 1;
  PolygonShape* shape = new PolygonShape();
  ResolveModelMaterials(d.Model, 1, 0, 0, 0xffffffffu);
  FixedTransform t;
  GetTransform(&t);
  // Normals turn with the rotation alone, without the scale.
  FixedMatrix rotation;
  FixedRotationZXY(rotation, Angle16(std::isfinite(HeadingRadians) ? HeadingRadians : 0),
                   Angle16(std::isfinite(Pitch) ? Pitch : 0), Angle16(std::isfinite(Roll) ? Roll : 0));
  if (!BuildStaticModel(d.Model, shape, t, rotation, level, 0) || !shape->TriangleCount) {
    // Nothing else owns the new shape yet, so a failed or empty build is deleted here and Shape
    // stays null.
    delete shape;
    return 0;
  }
  // 255 means that the shape has no alpha-blended part.
  BlendKind = shape->FirstAlphaPart == 255 ? 0 : ((d.Bytes[2] & 1) ? 2 : 1);
  AlphaTest = shape->AlphaTest;
  Shape = shape;
  return 1;
}

int PlacedObject::BuildMesh(int level, int) {
  const Duplicator* d = GetDuplicator();
  if (!d || level < 0 || level >= LevelCount) return 0;
  if (GetModelKind() == 2) {
    if (!BuildModelMesh(*d, level)) return 0;
    // The 5% margins overlap: with limits of 300 and 600 m the first level holds from 0 to 315 m
    // and the second from 285 to 630 m, so a distance hovering near 300 m stays in range of
    // either. The product is capped before the cast because it could exceed 32 bits.
    Shape->RangeMax = (int32_t)(Levels[level].DistanceLimit * 1.05 > 2e9 ? 2000000000 : Levels[level].DistanceLimit * 1.05);
    Shape->RangeMin = level ? (int32_t)(Levels[level - 1].DistanceLimit * 0.95) : 0;
    return 1;
  }
  if (GetModelKind() != 1) return 0;
  ReleaseShape();
  FixedTransform t;
  GetTransform(&t);
  // The transform is baked into the vertices, so this mesh fits the present placement only and a
  // moved object needs a new one.
  PolygonShape* shape = d->Shape->BuildPlacedMesh(t, Levels[level].Segments);
  if (!shape) return 0;
  // Valid a little either side of the level's range.
  shape->RangeMax = (int32_t)(Levels[level].DistanceLimit * 1.05 > 2e9 ? 2000000000 : Levels[level].DistanceLimit * 1.05);
  shape->RangeMin = level ? (int32_t)(Levels[level - 1].DistanceLimit * 0.95) : 0;
  BlendKind = 0;
  AlphaTest = 0;
  const MaterialList* list = CurrentWorld ? &CurrentWorld->Materials : nullptr;
  // One blended or alpha-tested material among the mappings is enough to set the value for the
  // whole object; mappings without a valid material are passed over.
  for (int i = 0; list && i < d->Shape->MappingCount; ++i) {
    const int m = d->Shape->Mappings[i].MaterialIndex;
    if (m < 0 || m >= list->Count) continue;
    if (list->Items[m].Blended) BlendKind = (d->Bytes[2] & 1) ? 2 : 1;
    if (list->Items[m].AlphaTested) AlphaTest = 1;
  }
  Shape = shape;
  return 1;
}

// Ring i of the profile at angle 2 pi i / segments through the transform.
static void Ring(const ShapeProfile& p, const FixedTransform& t, double angle, FixedVec* ring, FixedVec* normals) {
  const double s = std::sin(angle), c = std::cos(angle);
  const int count = p.PointCount < ShapeBuilder::MaxRing ? p.PointCount : ShapeBuilder::MaxRing;
  for (int i = 0; i < count; ++i) {
    const double r = p.Points[2 * i], h = p.Points[2 * i + 1];
    // Angle 0 puts the profile on the positive Y side and a quarter turn on the negative X side:
    // radius 2 gives (0, 2, h), then (-2, 0, h).
    FixedVec local{Fixed(-r * s), Fixed(r * c), Fixed(h)};
    ApplyFixedTransform(t, local, ring[i]);
  }
  // Each mapping's edge normal (dz, -dr) in the profile plane, turned.
  for (int m = 0; m < p.MappingCount && m < ShapeBuilder::MaxSections; ++m) {
    const ShapeMapping& map = p.Mappings[m];
    double dr = 0, dz = 0;
    // A mapping that does not fit the ring still fills its slot, with a zero normal, because the
    // builder looks normals up by the mapping's original index.
    if (map.FirstPoint >= 0 && map.LastPoint < count && map.FirstPoint <= map.LastPoint) {
      dr = p.Points[2 * map.LastPoint] - p.Points[2 * map.FirstPoint];
      dz = p.Points[2 * map.LastPoint + 1] - p.Points[2 * map.FirstPoint + 1];
    }
    // Outward radial component dz, up component -dr; a zero-length edge
    // gives a zero normal.
    double n[3] = {-dz * s, dz * c, -dr};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    FixedVec world{0, 0, 0};
    if (len > 0) {
      FixedVec local{Fixed(n[0] / len), Fixed(n[1] / len), Fixed(n[2] / len)};
      FixedMatrixTimesVec(t.Matrix, local, world);
      // The matrix may carry the scale, so the length is taken out again. The squares are summed
      // as doubles because they would overflow 32 bits.
      const double wl = std::sqrt((double)world.x * world.x + (double)world.y * world.y + (double)world.z * world.z);
      if (wl > 0) world = FixedVec{Fixed(world.x / wl), Fixed(world.y / wl), Fixed(world.z / wl)};
    }
    normals[m] = world;
  }
}

// Setup takes the ring at angle 0, the loop adds the other n - 1, and the call with null joins the
// last ring to the first. The builder is one shared global, so a mesh must be emitted before the
// next one is set up.
PolygonShape* ShapeProfile::BuildPlacedMesh(const FixedTransform& t, int segments) const {
  if (PointCount < 2 || !Points || !MappingCount) return nullptr;
  const int n = segments < 6 ? 6 : (segments > 64 ? 64 : segments);
  FixedVec ring[ShapeBuilder::MaxRing], normals[ShapeBuilder::MaxSections];
  double largest = 0;
  for (int i = 0; i < PointCount; ++i) largest = Points[2 * i] > largest ? Points[2 * i] : largest;
  Ring(*this, t, 0, ring, normals);
  const int count = PointCount < ShapeBuilder::MaxRing ? PointCount : ShapeBuilder::MaxRing;
  // Dividing by n makes the texture advance independent of the detail level: with a largest radius
  // of 2, half a turn adds 1 to U at 16 segments as at 8.
  TheShapeBuilder.Setup(Mappings, MappingCount, count, ring, normals, (float)(largest / n));
  for (int i = 1; i < n; ++i) {
    Ring(*this, t, 2 * M_PI * i / n, ring, normals);
    TheShapeBuilder.Generate(ring, normals);
  }
  TheShapeBuilder.Generate(nullptr, nullptr);
  return TheShapeBuilder.EmitDrawable();
}

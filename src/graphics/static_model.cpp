/*
 * Flattens an object tree into one PolygonShape whose vertices are already placed, turned and lit.
 * BuildStaticModel builds the object's own geometry through a ShapeTarget, then hands each child
 * to BuildStaticChild, which calls BuildStaticModel again on a temporary shape and merges the
 * result, so the two recurse down the tree. A transform for positions and a separate rotation for
 * normals are passed down and combined at each step.
 */
#include "graphics/static_model.h"

#include "graphics/model_build.h"
#include "graphics/model_draw_calls.h"
#include "graphics/model_geometry.h"
#include "graphics/model_mesh.h"
#include "graphics/object_file.h"
#include "world/light_vertex.h"
#include "world/polygon_shape.h"

namespace {

// Cells whose Extra byte has this bit face straight up (ground cover).
const uint8_t kUpNormalBit = 4;

// Receives the geometry that BuildGeometry produces and converts it into the shape's arrays. It
// keeps references to the transform and rotation, so both must outlive it, and it does not free
// the shape.
class ShapeTarget final : public GeometryTarget {
 public:
  ShapeTarget(PolygonShape* shape, const FixedTransform& transform, const FixedMatrix& rotation)
      : Shape(shape), Transform(transform), Rotation(rotation) {
    // These inherited pointers are aimed at the shape's own fields, so values written through them
    // land in the shape.
    FirstAlphaPart = &shape->FirstAlphaPart;
    AlphaTest = &shape->AlphaTest;
  }
  void Allocate(int vertices, int triangles) override {
    Shape->Vertices = new PolygonVertex[(size_t)vertices]();
    Shape->Triangles = new PolygonTriangle[(size_t)triangles]();
  }
  void PutVertex(int i, const ModelVertex& vertex) override {
    ConvertStaticVertex(Transform, Rotation, vertex, &Shape->Vertices[i]);
  }
  void PutTriangle(int i, const ModelMeshTriangle& triangle, const int* remap) override {
    PolygonTriangle& out = Shape->Triangles[i];
    // The second and third corners change places, which reverses the winding; remap turns the
    // model's vertex numbers into those of the shape.
    out.V[0] = remap[triangle.V[0]];
    out.V[1] = remap[triangle.V[2]];
    out.V[2] = remap[triangle.V[1]];
    FixedMatrixTimesVec(Rotation, triangle.Normal, out.Normal);
  }
  void SetCounts(int vertices, int triangles) override {
    Shape->VertexCount = vertices;
    Shape->TriangleCount = triangles;
  }
  void ClearParts() override {
    Shape->PartCount = 0;
    Shape->FirstAlphaPart = 255;
  }
  int PartCount() override { return Shape->PartCount; }
  void AddPart(uint8_t flags, Material* material, int vertices, int triangles) override {
    AddOrJoinPart(Shape->Parts, Shape->PartCount, flags, material, vertices, triangles);
  }

 private:
  PolygonShape* Shape;
  const FixedTransform& Transform;
  const FixedMatrix& Rotation;
};

// Clamps an index into 0 to count - 1: Limit(3, 2) is 1. A count of 0 gives 0 rather than -1, so
// callers must still check for an empty list.
int Limit(int value, int count) {
  if (value > count - 1) value = count - 1;
  return value < 0 ? 0 : value;
}

// Flat objects (z within 1/1024 m) get their textures sharpened.
bool IsFlat(const EObject* o) {
  if (!o->PointCount) return false;
  int32_t low = o->Points[0].Position.z, high = low;
  for (int i = 1; i < o->PointCount; ++i) {
    const int32_t z = o->Points[i].Position.z;
    low = z < low ? z : low;
    high = z > high ? z : high;
  }
  // Widened to 64 bits because the difference of two far apart 32-bit heights can overflow.
  return (int64_t)high - low <= 64;
}

}  // namespace

void ConvertStaticVertex(const FixedTransform& shapeTransform, const FixedMatrix& shapeRotation,
                         const ModelVertex& in, PolygonVertex* out) {
  ApplyFixedTransform(shapeTransform, in.Position, out->Position);
  out->U = in.U;
  out->V = in.V;
  FixedVec normal{0, 0, 65536};
  // Cells with the bit keep the upright normal whatever the model's rotation, and LightVertex
  // below lights them with it too.
  if (!(in.Colour->Colour.Extra & kUpNormalBit)) FixedMatrixTimesVec(shapeRotation, in.Normal, normal);
  out->Normal[0] = normal.x * (1.0f / 65536);
  out->Normal[1] = normal.y * (1.0f / 65536);
  out->Normal[2] = normal.z * (1.0f / 65536);
  LightVertex(out, in.Colour, normal, in.Flags >> 6);
}

int BuildStaticModel(EObject* o, PolygonShape* shape, const FixedTransform& transform, const FixedMatrix& rotation,
                     int level, int colourRow) {
  // Refused before Free, so a bad call leaves the shape as it was.
  if (!o || !shape || level < 0) return 0;
  shape->Free();
  // A level the object does not have skips only its own geometry; its children are still built
  // below.
  if (level < o->LevelCount) {
    // Built apart and merged, so that alpha-blended parts follow the others.
    PolygonShape own;
    // Room for one part per surface; the vertex and triangle arrays come later, through Allocate.
    own.Parts = o->Surfaces.Count ? new PolygonPart[(size_t)o->Surfaces.Count]() : nullptr;
    if (!o->Hidden && o->Colours.Rows) {
      ShapeTarget target(&own, transform, rotation);
      BuildGeometry(GeometrySource{o, Limit(colourRow, o->Colours.Rows), nullptr, nullptr, 0x10000, 0x10000},
                    &target, level, 0xffffffffu, 0);
    }
    shape->Merge(&own);
  }
  for (int i = 0; i < o->ChildCount; ++i) {
    EObject* child = &o->Children[i];
    // A child with fewer levels than asked for uses its last one: level 2 on a child with two
    // levels builds level 1.
    const int childLevel = Limit(level, child->LevelCount);
    const int childRow = Limit(colourRow, child->Colours.Rows);
    ResolveModelMaterials(child, 1, 0, 0, 0xffffffffu);
    if (child->Flags & EObject::MirrorTwinBit) {
      // Mirror changes the child itself, so the second call undoes the first before the unmirrored
      // copy is built. The two calls must stay paired around the build.
      EObject::Mirror(child);
      BuildStaticChild(child, shape, transform, rotation, childLevel, childRow);
      EObject::Mirror(child);
    }
    BuildStaticChild(child, shape, transform, rotation, childLevel, childRow);
  }
  // Only the root's own points are tested, but the bias goes to all the parts, merged children
  // included. A negative bias makes the device pick larger mip levels.
  if (IsFlat(o))
    for (int i = 0; i < shape->PartCount; ++i) {
      Material* m = shape->Parts[i].Mat;
      if (m && m != NoDeviceMaterial) SetMaterialLodBias(m, -2.0f);
    }
  return 1;
}

int BuildStaticChild(EObject* child, PolygonShape* shape, const FixedTransform& transform,
                     const FixedMatrix& rotation, int level, int colourRow) {
  if (!child || !shape) return 0;
  FixedTransform local;
  FixedRotationZXY(local.Matrix, (uint16_t)child->Heading, (uint16_t)child->Pitch, (uint16_t)child->Roll);
  local.Translation = child->Position;
  FixedMatrix childRotation;
  // The parent's rotation is combined with the child's apart from the full transform, since
  // normals must not pick up the translation.
  MultiplyFixedMatrices(rotation, local.Matrix, childRotation);
  FixedTransform childTransform;
  ComposeFixedTransforms(transform, local, childTransform);
  // Built in a temporary shape because BuildStaticModel empties its target, which would lose what
  // the parent has gathered.
  PolygonShape built;
  if (!BuildStaticModel(child, &built, childTransform, childRotation, level, colourRow)) return 0;
  shape->Merge(&built);
  return 1;
}

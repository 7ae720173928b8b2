/*
 * Expands an EObject's model data into the points and triangles of a ShapeNode, and derives
 * collision hulls and bounds from models. BuildShapeNode counts what the chosen level and parts
 * need, allocates exactly that, then fills points before triangles. The Shape field of the
 * object's points links the steps, so builds of one object must not overlap. BuildCollisionShape
 * runs the same build on a temporary node and copies the result into a RigidBody, while
 * ComputeModelBounds reads the object directly.
 */
#include <cmath>
#include <cstddef>

#include "graphics/model_build.h"
#include "graphics/object_file.h"
#include "physics/rigid_body.h"
#include "ui/colours.h"

static_assert(offsetof(ShapePoint, y) == offsetof(ShapePoint, x) + 4 &&
                  offsetof(ShapePoint, z) == offsetof(ShapePoint, x) + 8,
              "a shape point's position reads as a FixedVec");

static const FixedVec* PositionOf(const ShapePoint* p) { return reinterpret_cast<const FixedVec*>(&p->x); }

void ShapeNode::Reset() {
  Init(this);
  Shape.Reset();
  VertexCount = TriangleCount = 0;
}

// Returns 0 and leaves the outputs alone for a bad index or a triangle without the RealTriangle
// flag. On success the pointers lead into the shape's own point array, so they last only until the
// shape is freed or rebuilt.
int ShapeNode::GetTriangleVertices(int index, const FixedVec** a, const FixedVec** b, const FixedVec** c) {
  if (index < 0 || index >= Shape.TriangleCount) return 0;
  const CollisionTriangle& t = Shape.Triangles[index];
  if (!(t.Flags & CollisionTriangle::RealTriangle)) return 0;
  *a = PositionOf(t.Points[0]);
  *b = PositionOf(t.Points[1]);
  *c = PositionOf(t.Points[2]);
  return 1;
}

// The sphere is centred on the node's own origin and has to enclose each child's sphere: a child
// at (3, 0, 4) with radius 2 needs 5 + 2 = 7. The children's stored Radius is used as it is, so
// they must be computed before their parent.
int32_t ShapeNode::ComputeRadius() {
  int32_t radius = Shape.ComputeRadius();
  for (int i = 0; i < ChildCount; ++i) {
    ObjectNode* child = Children[i];
    const FixedVec& t = child->Local.Translation;
    const int32_t r = IntLength3(t.x, t.y, t.z) + child->Radius;
    if (r > radius) radius = r;
  }
  Radius = radius;
  return radius;
}

void ShapeNode::SetHighlight(int flag) {
  Shape.SetHighlight(flag, &TextPalette.Orange, &TextPalette.Red);
  for (int i = 0; i < ChildCount; ++i) Children[i]->SetHighlight(flag);
}

// Links node and object to each other and copies the object's placement. When a placement list is
// given, its cursor moves on by one record per call, so the array needs room for every node built
// with it.
void SetNodeFromObject(ObjectNode* node, EObject* object, int level, ModelPlacement** placementList) {
  node->Type = object->Type;
  object->Node = node;
  node->FirstAlphaPart = 255;
  node->AlphaTest = 0;
  FixedRotationZXY(node->Local.Matrix, (uint16_t)object->Heading, (uint16_t)object->Pitch, (uint16_t)object->Roll);
  node->Local.Translation = object->Position;
  const int last = object->LevelCount - 1;
  // A level is shown between the previous level's distance and its own. With distances 50 and 200,
  // level 0 gets 0 to 50 and level 1 gets 50 to 200. Indexes outside the table give 0.
  node->NearDistance = level > 0 && level - 1 <= last ? object->LevelDistance[level - 1] : 0;
  node->FarDistance = level >= 0 && level <= last ? object->LevelDistance[level] : 0;
  if (placementList && *placementList) {
    ModelPlacement* p = (*placementList)++;
    p->Position = object->Position;
    p->Pitch = object->Pitch;
    p->Roll = object->Roll;
    p->Heading = object->Heading;
  }
}

// Flags holds the bone index of the point. With limb transforms the position is also taken from
// model space into that bone's space.
static void PlacePoint(ShapePoint& out, const FixedVec& position, int bone, const FixedTransform* limbTransforms) {
  out.Flags = (uint32_t)bone;
  FixedVec p = position;
  if (limbTransforms) InverseApplyFixedTransform(limbTransforms[bone], p, p);
  out.x = p.x;
  out.y = p.y;
  out.z = p.z;
}

// The counting and the filling pass of BuildShapeNode both use this test; if they differed, the
// arrays would be overrun or left partly empty. A part mask of 5 selects parts 0 and 2.
static bool TriangleBuilt(const ModelTriangle& t, int level, uint32_t partMask) {
  return t.Level >= 0 && t.Level == level && (partMask >> t.Part & 1);
}

void BuildShapeNode(EObject* object, ShapeNode* node, int level, int colourRow, ModelPlacement** placementList,
                    const ModelLimb* limbs, const FixedTransform* limbTransforms, uint32_t partMask,
                    uint32_t markMask) {
  SetNodeFromObject(node, object, level, placementList);
  // Freed before the level is checked, so asking for a level the object lacks leaves an empty node
  // and not the old shape.
  node->Shape.Free();
  node->VertexCount = node->TriangleCount = 0;
  if (level < 0 || level >= object->LevelCount) return;
  const int points = object->PointCount;
  // Links from an earlier build would make points look already counted.
  for (int i = 0; i < points; ++i) object->Points[i].Shape = nullptr;
  // Marked points carry a non-null marker until their shape points exist.
  static ShapePoint marker;
  int triangleCount = 0, pointCount = 0;
  for (int i = 0; i < object->TriangleCount; ++i) {
    const ModelTriangle& t = object->Triangles[i];
    if (!TriangleBuilt(t, level, partMask)) continue;
    // A symmetric triangle yields itself and its mirror image, and a point with a twin takes two
    // slots. One symmetric triangle with one point lacking a twin needs 2 triangles and 1 + 2 + 2
    // = 5 points.
    triangleCount += (t.Flags & ModelTriangle::SymmetricBit) ? 2 : 1;
    for (uint16_t ref : t.Refs) {
      ModelPoint& p = object->Points[ref & ModelTriangle::PointMask];
      // Points shared between triangles are counted once.
      if (p.Shape) continue;
      p.Shape = &marker;
      pointCount += p.HasTwin() ? 2 : 1;
    }
  }
  if (!triangleCount) return;
  CollisionShape& shape = node->Shape;
  shape.Points = new ShapePoint[pointCount]();
  shape.Triangles = new CollisionTriangle[triangleCount]();
  int next = 0;
  for (int i = 0; i < points; ++i) {
    ModelPoint& p = object->Points[i];
    if (!p.Shape) continue;
    // The marker gives way to the real address. A twin takes the slot right after its point, so
    // this one pointer is enough to reach both.
    p.Shape = &shape.Points[next];
    const int bone = limbs ? limbs[p.Limb].FirstBone : 0;
    PlacePoint(shape.Points[next++], p.Position, bone, limbs ? limbTransforms : nullptr);
    if (p.HasTwin()) {
      // The twin is the mirror image across the plane x = 0.
      const FixedVec twin{WrapNeg(p.Position.x), p.Position.y, p.Position.z};
      // Bit 0 of the limb's flags puts the twin on the following bone, as for a left and right
      // pair; otherwise both share one bone.
      const int twinBone = limbs ? bone + (int)(limbs[p.Limb].Flags & 1) : 0;
      PlacePoint(shape.Points[next++], twin, twinBone, limbs ? limbTransforms : nullptr);
    }
  }
  shape.PointCount = pointCount;
  const ColourTable& colours = object->Colours;
  // Out-of-range rows are clamped to the table. For an empty table the row is not used, since the
  // colour is then null.
  const int row = colourRow < 0 ? 0 : colourRow >= colours.Rows ? colours.Rows - 1 : colourRow;
  int out = 0;
  for (int i = 0; i < object->TriangleCount; ++i) {
    const ModelTriangle& t = object->Triangles[i];
    if (!TriangleBuilt(t, level, partMask)) continue;
    const Colour4* colour = colours.Rows ? &colours.Cell(row, t.Column)->Colour : nullptr;
    // Parts outside markMask are still built, but GetTriangleVertices refuses their triangles.
    const uint16_t flags = (markMask >> t.Part & 1) ? CollisionTriangle::RealTriangle : 0;
    CollisionTriangle::Init(&shape.Triangles[out++], GetPointVertex(object, t.Refs[0]),
                            GetPointVertex(object, t.Refs[1]), GetPointVertex(object, t.Refs[2]), colour, flags,
                            t.Part);
    // Mirroring reverses the winding, so the corners are passed in the order 2, 1, 0 to keep the
    // face pointing outwards.
    if (t.Flags & ModelTriangle::SymmetricBit)
      CollisionTriangle::Init(&shape.Triangles[out++], GetPointTwinVertex(object, t.Refs[2]),
                              GetPointTwinVertex(object, t.Refs[1]), GetPointTwinVertex(object, t.Refs[0]), colour,
                              flags, t.Part);
  }
  shape.TriangleCount = triangleCount;
  node->VertexCount = pointCount;
  node->TriangleCount = triangleCount;
}

// Uses the last level, the least detailed one, without limbs, so the points stay in model space.
// The returned text is a constant that the caller must not free. With any result but ": OK" the
// body has not been touched.
const char* BuildCollisionShape(EObject* object, RigidBody* body, float scale, uint32_t partMask) {
  ShapeNode* node = new ShapeNode();
  node->Reset();
  BuildShapeNode(object, node, object->LevelCount - 1, 0, nullptr, nullptr, nullptr, partMask, 0xffffffffu);
  const CollisionShape& shape = node->Shape;
  const char* result = ": OK";
  if (shape.PointCount == 0)
    result = ": No physics - No points in lowest LOD";
  else if (shape.TriangleCount == 0)
    result = ": No physics - No triangles in lowest LOD";
  else if (shape.PointCount > 24)
    result = ": No physics - More than 24 vertices in lowest LOD";
  else if (shape.TriangleCount > 42)
    result = ": No physics - More than 42 triangles in lowest LOD";
  else {
    // The body's point and face arrays have to be sized before the loops below write to them.
    body->AllocateContacts(shape.PointCount, shape.TriangleCount);
    const float k = scale * (float)FixedToFloat;
    for (int i = 0; i < shape.PointCount; ++i)
      body->Points[i].Local = Vec3{shape.Points[i].x * k, shape.Points[i].y * k, shape.Points[i].z * k};
    for (int i = 0; i < shape.TriangleCount; ++i) {
      const CollisionTriangle& t = shape.Triangles[i];
      HullFace& face = body->Faces[i];
      // Normals are converted from fixed point but not multiplied by scale, which would change
      // their length.
      face.LocalNormal = Vec3{t.Normal[0] * (float)FixedToFloat, t.Normal[1] * (float)FixedToFloat,
                              t.Normal[2] * (float)FixedToFloat};
      // The distance from the start of the shape's array is the point's index, and the same index
      // is used in the body. The body thus keeps no pointer into the temporary shape, which is
      // freed below.
      for (int c = 0; c < 3; ++c) face.Corners[c] = &body->Points[t.Points[c] - shape.Points];
    }
  }
  ObjectNode::FreeTree(node);
  delete node;
  return result;
}

// Covers the points used by triangles of all levels and parts, mirrored twins included. The sums
// are kept in 64 bits because adding or negating extreme 32-bit coordinates would overflow.
int32_t ComputeModelBounds(const EObject* object, FixedVec* centre, int32_t* radius) {
  int64_t lo[3] = {}, hi[3] = {};
  bool any = false;
  auto add = [&](int64_t x, int64_t y, int64_t z) {
    const int64_t v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
      if (!any || v[a] < lo[a]) lo[a] = v[a];
      if (!any || v[a] > hi[a]) hi[a] = v[a];
    }
    any = true;
  };
  for (int i = 0; i < object->TriangleCount; ++i)
    for (uint16_t ref : object->Triangles[i].Refs) {
      const ModelPoint& p = object->Points[ref & ModelTriangle::PointMask];
      add(p.Position.x, p.Position.y, p.Position.z);
      if (p.HasTwin()) add(-(int64_t)p.Position.x, p.Position.y, p.Position.z);
    }
  *centre = FixedVec{0, 0, 0};
  *radius = 0;
  // An object without triangles reports a zero centre and radius.
  if (!any) return 0;
  *centre = FixedVec{(int32_t)((lo[0] + hi[0]) / 2), (int32_t)((lo[1] + hi[1]) / 2), (int32_t)((lo[2] + hi[2]) / 2)};
  // The radius is half the diagonal of the box: sides of 6, 8 and 0 give a diagonal of 10 and a
  // radius of 5.
  const double dx = (double)(hi[0] - lo[0]), dy = (double)(hi[1] - lo[1]), dz = (double)(hi[2] - lo[2]);
  *radius = RoundToInt((double)(float)std::sqrt(dx * dx + dy * dy + dz * dz)) / 2;
  return *radius;
}

// Impacts recorded on the body dent it: the point hit, the wheel attachments,
// the model's vertices and its objects near it move; a repair puts them back.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/model_mesh.h"
#include "physics/car.h"
#include "physics/vec3_ops.h"

// The top five bits of round(v x 30720) as a 16-bit value (v = 0.5 gives 7).
static uint16_t PackComponent(float v) {
  // The clamp keeps the product within 16 bits. Negative values wrap, which leaves a five-bit
  // two's complement number: 1 gives 15, and -1 gives 65536 - 30720 = 34816, whose top five bits
  // are 17, or -15.
  const long k = std::lround(std::clamp(v, -1.0f, 1.0f) * 30720.0f);
  return (uint16_t)(((uint16_t)k >> 11) & 31);
}

// x takes bits 11 to 15, y bits 6 to 10 and z bits 1 to 5; bit 0 stays clear. The direction (1, 0,
// 0) packs to 15 << 11 = 30720.
uint16_t CarImpact::PackDirection(const Vec3& d) {
  return (uint16_t)(PackComponent(d.x) << 11 | PackComponent(d.y) << 6 | PackComponent(d.z) << 1);
}

// A full list gives up its weakest impact, but only for a stronger one; on a tie the new impact is
// refused and the result is 0. The later entries move down so that the list stays in order of
// arrival, which matters because ApplyDents replays it and each dent starts from the shape left by
// the one before.
int Car::AddImpact(const CarImpact& impact) {
  if (ImpactCount < MaxImpacts) {
    Impacts[ImpactCount++] = impact;
    return 1;
  }
  int weakest = 0;
  for (int i = 1; i < ImpactCount; ++i)
    if (Impacts[i].Strength < Impacts[weakest].Strength) weakest = i;
  if (Impacts[weakest].Strength >= impact.Strength) return 0;
  for (int i = weakest; i + 1 < ImpactCount; ++i) Impacts[i] = Impacts[i + 1];
  Impacts[ImpactCount - 1] = impact;
  return 1;
}

int Car::AddImpact(int point, int strength, const Vec3& direction) {
  if (point < 0 || point >= RigidBody::PointCount) return 0;
  return AddImpact(CarImpact{(uint8_t)point, (uint8_t)std::clamp(strength, 0, 255), CarImpact::PackDirection(direction)});
}

namespace {

// A sphere around the hit point P, cut off at Limit along the push direction D. The share falls
// with the squared distance and, ahead of P, also linearly along D. With R2 = 1.44 and Limit =
// 0.4, a point 0.2 ahead gets (1 - 0.04 / 1.44) x 0.5 = 0.486 of Depth.
struct DentRegion {
  Vec3 P, D;
  float R2, Limit, Depth;
  // The share of the depth at u = v - p (0 outside the region).
  float Share(const Vec3& v) const {
    const Vec3 u = v - P;
    const float a = Dot(u, D), u2 = Dot(u, u);
    if (a >= Limit || u2 >= R2) return 0.0f;
    const float f = a >= 0.0f ? 1.0f - a / Limit : 1.0f;
    return (1.0f - u2 / R2) * f * Depth;
  }
};

Vec3 Metres(const FixedVec& v) { return Vec3{v.x * FixedToFloat, v.y * FixedToFloat, v.z * FixedToFloat}; }

int32_t Fixed16(float metres) { return (int32_t)std::lround(metres * 65536.0f); }

void MoveFixed(FixedVec& v, const Vec3& d, float amount) {
  v.x += Fixed16(d.x * amount);
  v.y += Fixed16(d.y * amount);
  v.z += Fixed16(d.z * amount);
}

int CountChildren(const ObjectNode* node) {
  int n = node->ChildCount;
  for (int i = 0; i < node->ChildCount; ++i) n += CountChildren(node->Children[i]);
  return n;
}

// Walks parents before children with n as the running index across the whole tree, so the saved
// translations must be in that same order.
void RestoreObjects(ObjectNode* node, const FixedVec* objects, int* n) {
  for (int i = 0; i < node->ChildCount; ++i) {
    node->Children[i]->Local.Translation = objects[(*n)++];
    RestoreObjects(node->Children[i], objects, n);
  }
}

void DentObjects(ObjectNode* node, const DentRegion& region) {
  for (int i = 0; i < node->ChildCount; ++i) {
    FixedVec& t = node->Children[i]->Local.Translation;
    const float share = region.Share(Metres(t));
    if (share != 0.0f) MoveFixed(t, region.D, share);
    DentObjects(node->Children[i], region);
  }
}

// The vertices of a dented level: face normals from the moved corners, and
// every moved vertex's normal as the angle-weighted sum of its faces.
void RebuildNormals(ModelMesh* node, std::vector<uint8_t>& moved) {
  for (int t = 0; t < node->TriangleCount; ++t) {
    ModelMeshTriangle& tri = node->Triangles[t];
    if (!moved[tri.V[0]] && !moved[tri.V[1]] && !moved[tri.V[2]]) continue;
    Vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = Metres(node->Vertices[tri.V[k]].Position);
    const Vec3 e[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
    const Vec3 k = Cross(e[0], e[1]);
    const float length = std::sqrt(Dot(k, k));
    tri.Normal = length > 0.0f ? FixedVec{Fixed16(-k.x / length), Fixed16(-k.y / length), Fixed16(-k.z / length)}
                               : FixedVec{0, 0, 0};
    // a is the edge arriving at corner i and b the one leaving it, so the inner angle is Pi minus
    // the angle between them: perpendicular edges give Pi / 2. k is not normalised, so larger
    // faces weigh more. The sum starts from the zero that ApplyDents put into each moved vertex.
    for (int i = 0; i < 3; ++i) {
      if (!moved[tri.V[i]]) continue;
      const Vec3& a = e[(i + 2) % 3];
      const Vec3& b = e[i];
      const float ab = std::sqrt(Dot(a, a) * Dot(b, b));
      if (!(ab > 0.0f)) continue;
      const float w = 65536.0f * (Pi - std::acos(std::clamp(Dot(a, b) / ab, -1.0f, 1.0f)));
      FixedVec& n = node->Vertices[tri.V[i]].Normal;
      n.x -= (int32_t)std::lround(w * k.x);
      n.y -= (int32_t)std::lround(w * k.y);
      n.z -= (int32_t)std::lround(w * k.z);
    }
  }
  for (int i = 0; i < node->VertexCount; ++i)
    if (moved[(size_t)i]) {
      NormaliseFixedVec(node->Vertices[i].Normal);
      moved[(size_t)i] = 0;
    }
}

}  // namespace

// The level meshes whose copies match what was built (both are rebuilt together).
static ModelMesh* CopiedLevel(ModelMesh* node, const Car::ModelCopy& copy) {
  if (!node || node->VertexCount != copy.VertexCount || node->TriangleCount != copy.TriangleCount) return nullptr;
  return node;
}

// Starts from the saved shape each time, so repeated calls do not add up, and a call with no
// impacts is the repair.
void Car::ApplyDents() {
  // 1. Back to the undented shape.
  for (int i = 0; i < WheelCount; ++i) Wheels[i].Position = Wheels[i].DefinitionPosition;
  for (int i = 0; i < RigidBody::PointCount && i < RestContactCount; ++i)
    RigidBody::Points[i].Local = RestContacts[i];
  ModelMesh* levels[ModelMaxLevels] = {};
  for (int l = 0; l < ModelMaxLevels; ++l) {
    ModelMesh* node = CopiedLevel(LodMesh[l], LevelCopies[l]);
    if (!node) continue;
    const ModelCopy& copy = LevelCopies[l];
    for (int i = 0; i < copy.VertexCount; ++i) {
      // The copy alternates positions and normals: vertex 3 has entries 6 and 7.
      node->Vertices[i].Position = copy.Vertices[2 * i];
      node->Vertices[i].Normal = copy.Vertices[2 * i + 1];
    }
    for (int i = 0; i < copy.TriangleCount; ++i) node->Triangles[i].Normal = copy.TriangleNormals[i];
    int n = 0;
    if (copy.ObjectCount && CountChildren(node) == copy.ObjectCount) RestoreObjects(node, copy.Objects, &n);
    levels[l] = node;
  }
  // 2. The dent region.
  const float r = Wheelbase / 2.0f;
  if (!(r > 0.0f) || !ImpactCount) return;
  // 3. Every impact in order.
  std::vector<uint8_t> moved[ModelMaxLevels];
  for (int l = 0; l < ModelMaxLevels; ++l)
    if (levels[l]) moved[l].assign((size_t)levels[l]->VertexCount, 0);
  int anyMoved = 0;
  for (int n = 0; n < ImpactCount; ++n) {
    const CarImpact& impact = Impacts[n];
    if (impact.Point >= RigidBody::PointCount) continue;
    Vec3& hit = RigidBody::Points[impact.Point].Local;
    // All sizes scale with half the wheelbase. For a wheelbase of 2.4 and strength 51, r is 1.2
    // and the depth 51 x 1.2 / 255 = 0.24.
    const DentRegion region{hit, impact.UnitDirection(), r * r, r * 0.333f, impact.Strength * r / 255.0f};
    if (region.Depth == 0.0f) continue;
    for (int l = 0; l < ModelMaxLevels; ++l) {
      ModelMesh* node = levels[l];
      if (!node) continue;
      for (int i = 0; i < node->VertexCount; ++i) {
        ModelVertex& v = node->Vertices[i];
        const float share = region.Share(Metres(v.Position));
        if (share == 0.0f) continue;
        // A fixed pseudo-random factor of 0.5 to 1 from the position.
        const uint32_t sum = (uint32_t)v.Position.x + (uint32_t)v.Position.y + (uint32_t)v.Position.z;
        // The low seven bits of the sum give 0.5 for 0 and about 0.996 for 127. Vertices at the
        // same position get the same factor, so they move together and no gap opens between them.
        const float random = (float)((sum & 127) * 256 + 32768) / 65536.0f;
        MoveFixed(v.Position, region.D, share * random);
        v.Normal = FixedVec{0, 0, 0};
        moved[l][(size_t)i] = 1;
        anyMoved = 1;
      }
      DentObjects(node, region);
    }
    for (int i = 0; i < WheelCount; ++i) {
      Vec3& v = Wheels[i].Position;
      v += region.D * region.Share(v);
    }
    // Moved last and by the full depth. The region holds its own copy of the old point, and a
    // later impact on this point is centred on the dented position.
    hit += region.D * region.Depth;
  }
  // 4. New normals where the surface moved.
  if (anyMoved)
    for (int l = 0; l < ModelMaxLevels; ++l)
      if (levels[l]) RebuildNormals(levels[l], moved[l]);
}

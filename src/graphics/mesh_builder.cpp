// Geometry of model meshes: vertices shared per point side, colour cell and
// smoothing group; angle-weighted smoothed normals; planar texture mappings;
// triangles grouped into parts by surface material.
#include <strings.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/model_build.h"
#include "graphics/model_draw_calls.h"
#include "graphics/model_geometry.h"
#include "graphics/model_mesh.h"
#include "graphics/object_file.h"

namespace {

// Turns an object's points and triangles into the vertex, triangle and part arrays of a mesh.
// ResolveModelMaterials gives used surfaces their materials, then BuildModelMesh prepares a node
// and BuildGeometry fills one shared scratch, group by group, through AddTriangleVertices and
// FinishNormals. BuildParts sorts the scratch by surface, takes texture coordinates from
// ComputeMappingUV and hands the result to a GeometryTarget. Materials must be resolved first,
// because a surface without one is dropped. The scratch holds one build at a time, so
// BuildModelMesh finishes an object's own geometry before it recurses into the children.
const uint16_t kChainEnd = 0xffff;
// The limit is tested before a triangle is added, and a triangle with its mirrored side can make 3
// + 3 vertices, so a build that passes the test at BuildVertexLimit - 1 may end at
// BuildVertexLimit + 5.
const int kScratchVertices = BuildVertexLimit + 6;

// Builder scratch, one copy (main thread only).
struct BuildScratch {
  std::vector<ModelVertex> Vertices;
  // Model-space position of each vertex, before scaling or the move into bone space; texture
  // coordinates are computed from it.
  std::vector<FixedVec> Raw;
  // Next vertex of the same point and side under another colour cell, or kChainEnd; runs parallel
  // to Vertices.
  std::vector<uint16_t> Chain;
  std::vector<ModelMeshTriangle> Triangles;
  int VertexCount = 0, TriangleCount = 0;
  BuildScratch()
      : Vertices(kScratchVertices), Raw(kScratchVertices), Chain(kScratchVertices), Triangles(BuildTriangleLimit + 1) {}  // a mirrored pair may pass the limit
};
// The vectors get their full size on first use and are not resized, so references into them hold
// while vertices are being added.
BuildScratch& Scratch() {
  static BuildScratch scratch;
  return scratch;
}

// Each row holds a, b, c, d, e, f for u' = a*u + b*v + e and v' = c*u + d*v + f. The first four
// are quarter turns, the last four are mirrored. Row 1 takes (0.25, 0.5) to (0.5, 0.75).
const int kOrientations[8][6] = {{1, 0, 0, 1, 0, 0},  {0, 1, -1, 0, 0, 1}, {-1, 0, 0, -1, 1, 1}, {0, -1, 1, 0, 1, 0},
                                 {-1, 0, 0, 1, 1, 0}, {0, 1, 1, 0, 0, 0},  {1, 0, 0, -1, 0, 1},  {0, -1, -1, 0, 1, 1}};

// Limbs selects the path: when set, positions go through LimbTransforms and the scales are
// ignored; when null, only the scales apply.
struct BuildContext {
  EObject* Object;
  const ColourCell* Row;  // cells of the colour row
  const ModelLimb* Limbs;
  const FixedTransform* LimbTransforms;
  int32_t ScaleX, ScaleYZ;
};

struct V3d {
  double x, y, z;
};
V3d Minus(V3d a, V3d b) { return V3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(V3d a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3d ToMetres(const FixedVec& v) { return V3d{v.x / 65536.0f, v.y / 65536.0f, v.z / 65536.0f}; }

// Ignores case; the length test comes first so that the pointer can't move back before the start
// of a short name.
bool EndsWith(const char* name, const char* tail) {
  const size_t n = strlen(name), t = strlen(tail);
  return n >= t && !strcasecmp(name + n - t, tail);
}

// One side of one triangle: shares or makes its vertices and adds its face
// normal to theirs.
void AddTriangleVertices(const BuildContext& c, const ModelTriangle& tri, int side, uint16_t markFlag) {
  BuildScratch& s = Scratch();
  EObject* o = c.Object;
  const ColourCell* cell = &c.Row[tri.Column];
  // Mirroring x turns a triangle inside out, so side 1 visits the corners backwards to keep the
  // winding.
  const int order[2][3] = {{0, 1, 2}, {2, 1, 0}};
  int corner[3], pointSide[3];
  ModelPoint* points[3];
  for (int k = 0; k < 3; ++k) {
    const uint16_t ref = tri.Refs[order[side][k]];
    ModelPoint& p = o->Points[ref & ModelTriangle::PointMask];
    points[k] = &p;
    pointSide[k] = (ref & ModelTriangle::TwinReference) || side == 1 ? 1 : 0;
    uint16_t v = p.Chain[pointSide[k]];
    uint16_t last = kChainEnd;
    // Cells are compared by address, so two columns with equal contents still get separate
    // vertices. The walk keeps the tail in last, and new vertices go at the end: the head stays
    // the first one made, which is where the normals are summed.
    while (v != kChainEnd && s.Vertices[v].Colour != cell) {
      last = v;
      v = s.Chain[v];
    }
    if (v == kChainEnd) {
      v = (uint16_t)s.VertexCount++;
      s.Chain[v] = kChainEnd;
      if (last == kChainEnd) {
        p.Chain[pointSide[k]] = v;
        // A point on the mirror plane has one chain for both sides, so the two halves add to the
        // same normal and no seam shows.
        if (p.IsOnMirrorPlane()) p.Chain[0] = p.Chain[1] = v;
      } else {
        s.Chain[last] = v;
      }
      FixedVec raw = p.Position;
      if (pointSide[k]) raw.x = WrapNeg(raw.x);
      ModelVertex& out = s.Vertices[v];
      // Clears what an earlier build left here; the summing below relies on a zero Normal and
      // Marker.
      out = ModelVertex{};
      if (c.Limbs) {
        const ModelLimb& limb = c.Limbs[p.Limb];
        // A limb with flag bit 0 set has a second bone right after the first, used by points on
        // the mirrored side.
        const int bone = limb.FirstBone + (pointSide[k] && (limb.Flags & 1) ? 1 : 0);
        InverseApplyFixedTransform(c.LimbTransforms[bone], raw, out.Position);
        out.Limb = (uint8_t)bone;
      } else {
        out.Position = FixedVec{FixedMul(raw.x, c.ScaleX), FixedMul(raw.y, c.ScaleYZ), FixedMul(raw.z, c.ScaleYZ)};
      }
      out.Mapping = (uint8_t)cell->Mapping;
      // Bit 0 records the side on which the vertex was first made; SurfaceOf later picks the front
      // or back surface by it.
      out.Flags = (uint8_t)((p.Flags & 0xC0) | pointSide[k]);
      out.Colour = cell;
      s.Raw[v] = raw;
    }
    corner[k] = v;
  }
  ModelMeshTriangle& t = s.Triangles[(size_t)s.TriangleCount++];
  t = ModelMeshTriangle{};
  t.V[0] = (uint16_t)corner[2];
  t.V[1] = (uint16_t)corner[1];
  t.V[2] = (uint16_t)corner[0];
  t.Flags = markFlag;
  t.Colour = cell;
  // Face normal from the corners in visiting order, in model space.
  V3d p[3];
  // With limbs the corners may lie in the spaces of different bones, so edges can only be taken
  // between the raw positions.
  for (int k = 0; k < 3; ++k) p[k] = ToMetres(c.Limbs ? s.Raw[corner[k]] : s.Vertices[corner[k]].Position);
  const V3d e[3] = {Minus(p[1], p[0]), Minus(p[2], p[1]), Minus(p[0], p[2])};
  V3d n{e[0].y * e[1].z - e[0].z * e[1].y, e[0].z * e[1].x - e[0].x * e[1].z, e[0].x * e[1].y - e[0].y * e[1].x};
  double len = Length(n);
  if (len >= 0.000001) {
    t.Normal = FixedVec{RoundToInt(65536 * n.x / len), RoundToInt(65536 * n.y / len), RoundToInt(65536 * n.z / len)};
    // The cross product is as long as twice the area, so large triangles weigh more. The cap keeps
    // one term in 32 bits at weight 1: pi * 65536 * 8192 is about 1.69e9, below 2.15e9.
    if (len > 8192) n = V3d{n.x * 8192 / len, n.y * 8192 / len, n.z * 8192 / len};
  } else {
    n = V3d{0, 0, 0};
  }
  const int w = tri.NormalWeight;
  if (w > 1) n = V3d{n.x * w, n.y * w, n.z * w};
  for (int k = 0; k < 3; ++k) {
    ModelVertex& head = s.Vertices[points[k]->Chain[pointSide[k]]];
    // Weighted triangles overrule those of weight 0: the first one to reach a head discards the
    // sum so far and sets Marker, after which weight 0 adds nothing there.
    if (w && !head.Marker) {
      head.Normal = FixedVec{0, 0, 0};
      head.Marker = 1;
    } else if (!w && head.Marker) {
      continue;
    }
    // Edge a arrives at corner k and b leaves it, so the angle between them is the outer one and
    // pi minus it the corner's own. In an equilateral triangle the cosine is -0.5, the outer angle
    // 120 degrees and the result 60.
    const V3d& a = e[(k + 2) % 3];
    const V3d& b = e[k];
    const double la = Length(a), lb = Length(b);
    if (la * lb < 0.000001) continue;
    double cosine = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
    // Rounding can push the quotient just past 1, where acos gives no number.
    cosine = cosine < -1 ? -1 : cosine > 1 ? 1 : cosine;
    const double angle = 3.14159265358979 - std::acos(cosine);
    head.Normal.x = WrapAdd(head.Normal.x, RoundToInt(angle * 65536 * n.x));
    head.Normal.y = WrapAdd(head.Normal.y, RoundToInt(angle * 65536 * n.y));
    head.Normal.z = WrapAdd(head.Normal.z, RoundToInt(angle * 65536 * n.z));
  }
}

// Must run once per smoothing group, before the chain heads are reset for the next: it scales the
// sum at each head, moves it into bone space and copies it along the chain, so colour changes
// don't break the shading.
void FinishNormals(const BuildContext& c) {
  BuildScratch& s = Scratch();
  EObject* o = c.Object;
  for (int i = 0; i < o->PointCount; ++i) {
    const ModelPoint& p = o->Points[i];
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
      const uint16_t head = p.Chain[sideIndex];
      // A shared mirror-plane chain was finished as side 0; a second pass would rotate its normal
      // into bone space twice.
      if (head == kChainEnd || (sideIndex == 1 && head == p.Chain[0])) continue;
      ModelVertex& h = s.Vertices[head];
      FixedVec n = h.Normal;
      const int32_t length = IntLength3(n.x, n.y, n.z);
      if (length > 15)
        n = FixedVec{ScaleByLength(n.x, length), ScaleByLength(n.y, length), ScaleByLength(n.z, length)};
      else
        n = FixedVec{0, 0, 0};
      if (c.Limbs) {
        const FixedMatrix& m = c.LimbTransforms[h.Limb].Matrix;
        n = FixedVec{FixedDot3(m.m[0], n.x, m.m[3], n.y, m.m[6], n.z), FixedDot3(m.m[1], n.x, m.m[4], n.y, m.m[7], n.z),
                     FixedDot3(m.m[2], n.x, m.m[5], n.y, m.m[8], n.z)};
      }
      for (uint16_t v = head; v != kChainEnd; v = s.Chain[v]) {
        s.Vertices[v].Normal = n;
        s.Vertices[v].Marker = 0;
      }
    }
  }
}

int SurfaceOf(const EObject* o, const ModelVertex& v) {
  const TextureMapping& m = o->Mappings.Items[v.Mapping];
  return (v.Flags & 1) ? m.BackSurface : m.FrontSurface;
}

// Part flags of a surface; the node's first alpha part and alpha-test flag
// follow its texture name.
uint8_t PartFlags(const EObject* o, const ModelSurface& sf, GeometryTarget* out) {
  const char* texture = o->Textures.Items[sf.TextureIndex].Name;
  uint8_t flags = (uint8_t)(sf.Flags & 0xE0);
  if (strlen(texture) > 5 && (EndsWith(texture, "ALPHA") || EndsWith(texture, "ALP15") || EndsWith(texture, "ALP24"))) {
    flags |= ModelPart::AlphaBlended;
    // Runs before the part is added, so the current count is the index that a new part would take;
    // 255 means none yet.
    if (*out->FirstAlphaPart == 255) *out->FirstAlphaPart = (uint8_t)out->PartCount();
  } else if (EndsWith(texture, "ATEST")) {
    *out->AlphaTest = 1;
  }
  if (sf.Sky) flags |= ModelPart::Sky;
  return flags;
}

// A triangle whose corners lie on different surfaces makes the mapping of its
// first corner one-surfaced. Taken in the order the part pass would meet it:
// by the first surface with a material that it touches, then build order.
bool JoinStraddlingMapping(EObject* o, const std::vector<int>& surfaceOf) {
  const BuildScratch& s = Scratch();
  int bestSurface = -1, bestTriangle = -1;
  for (int t = 0; t < s.TriangleCount; ++t) {
    const uint16_t* v = s.Triangles[t].V;
    // The corners of a triangle share one colour cell and thus one mapping, so they can differ
    // only by their side bit, as happens where a mirror-plane vertex was first made from the other
    // side.
    const int a = surfaceOf[v[0]], b = surfaceOf[v[1]], c = surfaceOf[v[2]];
    if (a == b && b == c) continue;
    for (int k : {a, b, c})
      if (o->Surfaces.Items[k].Mat && (bestSurface < 0 || k < bestSurface)) bestSurface = k, bestTriangle = t;
  }
  if (bestTriangle < 0) return false;
  TextureMapping& m = o->Mappings.Items[s.Vertices[s.Triangles[bestTriangle].V[0]].Mapping];
  // The change stays in the object. A mapping with equal surfaces can't straddle again, so the
  // caller's loop ends after at most one round per mapping.
  m.BackSurface = m.FrontSurface;
  return true;
}

// Groups the built triangles into parts by surface, in surface order; parts
// of the same material and flags next to each other are joined.
void BuildParts(EObject* o, GeometryTarget* out) {
  const BuildScratch& s = Scratch();
  std::vector<int> surfaceOf((size_t)s.VertexCount);
  do {
    for (int v = 0; v < s.VertexCount; ++v) surfaceOf[(size_t)v] = SurfaceOf(o, s.Vertices[v]);
  } while (JoinStraddlingMapping(o, surfaceOf));
  std::vector<std::vector<int>> vertices((size_t)o->Surfaces.Count), triangles((size_t)o->Surfaces.Count);
  for (int v = 0; v < s.VertexCount; ++v) vertices[(size_t)surfaceOf[(size_t)v]].push_back(v);
  for (int t = 0; t < s.TriangleCount; ++t) triangles[(size_t)surfaceOf[s.Triangles[t].V[0]]].push_back(t);
  // Scratch index to output index. With vertices 0 and 2 on surface 0 and 1 and 3 on surface 1, it
  // becomes 0, 2, 1, 3. Triangles are filed by their first corner, so straddling ones must be
  // settled before this or they would reach vertices of another surface.
  std::vector<int> index((size_t)s.VertexCount, -1);
  out->ClearParts();
  int vertexOut = 0, triangleOut = 0;
  for (int surface = 0; surface < o->Surfaces.Count; ++surface) {
    const ModelSurface& sf = o->Surfaces.Items[surface];
    if (!sf.Mat) continue;
    const uint8_t flags = PartFlags(o, sf, out);
    const int firstVertex = vertexOut, firstTriangle = triangleOut;
    for (int v : vertices[(size_t)surface]) {
      index[(size_t)v] = vertexOut;
      ModelVertex vertex = s.Vertices[v];
      // Works on a copy of the vertex and on the raw position, since Position may be scaled or in
      // bone space.
      ComputeMappingUV(&vertex.U, &vertex.V, s.Raw[v], o->Mappings.Items[vertex.Mapping], sf);
      out->PutVertex(vertexOut++, vertex);
    }
    for (int t : triangles[(size_t)surface]) out->PutTriangle(triangleOut++, s.Triangles[t], index.data());
    const int vertexCount = vertexOut - firstVertex, triangleCount = triangleOut - firstTriangle;
    if (!vertexCount && !triangleCount) continue;
    out->AddPart(flags, sf.Mat, vertexCount, triangleCount);
  }
  // May be less than what was allocated, as surfaces without a material leave out their vertices
  // and triangles.
  out->SetCounts(vertexOut, triangleOut);
}

// The mesh node as a geometry target.
class MeshTarget final : public GeometryTarget {
 public:
  // Points the base class at the node's own fields, so what PartFlags writes lands in the node
  // directly.
  explicit MeshTarget(ModelMesh* node) : Node(node) {
    FirstAlphaPart = &node->FirstAlphaPart;
    AlphaTest = &node->AlphaTest;
  }
  void Allocate(int vertices, int triangles) override {
    Node->Vertices = new ModelVertex[(size_t)vertices]();
    Node->Triangles = new ModelMeshTriangle[(size_t)triangles]();
  }
  void PutVertex(int i, const ModelVertex& vertex) override { Node->Vertices[i] = vertex; }
  void PutTriangle(int i, const ModelMeshTriangle& triangle, const int* remap) override {
    ModelMeshTriangle& out = Node->Triangles[i];
    out = triangle;
    for (uint16_t& v : out.V) v = (uint16_t)remap[v];
  }
  void SetCounts(int vertices, int triangles) override {
    Node->VertexCount = vertices;
    Node->TriangleCount = triangles;
  }
  void ClearParts() override {
    Node->PartCount = 0;
    Node->FirstAlphaPart = 255;
  }
  int PartCount() override { return Node->PartCount; }
  void AddPart(uint8_t flags, Material* material, int vertices, int triangles) override {
    AddOrJoinPart(Node->Parts, Node->PartCount, flags, material, vertices, triangles);
  }

 private:
  ModelMesh* Node;
};

}  // namespace

// Needs an object with at least one colour row and a valid source.Row. If nothing is built it
// returns before touching the target.
void BuildGeometry(const GeometrySource& source, GeometryTarget* out, int level, uint32_t partMask,
                   uint32_t markMask) {
  BuildScratch& s = Scratch();
  EObject* o = source.Object;
  const BuildContext c{o, o->Colours.Cell(source.Row, 0), source.Limbs, source.LimbTransforms, source.ScaleX,
                       source.ScaleYZ};
  s.VertexCount = s.TriangleCount = 0;
  for (int g = 0; g < o->GroupCount; ++g) {
    // Fresh chains for each group stop vertices from being shared across groups, which leaves a
    // hard edge between them.
    for (int i = 0; i < o->PointCount; ++i) o->Points[i].Chain[0] = o->Points[i].Chain[1] = kChainEnd;
    for (int i = 0; i < o->TriangleCount; ++i) {
      const ModelTriangle& t = o->Triangles[i];
      if (t.Group != g || t.Level != level || !(partMask >> t.Part & 1)) continue;
      if (s.TriangleCount >= BuildTriangleLimit || s.VertexCount >= BuildVertexLimit) break;
      const uint16_t mark = (markMask >> t.Part & 1) ? ModelMeshTriangle::Marked : 0;
      AddTriangleVertices(c, t, 0, mark);
      if (t.Flags & ModelTriangle::SymmetricBit) AddTriangleVertices(c, t, 1, mark);
    }
    FinishNormals(c);
  }
  if (!s.VertexCount || !s.TriangleCount) return;
  out->Allocate(s.VertexCount, s.TriangleCount);
  for (int i = 0; i < o->Mappings.Count; ++i) {
    TextureMapping& m = o->Mappings.Items[i];
    const int a = m.AxisType;
    // Marks mappings along x whose range doesn't span zero, such as 65536 to 131072 but not -65536
    // to 65536. ComputeMappingUV folds the opposite half of the model onto these; the marks are
    // cleared after use.
    if ((a == 1 || a == 2 || a == 5 || a == 6) && (m.UA == 0 || m.UB == 0 || (m.UA > 0) == (m.UB > 0))) m.Marker = 1;
  }
  BuildParts(o, out);
  for (int i = 0; i < o->Mappings.Count; ++i) o->Mappings.Items[i].Marker = 0;
}

void ComputeMappingUV(float* u, float* v, const FixedVec& raw, const TextureMapping& m, const ModelSurface& sf) {
  int32_t s = 0, t = 0;
  switch (m.AxisType) {
    case 1: s = WrapNeg(raw.x), t = raw.z; break;
    case 2: s = raw.x, t = raw.z; break;
    case 3: s = raw.y, t = raw.z; break;
    case 4: s = WrapNeg(raw.y), t = raw.z; break;
    case 5: s = raw.x, t = raw.y; break;
    case 6: s = WrapNeg(raw.x), t = raw.y; break;
    default: break;
  }
  const int32_t su0 = (int32_t)(((int64_t)m.UA + m.UB) / 2), tv0 = (int32_t)(((int64_t)m.VA + m.VB) / 2);
  // Bit 27 serves as the sign for values within 2048 units of zero. With a centre of 98304, an s
  // of -98304 differs in that bit and becomes 98304.
  if (m.Marker && ((s ^ su0) & (1 << 27))) s = WrapNeg(s);
  if (m.Rotation) {
    const int32_t* cs = DegreeTrigTable[(uint8_t)m.Rotation];
    // Turns the point about the centre of the mapping, so the centre itself stays put.
    const int32_t ds = WrapSub(s, su0), dt = WrapSub(t, tv0);
    s = WrapAdd(su0, WrapSub(FixedMul(ds, cs[0]), FixedMul(dt, cs[1])));
    t = WrapAdd(tv0, WrapAdd(FixedMul(dt, cs[0]), FixedMul(ds, cs[1])));
  }
  const float scaleU = sf.UScale / 64.0f, scaleV = sf.VScale / 64.0f;
  const float offsetU = sf.UOffset / 64.0f, offsetV = sf.VOffset / 64.0f;
  // Scale and offset count in 64ths, and 64-bit differences avoid overflow. For UA 65536, UB
  // 196608, s 98304, UScale 64 and UOffset 16, this is 0.25 + 0.25 = 0.5. An empty range gives 0
  // instead of a division by zero; v is also flipped.
  const float uu = m.UA == m.UB ? 0.0f : (float)((double)((int64_t)s - m.UA) * scaleU / ((int64_t)m.UB - m.UA)) + offsetU;
  const float vv =
      m.VA == m.VB ? 0.0f : 1.0f - ((float)((double)((int64_t)t - m.VA) * scaleV / ((int64_t)m.VB - m.VA)) + offsetV);
  const int* r = kOrientations[sf.Orientation & 7];
  *u = r[0] * uu + r[1] * vv + r[4];
  *v = r[2] * uu + r[3] * vv + r[5];
}

// Marks the front and back surfaces of triangles in the chosen parts, going by colour row 0, then
// looks up materials for those alone. Without colour rows every surface ends with a null material.
void ResolveModelMaterials(EObject* o, int worldKind, int environment, int plateSlot, uint32_t partMask) {
  std::vector<char> surfaceUsed((size_t)o->Surfaces.Count, 0);
  if (o->Colours.Rows)
    for (int i = 0; i < o->TriangleCount; ++i) {
      const ModelTriangle& t = o->Triangles[i];
      if (t.Level < 0 || !(partMask >> t.Part & 1)) continue;
      const TextureMapping& m = o->Mappings.Items[o->Colours.Cell(0, t.Column)->Mapping];
      surfaceUsed[(size_t)m.FrontSurface] = surfaceUsed[(size_t)m.BackSurface] = 1;
    }
  const int kind = worldKind ? 0 : environment ? 2 : 1;
  for (int i = 0; i < o->Surfaces.Count; ++i) {
    ModelSurface& sf = o->Surfaces.Items[i];
    if (!surfaceUsed[(size_t)i]) {
      sf.Mat = nullptr;
      continue;
    }
    const ModelTexture& texture = o->Textures.Items[sf.TextureIndex];
    const bool skin = texture.Flags & ModelTexture::CarCodeBit;
    // The lookup mode is shared state: it must be set before LookUpModelMaterial and is put back
    // to 0 after it.
    SetCarCodeLookup(skin);
    const uint8_t noReflection = sf.Flags & 1;
    // Rebuilds the flags from bit 0 alone, so resolving the same object again starts from the same
    // input.
    sf.Flags = (uint8_t)(noReflection | (skin ? ModelPart::Skin : 0) | (kind == 1 && !noReflection ? ModelPart::Plain : 0));
    sf.Mat = LookUpModelMaterial(texture.Name, kind, environment && !noReflection, plateSlot, &sf.Sky);
    SetCarCodeLookup(0);
  }
}

// Materials of o must be resolved by the caller; those of the children are resolved here. The
// return value is the node's radius.
int32_t BuildModelMesh(EObject* o, ModelMesh* node, EObject* parentObject, ModelPlacement** placementList, int level,
                       int withChildren, int colourRow, const ModelLimb* limbs, const FixedTransform* limbTransforms,
                       int32_t scaleX, int32_t scaleYZ, uint32_t partMask, uint32_t markMask) {
  (void)parentObject;
  SetNodeFromObject(node, o, level, placementList);
  // BuildParts adds at most one part per surface, so this many can't overflow.
  node->Parts = o->Surfaces.Count ? new ModelPart[(size_t)o->Surfaces.Count]() : nullptr;
  node->PartCount = 0;
  const int row = o->Colours.Rows == 0 ? 0 : colourRow < 0 ? 0 : colourRow >= o->Colours.Rows ? o->Colours.Rows - 1 : colourRow;
  if (level >= 0 && level < o->LevelCount && !o->Hidden && o->Colours.Rows) {
    MeshTarget target(node);
    BuildGeometry(GeometrySource{o, row, limbs, limbTransforms, scaleX, scaleYZ}, &target, level, partMask, markMask);
  }
  if (withChildren && o->ChildCount) {
    int nodes = 0;
    for (int i = 0; i < o->ChildCount; ++i) nodes += (o->Children[i].Flags & EObject::MirrorTwinBit) ? 2 : 1;
    node->Children = new ObjectNode*[(size_t)nodes];
    for (int i = 0; i < nodes; ++i) {
      ModelMesh* child = new ModelMesh();
      child->Reset();
      node->Children[i] = child;
    }
    node->ChildCount = nodes;
    int next = 0;
    for (int i = 0; i < o->ChildCount; ++i) {
      EObject* child = &o->Children[i];
      // A child with fewer levels uses its last one: level 3 of a child with 2 levels becomes 1,
      // and a child with none gets 0.
      int childLevel = level < child->LevelCount - 1 ? level : child->LevelCount - 1;
      if (childLevel < 0) childLevel = 0;
      ResolveModelMaterials(child, 0, 0, 0, partMask);
      auto build = [&] {
        BuildModelMesh(child, static_cast<ModelMesh*>(node->Children[next++]), o, placementList, childLevel, 1,
                       colourRow, limbs, limbTransforms, scaleX, scaleYZ, partMask, markMask);
      };
      // A twin takes two nodes, as counted above: the object is mirrored in place for the first
      // build and flipped again before the second.
      if (child->Flags & EObject::MirrorTwinBit) {
        EObject::Mirror(child);
        build();
        EObject::Mirror(child);
      }
      build();
    }
  }
  return node->ComputeRadius();
}

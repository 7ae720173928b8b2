/*
 * Draws model nodes and their children in fixed point, and edits or copies their geometry. A draw
 * composes the node's world transform from its parent, transforms all vertices into a shared
 * scratch array, then lights and batches the triangles part by part. That scratch array serves one
 * node at a time, so children are drawn before their parent fills it. Three ways of drawing share
 * this path and differ in lighting, culling and blending. Other methods measure the node, copy it
 * into a run-time mesh or repeat it around an axis.
 */
#include "graphics/model_mesh.h"

#include <cmath>
#include <vector>

#include "graphics/model_draw_calls.h"
#include "graphics/object_file.h"
#include "graphics/vertex_lighting.h"
#include "ui/colours.h"

// When nonzero, the draw calls still update World and the scratch positions but emit nothing.
int EmitSuppressed = 0;

namespace {

// Draw scratch shared by every node (main thread only): the transformed
// position of each vertex and its batch index once emitted (-1 before).
struct ScratchVertex {
  int32_t Emitted;
  FixedVec Position;
};
// Grows to the largest node drawn and is not shrunk, so its size says nothing about the current
// node.
std::vector<ScratchVertex> Scratch;
std::vector<FixedTransform> BoneScratch;

ColourCell HighlightCell(const Colour4& c) {
  ColourCell cell{};
  cell.Colour = c;
  return cell;
}

// With bones, each vertex follows the bone named by its Limb, which must be below the bone count;
// otherwise all follow world. Resetting Emitted here makes each draw start with no vertex in the
// batch.
void TransformVertices(const ModelMesh& node, const FixedTransform& world, const FixedTransform* bones) {
  if ((int)Scratch.size() < node.VertexCount) Scratch.resize((size_t)node.VertexCount);
  for (int i = 0; i < node.VertexCount; ++i) {
    const ModelVertex& v = node.Vertices[i];
    ApplyFixedTransform(bones ? bones[v.Limb] : world, v.Position, Scratch[(size_t)i].Position);
    Scratch[(size_t)i].Emitted = -1;
  }
}

float Metres(int32_t v) { return (float)v * (float)FixedToFloat; }

// Ambient and diffuse terms only, as the skinned figures are lit.
uint32_t LightSkinned(const FixedVec& n, const Colour4* colour) {
  // Maps the cosine from -1..1 to 0..1 in 16.16, so a surface facing away gets none of the ambient
  // range and one at right angles gets half: (0 + 65536) >> 1 is 32768.
  const int32_t h = (int32_t)(((int64_t)FixedDot3(n.x, CurrentLights.AmbientDirection.x, n.y,
                                                  CurrentLights.AmbientDirection.y, n.z,
                                                  CurrentLights.AmbientDirection.z) +
                               65536) >> 1);
  const int32_t d = FixedDot3(n.x, CurrentLights.LightDirection.x, n.y, CurrentLights.LightDirection.y, n.z,
                              CurrentLights.LightDirection.z);
  const int c[3] = {colour->R, colour->G, colour->B};
  int out[3];
  for (int i = 0; i < 3; ++i) {
    int64_t intensity = CurrentLights.AmbientBase[i] + (((int64_t)CurrentLights.AmbientRange[i] * h) >> 16);
    if (d > 0) intensity += ((int64_t)d * CurrentLights.LightColour[i]) >> 16;
    // An intensity of 256 keeps the colour: 256 * 200 >> 8 is 200. In double colour mode the shift
    // of 9 halves it to 100. Sums above 255 are clamped.
    const int64_t v = (intensity * c[i]) >> (DoubleColourMode ? 9 : 8);
    out[i] = v > 255 ? 255 : v < 0 ? 0 : (int)v;
  }
  return PackArgbColour(out[0], out[1], out[2]);
}

// Culled drops triangles that face away and adds specular light; Skinned uses the simpler light
// above and leaves blending alone; Lifted draws both sides, raised along z.
enum DrawKind { Culled, Skinned, Lifted };

// Emits the node's parts from the scratch positions.
void EmitParts(ModelMesh& node, const FixedMatrix& rotation, const FixedTransform* bones, DrawKind kind,
               int plainSkins) {
  if (EmitSuppressed) return;
  SetViewMatrixIdentity();
  int first = 0;
  for (int p = 0; p < node.PartCount; ++p) {
    const ModelPart& part = node.Parts[p];
    // Blending stays on from this part to the end, so alpha parts must come after the opaque ones.
    if (kind != Skinned && p == node.FirstAlphaPart) SetRenderStateCached(RenderStateAlphaBlend, 1);
    // With plainSkins, skin parts of a lifted model are drawn in the default material instead of
    // their own.
    Set3DMaterial(kind == Lifted && plainSkins && (part.Flags & ModelPart::Skin) ? GetDefaultModelMaterial(1, 0)
                                                                                 : part.Mat);
    for (int t = first; t < first + part.TriangleCount; ++t) {
      const ModelMeshTriangle& tri = node.Triangles[t];
      if (kind == Culled) {
        FixedVec n;
        FixedMatrixTimesVec(rotation, tri.Normal, n);
        const FixedVec& p0 = Scratch[tri.V[0]].Position;
        // Positions are relative to the camera, so a normal pointing the same way as the vertex
        // position faces away. Zero, an edge-on triangle, is dropped too. The products need 64
        // bits.
        const int64_t facing = (int64_t)n.x * p0.x + (int64_t)n.y * p0.y + (int64_t)n.z * p0.z;
        if (facing >= 0) continue;
      }
      int index[3];
      for (int k = 0; k < 3; ++k) {
        ScratchVertex& s = Scratch[tri.V[k]];
        // A vertex shared by several triangles is lit and added once, then reused by its batch
        // index.
        if (s.Emitted < 0) {
          const ModelVertex& v = node.Vertices[tri.V[k]];
          FixedVec n;
          FixedMatrixTimesVec(bones ? bones[v.Limb].Matrix : rotation, v.Normal, n);
          const Colour4* colour = &v.Colour->Colour;
          const uint32_t argb = kind == Culled    ? LightColourSpecular(n, colour, v.Flags >> 6)
                                : kind == Skinned ? LightSkinned(n, colour)
                                                  : LightColour(n, colour);
          const float lift = kind == Lifted ? 1000.0f : 0.0f;
          s.Emitted = Add3DVertex(Metres(s.Position.x), Metres(s.Position.y), Metres(s.Position.z) + lift, v.U,
                                  v.V, argb);
        }
        index[k] = s.Emitted;
      }
      AddBatchTriangle(index[0], index[1], index[2]);
    }
    // Must happen before the next material, the blend change and the return of the camera's view,
    // all of which would otherwise apply to these triangles.
    Flush3DBatch();
    // Parts own consecutive runs of triangles, so the next part starts where this one ends.
    first += part.TriangleCount;
  }
  if (kind != Skinned && node.FirstAlphaPart != 255) SetRenderStateCached(RenderStateAlphaBlend, 0);
  RestoreViewMatrix();
}

// Bones are composed with the node's parent, not with its own World. Null means there are no bones
// and callers use World. The result lies in shared scratch and lasts until the next call with
// bones.
const FixedTransform* ComposeBones(const FixedTransform* parent, const FixedTransform* bones, int boneCount) {
  if (!bones || boneCount <= 0) return nullptr;
  BoneScratch.resize((size_t)boneCount);
  for (int i = 0; i < boneCount; ++i) ComposeFixedTransforms(*parent, bones[i], BoneScratch[(size_t)i]);
  return BoneScratch.data();
}

}  // namespace

void InitModelPart(ModelPart* part) { *part = ModelPart{}; }

// Drops the arrays without deleting them, so a node that owns geometry needs Free first.
void ModelMesh::Reset() {
  Init(this);
  PartCount = VertexCount = TriangleCount = 0;
  Parts = nullptr;
  Vertices = nullptr;
  Triangles = nullptr;
}

int ModelMesh::GetTriangleVertices(int index, const FixedVec** a, const FixedVec** b, const FixedVec** c) {
  // Only triangles flagged Marked are given out; 0 means the pointers were not set.
  if (index < 0 || index >= TriangleCount || !(Triangles[index].Flags & ModelMeshTriangle::Marked)) return 0;
  *a = &Vertices[Triangles[index].V[0]].Position;
  *b = &Vertices[Triangles[index].V[1]].Position;
  *c = &Vertices[Triangles[index].V[2]].Position;
  return 1;
}

// Clearing the pointers and counts makes a second call harmless.
void ModelMesh::Free() {
  delete[] Triangles;
  delete[] Vertices;
  delete[] Parts;
  Triangles = nullptr;
  Vertices = nullptr;
  Parts = nullptr;
  TriangleCount = VertexCount = PartCount = 0;
}

// The radius is the farthest vertex from the node's origin, widened to hold each child's sphere.
// Children must have their own Radius before this runs.
int32_t ModelMesh::ComputeRadius() {
  float largest = 0.0f;
  int32_t lowZ = 0, highZ = 0;
  for (int i = 0; i < VertexCount; ++i) {
    UpdateMaxSquaredLength(&largest, Vertices[i].Position);
    const int32_t z = Vertices[i].Position.z;
    if (i == 0 || z < lowZ) lowZ = z;
    if (i == 0 || z > highZ) highZ = z;
  }
  int32_t radius = RoundToInt(std::sqrt(largest) * 65536.0);
  for (int i = 0; i < ChildCount; ++i) {
    const FixedVec& t = Children[i]->Local.Translation;
    // A child's farthest point is at most its offset plus its radius: an offset of 3 with radius 2
    // needs 5.
    const int32_t r = WrapAdd(IntLength3(t.x, t.y, t.z), Children[i]->Radius);
    if (r > radius) radius = r;
  }
  // A span of 64 in 16.16 is about 0.001, so this picks nodes that are flat in z and sharpens
  // their textures with a negative bias.
  if (VertexCount && (int64_t)highZ - lowZ <= 64)
    for (int p = 0; p < PartCount; ++p) SetMaterialLodBias(Parts[p].Mat, -2.0f);
  Radius = radius;
  return radius;
}

void ModelMesh::SetHighlight(int flag) {
  // Vertices keep pointers to these cells, so they must outlive the call. They are refilled from
  // the palette each time, which also recolours nodes highlighted earlier.
  static ColourCell orange, red;
  orange = HighlightCell(TextPalette.Orange);
  red = HighlightCell(TextPalette.Red);
  for (int i = 0; i < VertexCount; ++i) Vertices[i].Colour = flag ? &orange : &red;
  // Children get 0 and so turn red, even when this node turns orange.
  for (int i = 0; i < ChildCount; ++i) Children[i]->SetHighlight(0);
}

void ModelMesh::Draw(int drawChildren, const FixedTransform* parent, void* extra) {
  if (GarageViewLift) {
    DrawHierarchy(drawChildren, parent, nullptr, 0, 0);
    return;
  }
  ComposeFixedTransforms(*parent, Local, World);
  // A node out of view skips its children as well, so Radius must cover them.
  if (ClipTestSphere(World.Translation, Radius) == 256) return;
  // Each child overwrites the shared scratch, so this cannot move below TransformVertices.
  if (drawChildren)
    for (int i = 0; i < ChildCount; ++i) Children[i]->Draw(1, &World, extra);
  TransformVertices(*this, World, nullptr);
  EmitParts(*this, World.Matrix, nullptr, Culled, 0);
}

// Draws this node alone, with neither a clip test nor its children.
void ModelMesh::DrawWithBones(const FixedTransform* parent, const FixedTransform* bones, int boneCount) {
  if (GarageViewLift) {
    DrawHierarchy(0, parent, bones, boneCount, 0);
    return;
  }
  ComposeFixedTransforms(*parent, Local, World);
  const FixedTransform* composed = ComposeBones(parent, bones, boneCount);
  TransformVertices(*this, World, composed);
  EmitParts(*this, World.Matrix, composed, Skinned, 0);
}

void ModelMesh::DrawHierarchy(int drawChildren, const FixedTransform* parent, const FixedTransform* bones,
                              int boneCount, int plainSkins) {
  ComposeFixedTransforms(*parent, Local, World);
  // Children are drawn without bones, and before this node because of the shared scratch.
  if (drawChildren)
    for (int i = 0; i < ChildCount; ++i) Children[i]->DrawHierarchy(1, &World, nullptr, 0, plainSkins);
  const FixedTransform* composed = ComposeBones(parent, bones, boneCount);
  TransformVertices(*this, World, composed);
  EmitParts(*this, World.Matrix, nullptr, Lifted, plainSkins);
}

// Both ends stay 0 for a node without vertices; otherwise the first vertex sets them, so a range
// need not contain 0.
void ModelMesh::GetXRange(float out[2]) {
  out[0] = out[1] = 0.0f;
  for (int i = 0; i < VertexCount; ++i) {
    const float x = Metres(Vertices[i].Position.x);
    if (i == 0 || x < out[0]) out[0] = x;
    if (i == 0 || x > out[1]) out[1] = x;
  }
}

// Adds the node as one element, taking either the alpha blended parts or the others, so a node
// with both needs two calls.
void ModelMesh::AddToMesh(ModelMesh* node, Mesh* mesh, int alphaPass) {
  MeshBeginElement(mesh);
  std::vector<int> added((size_t)node->VertexCount, -1);
  int first = 0;
  for (int p = 0; p < node->PartCount; ++p) {
    const ModelPart& part = node->Parts[p];
    const int range = first;
    // Moves on before the skips below, so that a part left out still has its triangles counted.
    first += part.TriangleCount;
    if (((part.Flags & ModelPart::AlphaBlended) != 0) != (alphaPass != 0)) continue;
    MeshPart* meshPart = MeshFindPart(mesh, part.Mat);
    // Parts whose material the mesh does not hold are left out.
    if (!meshPart) continue;
    for (int t = range; t < range + part.TriangleCount; ++t) {
      const ModelMeshTriangle& tri = node->Triangles[t];
      int index[3];
      for (int k = 0; k < 3; ++k) {
        int& a = added[tri.V[k]];
        if (a < 0) {
          const ModelVertex& v = node->Vertices[tri.V[k]];
          const Colour4& c = v.Colour->Colour;
          // The bits of Flags from 6 up darken the colour by halving: a shift of 1 turns 200 into
          // 100. Bit 0 of Extra keeps it at full strength.
          const int shift = (c.Extra & 1) ? 0 : v.Flags >> 6;
          const Vec3 position{Metres(v.Position.x), Metres(v.Position.y), Metres(v.Position.z)};
          const Vec3 normal{Metres(v.Normal.x), Metres(v.Normal.y), Metres(v.Normal.z)};
          a = MeshAddVertex(mesh, meshPart, position, normal, v.U, v.V,
                            PackArgbColour(c.R >> shift, c.G >> shift, c.B >> shift));
        }
        index[k] = a;
      }
      MeshPartAddTriangle(meshPart, index[0], index[1], index[2]);
    }
  }
  MeshEndElement(mesh);
}

// Replaces the geometry with the given number of copies, turned evenly around the x axis; the
// first copy is not turned.
void ModelMesh::Revolve(ModelMesh* node, int copies) {
  // With several parts, whole copies in a row would break the rule that a part's triangles lie
  // together.
  if (copies < 1 || node->PartCount != 1) return;
  const int vertices = node->VertexCount, triangles = node->TriangleCount;
  ModelVertex* newVertices = new ModelVertex[(size_t)vertices * copies]();
  ModelMeshTriangle* newTriangles = new ModelMeshTriangle[(size_t)triangles * copies]();
  const float step = 6.2831853f / (float)copies;
  float sum = 0.0f;
  for (int i = 0; i < copies; ++i, sum += step) {
    FixedMatrix r;
    // 65536 units make a full turn, and 65536 / 6.2832 is about 10430. With 4 copies the second is
    // turned by 16383 units, a quarter.
    FixedRotationX(r, (uint32_t)(int32_t)(sum * 10430.0f));
    for (int v = 0; v < vertices; ++v) {
      ModelVertex& out = newVertices[i * vertices + v];
      out = node->Vertices[v];
      FixedMatrixTimesVec(r, out.Position, out.Position);
      FixedMatrixTimesVec(r, out.Normal, out.Normal);
    }
    for (int t = 0; t < triangles; ++t) {
      ModelMeshTriangle& out = newTriangles[i * triangles + t];
      out = node->Triangles[t];
      // Points at this copy's own vertices: with 100 vertices, index 5 in copy 2 becomes 205.
      // Indices have 16 bits, so all copies together must stay within 65536 vertices.
      for (uint16_t& index : out.V) index = (uint16_t)(index + i * vertices);
      FixedMatrixTimesVec(r, out.Normal, out.Normal);
    }
  }
  // Every copy is made from the old arrays, so they can go only now; pointers into them end here.
  delete[] node->Vertices;
  delete[] node->Triangles;
  node->Vertices = newVertices;
  node->Triangles = newTriangles;
  node->VertexCount = vertices * copies;
  node->TriangleCount = triangles * copies;
  node->Parts[0].VertexCount = node->VertexCount;
  node->Parts[0].TriangleCount = node->TriangleCount;
}

// Building meshes: parts per material, elements of vertices and triangles,
// and the buffers made from them.
#include <cstring>

#include "frame/debug_log.h"
#include "graphics/materials.h"
#include "graphics/meshes.h"
#include "graphics/vertex_buffers.h"

// A mesh marked keyOnly is not unregistered. Deleting the parts also releases their buffers.
Mesh::~Mesh() {
  if (!keyOnly) UnregisterMesh(this);
  delete[] parts;
}

void Mesh::SetPartCount(int n) {
  delete[] parts;
  partCount = n > 0 ? n : 0;
  parts = partCount ? new MeshPart[partCount] : nullptr;
  elementCount = 0;
  // Bounds start at zero and only grow from there, so the box always contains the origin.
  for (int i = 0; i < 3; i++) boundsMin[i] = boundsMax[i] = 0.0f;
  materialParts.clear();
  built = 0;
}

void Mesh::SetPartMaterial(int i, Material* material, int kind, int, int, int) {
  if (i < 0 || i >= partCount) return;
  MeshPart& p = parts[i];
  p.material = material;
  // Kind 14 asks for the kind that suits the material, or 4 when there is none.
  p.kind = kind == 14 ? (material ? GetMaterialVertexKind(material) : 4) : kind;
  materialParts.emplace(material, i);  // the first part of each material
}

// An element is opened and closed in all parts together, even those it adds nothing to, so one
// element number is valid in every part. The value returned is the number this element will have.
int Mesh::BeginElement() {
  for (int i = 0; i < partCount; i++) MeshPart::BeginElement(&parts[i]);
  return elementCount;
}

// The index returned counts from 0 within the current element and part, as AddTriangle expects it.
int Mesh::AddVertex(MeshPart* part, const float position[3], const float normal[3], float u, float v,
                    uint32_t colour, uint32_t specular) {
  for (int i = 0; i < 3; i++) {
    if (position[i] < boundsMin[i]) boundsMin[i] = position[i];
    if (position[i] > boundsMax[i]) boundsMax[i] = position[i];
  }
  MeshVertex vertex{position[0], position[1], position[2], normal[0], normal[1], normal[2], u, v, colour, specular};
  return MeshPart::AddVertex(part, vertex);
}

void Mesh::EndElement() {
  for (int i = 0; i < partCount; i++) MeshPart::EndElement(&parts[i]);
  elementCount++;
}

int Mesh::Build() {
  for (int i = 0; i < partCount; i++) MeshPart::Build(&parts[i]);
  // Rounded up with a word to spare: 32 elements give 2 words, 33 give 3.
  maskWords = (elementCount + 63) / 32;
  plainMask.assign(maskWords, 0);
  shadowMask.assign(maskWords, 0);
  casterMasks.assign(elementCount, 0);
  materialParts.clear();
  built = 1;
  // With elements present, first above last means that none is marked yet. Marks must follow
  // Build, which clears the masks.
  plainFirst = shadowFirst = elementCount;
  plainLast = shadowLast = 0;
  return elementCount;
}

void Mesh::MarkPlain(int e) {
  if (e < 0 || e >= elementCount) return;
  // Element 37 is bit 5 of word 1.
  plainMask[e >> 5] |= 1u << (e & 31);
  if (e < plainFirst) plainFirst = e;
  if (e > plainLast) plainLast = e;
}

void Mesh::MarkShadowed(int e, uint32_t casters) {
  if (e < 0 || e >= elementCount) return;
  if (!casters) {
    MarkPlain(e);
    return;
  }
  casterMasks[e] = casters;
  shadowMask[e >> 5] |= 1u << (e & 31);
  if (e < shadowFirst) shadowFirst = e;
  if (e > shadowLast) shadowLast = e;
}

MeshPart::~MeshPart() { Free(); }

void MeshPart::Free() {
  if (vertices) {
    vertices->Free();
    delete vertices;
    vertices = nullptr;
  }
  if (indices) {
    indices->Free();
    delete indices;
    indices = nullptr;
  }
}

void MeshPart::BeginElement(MeshPart* p) {
  p->pendingVertices.clear();
  p->pendingTriangles.clear();
}

int MeshPart::AddVertex(MeshPart* p, const MeshVertex& vertex) {
  p->pendingVertices.push_back(vertex);
  return (int)p->pendingVertices.size() - 1;
}

// Indices are taken unchecked here; EndElement verifies them once the element's vertices are
// known.
void MeshPart::AddTriangle(MeshPart* p, int a, int b, int c) {
  p->pendingTriangles.insert(p->pendingTriangles.end(), {a, b, c});
}

// Commits the pending element or refuses it whole. Its range is four numbers: first index, first
// vertex, end index, end vertex. After an element of 4 vertices and 6 indices (0, 0, 6, 4), a
// triangle on 3 new vertices gives 6, 4, 9, 7, and its index 2 is stored as 6.
void MeshPart::EndElement(MeshPart* p) {
  size_t e = p->committedVertices.size();
  int32_t firstIndex = (int32_t)p->committedIndices.size();
  bool filled = !p->pendingVertices.empty() && !p->pendingTriangles.empty();
  if (filled) {
    // Indices are 16-bit from the part's first vertex and must name a vertex of this element.
    bool fits = e + p->pendingVertices.size() <= 65536;
    for (int32_t index : p->pendingTriangles)
      if (index < 0 || (size_t)index >= p->pendingVertices.size()) fits = false;
    if (!fits) {
      WriteDebugLogF("mesh element %d refused : %zu vertices, %zu indices", p->elementCount,
                     p->pendingVertices.size(), p->pendingTriangles.size());
      p->refusedElements++;
      filled = false;
    }
  }
  // An empty or refused element still gets a range, with start equal to end, so the numbering
  // stays in step with the mesh.
  p->buildingRanges.insert(p->buildingRanges.end(), {firstIndex, (int32_t)e});
  if (filled) {
    for (int32_t index : p->pendingTriangles) p->committedIndices.push_back((uint16_t)(e + index));
    p->committedVertices.insert(p->committedVertices.end(), p->pendingVertices.begin(), p->pendingVertices.end());
  }
  p->buildingRanges.insert(p->buildingRanges.end(),
                           {(int32_t)p->committedIndices.size(), (int32_t)p->committedVertices.size()});
  p->pendingVertices.clear();
  p->pendingTriangles.clear();
  p->elementCount++;
}

// Fields follow the fixed order of flexible vertex formats and absent ones take no space, so the
// stride used by the caller must match their sum.
static void WriteVertex(uint8_t* out, const MeshVertex& v, uint32_t format) {
  if (format & FVF_POSITION_MASK) memcpy(out, &v.x, 12), out += 12;
  if (format & FVF_NORMAL) memcpy(out, &v.nx, 12), out += 12;
  if (format & FVF_DIFFUSE) memcpy(out, &v.colour, 4), out += 4;
  if (format & FVF_SPECULAR) memcpy(out, &v.specular, 4), out += 4;
  if (format & FVF_TEXCOUNT_MASK) memcpy(out, &v.u, 8);
}

// Moves the committed data into fresh buffers. A buffer that cannot be created stays null and the
// rest goes on; kind 14 gets no vertex buffer.
void MeshPart::Build(MeshPart* p) {
  p->Free();
  p->vertexCount = (int32_t)p->committedVertices.size();
  p->indexCount = (int32_t)p->committedIndices.size();
  if (p->kind != 14 && p->vertexCount > 0 &&
      CreateVertexBufferObject(p->kind, USAGE_WRITEONLY, p->vertexCount, &p->vertices) != 0)
    p->vertices = nullptr;
  if (p->indexCount > 0 && CreateIndexBufferObject(0, USAGE_WRITEONLY, p->indexCount, &p->indices) != 0)
    p->indices = nullptr;
  uint8_t* data;
  if (p->indices && p->indices->Lock(LOCK_NOSYSLOCK, &data, 0, p->indexCount) == 0) {
    memcpy(data, p->committedIndices.data(), p->committedIndices.size() * 2);
    p->indices->Unlock();
  }
  if (p->vertices && p->vertices->Lock(0, &data, 0, p->vertexCount) == 0) {
    uint32_t format = GetVertexFormat(p->kind);
    int stride = GetVertexStride(p->kind);
    for (int i = 0; i < p->vertexCount; i++) WriteVertex(data + (size_t)i * stride, p->committedVertices[i], format);
    p->vertices->Unlock();
  }
  p->ranges = p->buildingRanges;
  p->emptyMask.assign((p->elementCount + 63) / 32, 0);
  // An element is empty when its first and end index are equal.
  for (int e = 0; e < p->elementCount; e++)
    if (p->ranges[4 * e] == p->ranges[4 * e + 2]) p->emptyMask[e >> 5] |= 1u << (e & 31);
  // The source data is dropped here, so building anew starts from Mesh::SetPartCount, which makes
  // new parts.
  p->buildingRanges.clear();
  p->committedVertices.clear();
  p->committedIndices.clear();
  p->work.assign(2 * (size_t)p->elementCount, 0);
}

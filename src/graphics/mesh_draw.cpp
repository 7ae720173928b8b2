// Drawing the marked elements of a mesh: runs of consecutive elements in
// one call per part, and the additive pass of projected-light materials.
#include <cstring>

#include "graphics/d3d_device.h"
#include "graphics/fog.h"
#include "graphics/lights.h"
#include "graphics/materials.h"
#include "graphics/mesh_passes.h"
#include "graphics/meshes.h"
#include "graphics/render_states.h"
#include "graphics/stage_states.h"
#include "graphics/draw_batches.h"
#include "graphics/textures.h"
#include "graphics/transforms.h"
#include "graphics/vertex_buffers.h"
#include "graphics/vertex_shaders.h"

// Draws mesh parts with indexed triangle calls, choosing elements by bit masks of 32 per word.
// Mesh::Draw sets the world matrix and light, lets DrawParts draw the marked elements and then
// clears the marks, so they have to be set again before the next draw. DrawParts covers the parts
// once with their lit materials and then adds a blended pass for projected-light materials, which
// depends on the depth left by the first. DrawCaster reuses the world matrix saved by Draw, so it
// must come after it.
int LowestBitFrom(uint32_t mask, int start) {
  if (start >= 32) return 32;
  uint32_t m = mask & (~0u << start);
  return m ? __builtin_ctz(m) : 32;
}

int CountBits(uint32_t mask) { return __builtin_popcount(mask); }

// Element 37 is bit 5 of word 1. There is no range check, so callers test e first.
static bool IsEmpty(const MeshPart* p, int e) { return (p->emptyMask[e >> 5] >> (e & 31)) & 1; }
static bool Marked(const uint32_t* mask, int e) { return (mask[e >> 5] >> (e & 31)) & 1; }

void DrawIndexedTriangles(int firstVertex, int vertexCount, int firstIndex, int triangleCount) {
  if (!D3DDevice || triangleCount <= 0) return;
  // State changes are held in a cache and must reach the device before the draw call.
  FlushStateCache();
  D3DDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, firstVertex, vertexCount, firstIndex, triangleCount);
}

static void BindPartMaterial(MeshPart* p) {
  Material* m = p->material;
  CurrentMaterial = m;
  if (m && m->texture) {
    BindMaterialTexture(m->texture, 0);
  } else {
    BindTexture(0, nullptr);
    // Set here so that alpha testing from an earlier textured part doesn't carry over.
    SetRenderStateCached(RS_ALPHATESTENABLE, 0);
  }
}

// An element's four numbers are first index, first vertex, end index and end vertex, the ends
// being exclusive. From {30, 12, 42, 20} to {60, 28, 66, 32} one call draws 20 vertices and 12
// triangles. What lies between is drawn too, so callers pass only unbroken runs.
static void DrawRange(MeshPart* p, int from, int to) {
  const int32_t* a = &p->ranges[4 * from];
  const int32_t* b = &p->ranges[4 * to];
  DrawIndexedTriangles(a[1], b[3] - a[1], a[0], (b[2] - a[0]) / 3);
}

static void BindPartBuffers(MeshPart* p) {
  SetVertexSource(p->vertices);
  SetIndexSource(p->indices, 0);
}

// With withMaterial at 0 the shader, texture and stages stay as the caller set them, which
// DrawCaster relies on.
void MeshPart::DrawElement(MeshPart* p, int e, int withMaterial, int caster1, int caster2, int casterCount) {
  p->layersUsed = 0;
  if (e < 0 || e >= p->elementCount || IsEmpty(p, e) || !p->vertices || !p->indices) return;
  if (withMaterial) {
    BindPartMaterial(p);
    SetupLighting(p, caster1, caster2, casterCount);
  }
  BindPartBuffers(p);
  DrawRange(p, e, e);
  if (withMaterial) ResetStageStates();
}

void MeshPart::DrawMarkedElements(MeshPart* p, const uint32_t* mask, int first, int last, int withMaterial) {
  if (!p->vertices || !p->indices) return;
  if (last >= p->elementCount) last = p->elementCount - 1;
  if (first < 0) first = 0;
  bool started = false;
  int e = first;
  while (e <= last) {
    // Runs of marked elements with triangles, a word of the mask at a time.
    uint32_t word = mask[e >> 5] & ~p->emptyMask[e >> 5] & (~0u << (e & 31));
    if (!word) {
      // Jumps to the start of the next word: 37 becomes 64.
      e = (e | 31) + 1;
      continue;
    }
    int start = (e & ~31) + __builtin_ctz(word);
    // The word may hold marks beyond last.
    if (start > last) break;
    int end = start;
    while (end + 1 <= last && Marked(mask, end + 1) && !IsEmpty(p, end + 1)) end++;
    // Buffers and material are bound at the first run only, so a part with nothing to draw changes
    // no state.
    if (!started) {
      started = true;
      BindPartBuffers(p);
      if (withMaterial) {
        BindPartMaterial(p);
        SetupLighting(p, NoCaster, NoCaster, 0);
      }
    }
    DrawRange(p, start, end);
    e = end + 1;
  }
  if (started && withMaterial) ResetStageStates();
}

void MeshPart::DrawExtraLayer(MeshPart* p, int e, int mode) {
  if (mode == 0 || e < 0 || e >= p->elementCount || IsEmpty(p, e) || !p->vertices || !p->indices) return;
  Material* m = p->material;
  BindPartMaterial(p);
  BindPartBuffers(p);
  bool textured = m && m->texture;
  int preLit = m ? m->preLit : 1, doubleColour = m ? m->doubleColour : 0;
  // The base layer is skipped only for an untextured material that has a layer texture, in modes
  // other than 1.
  if (textured || !m || !m->layerTexture || mode == 1) {
    if (textured) {
      SetStageStateCached(0, TSS_COLOROP, TOP_MODULATE);
      SetStageStateCached(0, TSS_COLORARG1, TA_TEXTURE);
      SetStageStateCached(0, TSS_COLORARG2, TA_DIFFUSE);
      SelectVertexShader(7, preLit, doubleColour);
    } else {
      SetStageStateCached(0, TSS_COLOROP, TOP_SELECTARG1);
      SetStageStateCached(0, TSS_COLORARG1, TA_DIFFUSE);
      SelectVertexShader(5, preLit, doubleColour);
    }
    DrawRange(p, e, e);
    // Past this point the material and its layer texture are both present, which the code below
    // needs.
    if (!m || !m->layerTexture || mode == 1) return;
  }
  BindTexture(0, m->layerTexture);
  BindTexture(1, nullptr);
  SetStageStateCached(1, TSS_COLOROP, TOP_DISABLE);
  SetStageStateCached(1, TSS_ALPHAOP, TOP_DISABLE);
  SetStageStateCached(0, TSS_COLOROP, TOP_MODULATE);
  SetStageStateCached(0, TSS_COLORARG1, TA_TEXTURE);
  SetStageStateCached(0, TSS_COLORARG2, TA_DIFFUSE);
  if (mode == 2) SetRenderStateCached(RS_SPECULARENABLE, 1);
  SelectVertexShader(mode == 2 ? 11 : 13, preLit, doubleColour);
  DrawRange(p, e, e);
  if (mode == 2) SetRenderStateCached(RS_SPECULARENABLE, 0);
}

// The additive pass of the extra layers: one, one, equal depth, fog fading to black.
void BeginAdditivePass() {
  SetRenderStateCached(RS_ALPHABLENDENABLE, 1);
  SetRenderStateCached(RS_SRCBLEND, BLEND_ONE);
  SetRenderStateCached(RS_DESTBLEND, BLEND_ONE);
  // Lets through only pixels at the very depth that the earlier pass wrote, so light is added to
  // visible surfaces alone.
  SetRenderStateCached(RS_ZFUNC, CMP_EQUAL);
  if (HazeEffect) SetFogColourMode(3);
}

// Sets fixed defaults, not the values found by BeginAdditivePass: ordinary alpha blend factors
// with blending off, and less-or-equal depth.
void EndMeshPasses() {
  ResetStageStates();
  SetRenderStateCached(RS_ALPHABLENDENABLE, 0);
  SetRenderStateCached(RS_SRCBLEND, BLEND_SRCALPHA);
  SetRenderStateCached(RS_DESTBLEND, BLEND_INVSRCALPHA);
  SetRenderStateCached(RS_ZFUNC, CMP_LESSEQUAL);
  if (HazeEffect) SetFogColourMode(1);
}

void Mesh::DrawParts(int perElement) {
  if (plainFirst > plainLast) return;
  bool projected = false;
  for (int i = 0; i < partCount; i++) {
    MeshPart* p = &parts[i];
    if (perElement) {
      for (int e = plainFirst; e <= plainLast; e++)
        if (Marked(plainMask.data(), e)) MeshPart::DrawElement(p, e, 1, NoCaster, NoCaster, 0);
    } else {
      MeshPart::DrawMarkedElements(p, plainMask.data(), plainFirst, plainLast, 1);
    }
    if (p->material && p->material->projectedLight) projected = true;
  }
  // The second pass waits until every part is drawn, since nearer parts must have written their
  // depth first.
  if (!projected) return;
  BeginAdditivePass();
  for (int i = 0; i < partCount; i++) {
    MeshPart* p = &parts[i];
    if (!p->material || !p->material->projectedLight) continue;
    int mode = p->material->texture ? 3 : 2;
    for (int e = plainFirst; e <= plainLast; e++)
      if (Marked(plainMask.data(), e)) MeshPart::DrawExtraLayer(p, e, mode);
  }
  EndMeshPasses();
}

void Mesh::Draw(const Matrix4* world, Light* light, int perElement) {
  SetWorldMatrix(world);
  // Kept because the current matrix is reset below, while DrawCaster needs it later.
  worldMatrix = WorldMatrix;
  (light ? light : &DefaultLight)->Apply();
  DrawParts(perElement);
  SetWorldMatrix(nullptr);
  if (plainFirst <= plainLast) memset(plainMask.data(), 0, plainMask.size() * 4);
  // Leaves an empty range, first beyond last for a mesh with elements, so DrawParts returns at
  // once until something is marked.
  plainLast = 0;
  plainFirst = elementCount;
}

void Mesh::DrawCaster(Mesh* mesh, const Matrix4* casterMatrix, int element) {
  Matrix4 m;
  MultiplyMatrix(&mesh->worldMatrix, &m, casterMatrix);
  TransposeMatrix(&m);
  if (D3DDevice) D3DDevice->SetVertexShaderConstant(80, &m, 4);
  // Culling is turned off for the caster's triangles, and the value saved here is restored at the
  // end.
  uint32_t cull = GetRenderStateCached(RS_CULLMODE);
  for (int i = 0; i < mesh->partCount; i++) {
    FlushBatches();
    CurrentMaterial = DefaultMaterial;
    SetRenderStateCached(RS_CULLMODE, CULL_NONE);
    FlushStateCache();
    MeshPart::DrawElement(&mesh->parts[i], element, 0, NoCaster, NoCaster, 0);
  }
  SetRenderStateCached(RS_CULLMODE, cull);
}

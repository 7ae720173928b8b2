/*
 * Gathers triangles in two pairs of vertex and index buffers and draws each pair with one indexed
 * call. Setting a screen or 3D material selects a batch and locks its buffers. The vertex
 * functions write straight into the locked memory and return indices, which AddBatchTriangle then
 * links in whichever batch CurrentBatch points to. A flush, or selecting the other batch, unlocks,
 * draws and empties. Until CreateBatchBuffers has run, vertices return -1 and triangles are
 * dropped.
 */
#include "graphics/draw_batches.h"

#include <cstring>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/fog.h"
#include "graphics/materials.h"
#include "graphics/render_states.h"
#include "graphics/textures.h"
#include "graphics/vertex_shaders.h"

DrawBatch Batch3D{9, nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr};
DrawBatch ScreenBatch{12, nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr};
DrawBatch* CurrentBatch = nullptr;
GpuViewport CurrentViewport{0, 0, 800, 600, 0.0f, 1.0f};

// Nulls the pointers after deleting, so a second run, such as the destructor after
// ReleaseBatchBuffers, finds nothing to free.
static void FreeBatchBuffers(DrawBatch& b) {
  if (b.vertices) {
    b.vertices->Free();
    delete b.vertices;
  }
  if (b.indices) {
    b.indices->Free();
    delete b.indices;
  }
  b.vertices = nullptr;
  b.indices = nullptr;
  b.vertexCursor = nullptr;
  b.indexCursor = nullptr;
  b.locked = nullptr;
  b.vertexLimit = b.indexLimit = b.vertexCount = b.triangleCount = 0;
}

DrawBatch::~DrawBatch() { FreeBatchBuffers(*this); }

void CreateBatchBuffers() {
  for (DrawBatch* b : {&Batch3D, &ScreenBatch}) {
    FreeBatchBuffers(*b);
    CreateVertexBufferObject(b->kind, 0x218, BatchCapacity, &b->vertices);
    CreateIndexBufferObject(0, 0x218, BatchCapacity, &b->indices);
  }
  CurrentBatch = nullptr;
}

void ReleaseBatchBuffers() {
  FreeBatchBuffers(Batch3D);
  FreeBatchBuffers(ScreenBatch);
  CurrentBatch = nullptr;
}

static void UnlockBatch(DrawBatch& b) {
  if (b.vertices) b.vertices->Unlock();
  if (b.indices) b.indices->Unlock();
  b.locked = nullptr;
  b.vertexCursor = nullptr;
  b.indexCursor = nullptr;
}

// Pending triangles are thrown away here, not drawn as in a flush.
void UnlockBatches() {
  for (DrawBatch* b : {&Batch3D, &ScreenBatch}) {
    UnlockBatch(*b);
    b->vertexLimit = b->indexLimit = b->vertexCount = b->triangleCount = 0;
  }
  CurrentBatch = nullptr;
}

// Locks both buffers from the start with discard; 0 when they cannot be
// locked (nothing is written then).
static int LockBatch(DrawBatch& b) {
  // A batch stays locked until it is drawn, even when it is full, so a second discard cannot lose
  // what it holds.
  if (b.locked) return 1;
  if (!b.vertices || !b.indices) return 0;
  uint8_t* v;
  uint8_t* i;
  if (b.vertices->Lock(LOCK_DISCARD, &v, 0, BatchLockRange) != 0) return 0;
  if (b.indices->Lock(LOCK_DISCARD, &i, 0, BatchLockRange) != 0) {
    // Either both buffers are locked or neither, so the vertex lock is undone when the index lock
    // fails.
    b.vertices->Unlock();
    return 0;
  }
  b.vertexCursor = v;
  b.indexCursor = (uint16_t*)i;
  b.locked = (uint16_t*)i;
  b.vertexLimit = b.indexLimit = BatchLockRange;
  b.vertexCount = b.triangleCount = 0;
  return 1;
}

static void DrawAndEmpty(DrawBatch& b) {
  // Unlocking clears the cursors but keeps both counts, which the draw below still needs.
  if (b.locked) UnlockBatch(b);
  if (b.triangleCount > 0 && D3DDevice) {
    SetVertexSource(b.vertices);
    SetIndexSource(b.indices, 0);
    SetVertexShaderCached(GetVertexFormat(b.kind));
    FlushStateCache();
    D3DDevice->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, b.vertexCount, 0, b.triangleCount);
  }
  b.vertexCount = 0;
  b.triangleCount = 0;
}

static void SelectBatch(DrawBatch& b) {
  DrawBatch* other = &b == &Batch3D ? &ScreenBatch : &Batch3D;
  // What waits in the other batch is drawn first, so that triangles reach the device in the order
  // the batches were selected.
  if (CurrentBatch == other && other->locked) DrawAndEmpty(*other);
  CurrentBatch = &b;
  // A failed lock is not reported here; the next vertex or triangle tries it again.
  LockBatch(b);
}

void Select3DBatch() { SelectBatch(Batch3D); }
void SelectScreenBatch() { SelectBatch(ScreenBatch); }

void ApplyMaterial(Material* material) {
  // DefaultMaterial can itself be null, hence the tests of m below.
  Material* m = material ? material : DefaultMaterial;
  CurrentMaterial = m;
  SetVertexShaderCached(GetVertexFormat(m ? GetMaterialVertexKind(m) : 0));
  SetStageStateCached(0, TSS_COLOROP, m && m->doubleColour ? TOP_MODULATE2X : TOP_MODULATE);
  if (m && m->texture) {
    BindMaterialTexture(m->texture, 0);
  } else {
    BindTexture(0, nullptr);
    SetRenderStateCached(RS_ALPHATESTENABLE, 0);
  }
}

void SetScreenMaterial(Material* material) {
  // With haze on, screen triangles go without fog, while Set3DMaterial returns to the plain fog
  // colour.
  if (HazeEffect) SetFogColourMode(0);
  ApplyMaterial(material);
  SelectScreenBatch();
}

void Set3DMaterial(Material* material) {
  if (HazeEffect) SetFogColourMode(1);
  ApplyMaterial(material);
  Select3DBatch();
}

// Moves the vertex range on when the locked part is used up; the last range
// ends at the buffer's capacity.
static void AdvanceVertexRange(DrawBatch& b) {
  b.vertices->Unlock();
  b.vertexCursor = nullptr;
  int count = BatchCapacity - b.vertexCount;
  if (count > BatchLockRange) count = BatchLockRange;
  uint8_t* v;
  // Capacity is 16384 and a range 8192, so the first move locks vertices 8192 to 16383. The next
  // finds count 0 and leaves the cursor null, which makes NextVertex refuse more until the batch
  // is drawn. LOCK_NOOVERWRITE promises that vertices already written stay untouched.
  if (count > 0 && b.vertices->Lock(LOCK_NOOVERWRITE, &v, b.vertexCount, count) == 0) {
    b.vertexCursor = v;
    b.vertexLimit = b.vertexCount + count;
  }
}

// Where the batch's next vertex goes; null when the batch is full or cannot
// be locked (nothing is written then).
static uint8_t* NextVertex(DrawBatch& b) {
  if (!LockBatch(b)) return nullptr;
  return b.vertexCursor;
}

static int VertexWritten(DrawBatch& b, int size) {
  b.vertexCursor += size;
  b.vertexCount++;
  if (b.vertexCount >= b.vertexLimit) AdvanceVertexRange(b);
  return b.vertexCount - 1;
}

// One field at a time straight into the locked memory: a record built on
// the stack and copied whole stalled on every vertex.
static uint8_t* Put(uint8_t* p, float f) {
  memcpy(p, &f, 4);
  return p + 4;
}

static uint8_t* Put(uint8_t* p, uint32_t u) {
  memcpy(p, &u, 4);
  return p + 4;
}

int Add3DVertex(float x, float y, float z, float u, float v, uint32_t colour) {
  uint8_t* p = NextVertex(Batch3D);
  if (!p) return -1;
  // The innermost Put runs first, so memory holds x, y, z, colour, u, v: six fields of 4 bytes
  // make the 24 passed below.
  Put(Put(Put(Put(Put(Put(p, x), y), z), colour), u), v);
  return VertexWritten(Batch3D, 24);
}

int AddScreenVertexPixels(float x, float y, float u, float v, uint32_t colour) {
  uint8_t* p = NextVertex(ScreenBatch);
  if (!p) return -1;
  Put(Put(Put(Put(Put(Put(Put(p, x), y), 0.0f), 1.0f), colour), u), v);
  return VertexWritten(ScreenBatch, 28);
}

int AddScreenVertex(float x, float y, float u, float v, uint32_t colour) {
  // On a triple screen x is squeezed into the middle third: at width 2400, -1 lands near pixel 800
  // and 1 near 1600.
  float xs = TripleScreenFlag ? x * 0.33333334f : x;
  return AddScreenVertexPixels((xs + 1.0f) * (float)(DisplayWidth >> 1), (y + 1.0f) * (float)(DisplayHeight >> 1),
                               u, v, colour);
}

// The indices must come from the current batch, since they are only compared with its vertex
// count. A -1 from a refused vertex becomes a huge unsigned number and fails that test.
int AddBatchTriangle(int a, int b, int c) {
  DrawBatch* batch = CurrentBatch;
  if (!batch || !LockBatch(*batch) || !batch->indexCursor) return 0;
  // A vertex that was never written (a full batch) drops the triangle.
  if ((unsigned)a >= (unsigned)batch->vertexCount || (unsigned)b >= (unsigned)batch->vertexCount ||
      (unsigned)c >= (unsigned)batch->vertexCount)
    return 0;
  if (3 * batch->triangleCount + 3 > batch->indexLimit) return 0;
  batch->indexCursor[0] = (uint16_t)a;
  batch->indexCursor[1] = (uint16_t)b;
  batch->indexCursor[2] = (uint16_t)c;
  batch->indexCursor += 3;
  batch->triangleCount++;
  int used = 3 * batch->triangleCount;
  // The first range ends at 8192, so after 2730 triangles (8190 indices) the next range is locked
  // from index 8190. When fewer than 3 indices remain, at 5461 triangles, the cursor stays null
  // and further triangles are dropped.
  if (used >= batch->indexLimit - 3) {
    batch->indices->Unlock();
    batch->indexCursor = nullptr;
    int count = BatchCapacity - used;
    if (count > BatchLockRange) count = BatchLockRange;
    uint8_t* i;
    if (count >= 3 && batch->indices->Lock(LOCK_NOOVERWRITE, &i, used, count) == 0) {
      batch->indexCursor = (uint16_t*)i;
      batch->indexLimit = used + count;
    }
  }
  return batch->triangleCount - 1;
}

void FlushScreenBatch() {
  DrawAndEmpty(ScreenBatch);
  CurrentBatch = nullptr;
}

void Flush3DBatch() {
  DrawAndEmpty(Batch3D);
  CurrentBatch = nullptr;
}

void FlushBatches() {
  // With no triangles waiting, both batches keep their locks and vertex counts, and only the
  // selection is forgotten.
  if (Batch3D.triangleCount > 0 || ScreenBatch.triangleCount > 0) {
    DrawAndEmpty(Batch3D);
    DrawAndEmpty(ScreenBatch);
  }
  CurrentBatch = nullptr;
  CurrentMaterial = nullptr;
}

void SetViewportRect(int x, int y, int width, int height) {
  CurrentViewport.X = x;
  CurrentViewport.Y = y;
  CurrentViewport.Width = width ? width : DisplayWidth;
  CurrentViewport.Height = height ? height : DisplayHeight;
  CurrentViewport.MinZ = 0.0f;
  CurrentViewport.MaxZ = 1.0f;
  if (D3DDevice) D3DDevice->SetViewport(&CurrentViewport);
}

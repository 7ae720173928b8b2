/*
 * Creates vertex and index buffers and keeps a record of each in one of two linked lists, so that
 * work on all of them is a walk of a list. Around a device reset the Invalidate functions release
 * the dynamic buffers but leave their records listed, and the Restore functions later fill in the
 * records whose buffer is null. Free releases one buffer and unlists its record, while the
 * record's memory stays with the caller.
 */
#include "graphics/vertex_buffers.h"

#include "graphics/d3d_device.h"

VertexBufferList VertexBufferPool;
IndexBufferList IndexBufferPool;

struct VertexKind {
  uint32_t format;
  int stride;
};
// The stride is the sum of the parts named by the format bits. 0x152 is a position (12 bytes), a
// normal (12), a diffuse colour (4) and one texture coordinate pair (8), together 36. Kinds 6 and
// 11 have no format.
static const VertexKind VertexKinds[14] = {
    {0x012, 24}, {0x052, 28}, {0x0D2, 32}, {0x112, 32}, {0x152, 36}, {0x1D2, 40}, {0, 0},
    {0x252, 44}, {0x2D2, 48}, {0x142, 24}, {0x1C2, 28}, {0, 0},      {0x144, 28}, {0x1C4, 32},
};

int GetVertexStride(int kind) { return kind >= 0 && kind < 14 ? VertexKinds[kind].stride : 0; }
uint32_t GetVertexFormat(int kind) { return kind >= 0 && kind < 14 ? VertexKinds[kind].format : 0; }
int GetIndexSize(int wide) { return wide ? 4 : 2; }
uint32_t GetIndexFormat(int wide) { return wide ? FMT_INDEX32 : FMT_INDEX16; }

// Direct3D keeps managed buffers through a device reset, but default-pool ones must be released
// before it.
static uint32_t PoolFor(uint32_t usage) { return usage & USAGE_DYNAMIC ? POOL_DEFAULT : POOL_MANAGED; }

template <class List, class Record>
static void Append(List& list, Record* r) {
  r->prev = list.last;
  r->next = nullptr;
  if (list.last)
    list.last->next = r;
  else
    list.first = r;
  list.last = r;
}

template <class List, class Record>
static void Unlink(List& list, Record* r) {
  // A record without a predecessor is either the first or not listed at all. The test against
  // list.first tells them apart, so unlisting a record twice does nothing.
  if (r->prev)
    r->prev->next = r->next;
  else if (list.first == r)
    list.first = r->next;
  else
    return;  // not listed
  if (r->next)
    r->next->prev = r->prev;
  else
    list.last = r->prev;
  r->prev = r->next = nullptr;
}

int CreateVertexBufferObject(int kind, uint32_t usage, int count, VertexBufferObject** out) {
  *out = nullptr;
  int stride = GetVertexStride(kind);
  // A kind without a format has stride 0 and is refused here, with *out already null.
  if (!D3DDevice || stride == 0 || count <= 0) return -1;
  VertexBufferObject* r = new VertexBufferObject{};
  r->usage = usage;
  r->capacity = count;
  r->kind = kind;
  r->stride = stride;
  if (D3DDevice->CreateVertexBuffer(count * stride, usage, GetVertexFormat(kind), PoolFor(usage), &r->buffer) !=
      GPU_OK) {
    delete r;
    return -1;
  }
  r->created = 1;
  // A record is listed only once its buffer exists, so the failure path above can simply delete
  // it.
  Append(VertexBufferPool, r);
  *out = r;
  return 0;
}

int CreateIndexBufferObject(int wide, uint32_t usage, int count, IndexBufferObject** out) {
  *out = nullptr;
  if (!D3DDevice || count <= 0) return -1;
  IndexBufferObject* r = new IndexBufferObject{};
  r->usage = usage;
  r->capacity = count;
  r->wide = wide ? 1 : 0;
  if (D3DDevice->CreateIndexBuffer(count * GetIndexSize(wide), usage, GetIndexFormat(wide), PoolFor(usage),
                                   &r->buffer) != GPU_OK) {
    delete r;
    return -1;
  }
  r->created = 1;
  Append(IndexBufferPool, r);
  *out = r;
  return 0;
}

int VertexBufferObject::Lock(uint32_t flags, uint8_t** data, int first, int count) {
  *data = nullptr;
  if (!buffer || first < 0 || count < 0) return -1;
  // The device counts in bytes: with stride 32, first 10 and count 4 lock 128 bytes from offset
  // 320.
  if (buffer->Lock((first + base) * stride, count * stride, &locked, flags) != GPU_OK) {
    locked = nullptr;
    return -1;
  }
  *data = locked;
  return 0;
}

int VertexBufferObject::Unlock() {
  if (locked && buffer) buffer->Unlock();
  locked = nullptr;
  return 0;
}

// Ends an open lock first, then releases and unlists. It works on a record whose buffer is already
// null, too.
void VertexBufferObject::Free() {
  Unlock();
  if (buffer) buffer->Release();
  buffer = nullptr;
  UnlistVertexBuffer(this);
}

int IndexBufferObject::Lock(uint32_t flags, uint8_t** data, int first, int count) {
  *data = nullptr;
  if (!buffer || first < 0 || count < 0) return -1;
  int size = GetIndexSize(wide);
  if (buffer->Lock(first * size, count * size, &locked, flags) != GPU_OK) {
    locked = nullptr;
    return -1;
  }
  *data = locked;
  return 0;
}

int IndexBufferObject::Unlock() {
  if (locked && buffer) buffer->Unlock();
  locked = nullptr;
  return 0;
}

void IndexBufferObject::Free() {
  Unlock();
  if (buffer) buffer->Release();
  buffer = nullptr;
  UnlistIndexBuffer(this);
}

void UnlistVertexBuffer(VertexBufferObject* r) {
  // This clears the stream whichever buffer was bound, so the next draw has to set its source
  // again.
  SetVertexSource(nullptr);
  Unlink(VertexBufferPool, r);
}

void UnlistIndexBuffer(IndexBufferObject* r) { Unlink(IndexBufferPool, r); }

void SetVertexSource(VertexBufferObject* r) {
  if (!D3DDevice) return;
  if (r)
    D3DDevice->SetStreamSource(0, r->buffer, r->stride);
  else
    D3DDevice->SetStreamSource(0, nullptr, 0);
}

void SetIndexSource(IndexBufferObject* r, int baseVertex) {
  if (!D3DDevice) return;
  if (r)
    D3DDevice->SetIndices(r->buffer, baseVertex + r->base);
  else
    D3DDevice->SetIndices(nullptr, 0);
}

void ReleaseAllVertexBuffers() {
  SetVertexSource(nullptr);
  // Free takes the record off the front of the list, which is what moves this loop on; the delete
  // has to come after it.
  while (VertexBufferPool.first) {
    VertexBufferObject* r = VertexBufferPool.first;
    r->Free();
    delete r;
  }
}

void ReleaseAllIndexBuffers() {
  SetIndexSource(nullptr, 0);
  while (IndexBufferPool.first) {
    IndexBufferObject* r = IndexBufferPool.first;
    r->Free();
    delete r;
  }
}

// A released buffer's memory is gone, so a lock pointer into it is dropped too.
void InvalidateVertexBuffers() {
  SetVertexSource(nullptr);
  for (VertexBufferObject* r = VertexBufferPool.first; r; r = r->next)
    if ((r->usage & USAGE_DYNAMIC) && r->buffer) {
      // The null buffer in a record that is still listed marks it for RestoreVertexBuffers.
      r->buffer->Release();
      r->buffer = nullptr;
      r->locked = nullptr;
    }
}

void InvalidateIndexBuffers() {
  SetIndexSource(nullptr, 0);
  for (IndexBufferObject* r = IndexBufferPool.first; r; r = r->next)
    if ((r->usage & USAGE_DYNAMIC) && r->buffer) {
      r->buffer->Release();
      r->buffer = nullptr;
      r->locked = nullptr;
    }
}

int RestoreVertexBuffers() {
  for (VertexBufferObject* r = VertexBufferPool.first; r; r = r->next) {
    // Records that have a buffer are skipped, so a call after a failure carries on with those
    // still missing. The new buffers hold none of the old contents.
    if (!(r->usage & USAGE_DYNAMIC) || r->buffer) continue;
    if (!D3DDevice ||
        D3DDevice->CreateVertexBuffer(r->capacity * r->stride, r->usage, 0, POOL_DEFAULT, &r->buffer) != GPU_OK)
      return -1;
    r->created = 1;
  }
  return 0;
}

int RestoreIndexBuffers() {
  for (IndexBufferObject* r = IndexBufferPool.first; r; r = r->next) {
    if (!(r->usage & USAGE_DYNAMIC) || r->buffer) continue;
    if (!D3DDevice || D3DDevice->CreateIndexBuffer(r->capacity * GetIndexSize(r->wide), r->usage,
                                                   GetIndexFormat(r->wide), POOL_DEFAULT, &r->buffer) != GPU_OK)
      return -1;
    r->created = 1;
  }
  return 0;
}

// Vertex and index buffers that remember how they were made, so the
// default-pool ones can be released before a device reset and made again
// after it without their owners noticing.
#pragma once
#include <cstdint>

#include "platform/gpu_device.h"

struct VertexBufferObject {
  uint8_t* locked;  // locked data, null when not locked
  GpuVertexBuffer* buffer;  // null while released
  uint32_t usage;
  int32_t capacity;  // vertices
  int32_t base;      // always 0
  int32_t kind;      // vertex kind 0-13
  int32_t stride;
  uint8_t created;
  VertexBufferObject* prev;
  VertexBufferObject* next;

  int Lock(uint32_t flags, uint8_t** data, int first, int count);
  int Unlock();
  void Free();
};

struct IndexBufferObject {
  uint8_t* locked;
  GpuIndexBuffer* buffer;
  uint32_t usage;
  int32_t capacity;  // indices
  int32_t base;
  int32_t wide;  // 1 for 32-bit indices
  uint8_t created;
  IndexBufferObject* prev;
  IndexBufferObject* next;

  int Lock(uint32_t flags, uint8_t** data, int first, int count);
  int Unlock();
  void Free();
};

struct VertexBufferList {
  VertexBufferObject* first;
  VertexBufferObject* last;
};
struct IndexBufferList {
  IndexBufferObject* first;
  IndexBufferObject* last;
};
extern VertexBufferList VertexBufferPool;
extern IndexBufferList IndexBufferPool;

// The vertex kinds of the whole layer (0 for kinds without a format).
int GetVertexStride(int kind);
uint32_t GetVertexFormat(int kind);
int GetIndexSize(int wide);
uint32_t GetIndexFormat(int wide);

int CreateVertexBufferObject(int kind, uint32_t usage, int count, VertexBufferObject** out);
int CreateIndexBufferObject(int wide, uint32_t usage, int count, IndexBufferObject** out);
void UnlistVertexBuffer(VertexBufferObject* record);
void UnlistIndexBuffer(IndexBufferObject* record);
void SetVertexSource(VertexBufferObject* record);
void SetIndexSource(IndexBufferObject* record, int baseVertex);
void ReleaseAllVertexBuffers();
void ReleaseAllIndexBuffers();
void InvalidateVertexBuffers();
void InvalidateIndexBuffers();
int RestoreVertexBuffers();
int RestoreIndexBuffers();

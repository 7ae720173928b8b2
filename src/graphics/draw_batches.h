// The two immediate-mode batches: world-space triangles (vertex kind 9) and
// screen-space triangles in pixels (vertex kind 12), each drawn with one
// indexed draw call per flush.
#pragma once
#include <cstdint>

#include "graphics/vertex_buffers.h"
#include "platform/gpu_types.h"

struct Material;

struct DrawBatch {
  int32_t kind;
  uint8_t* vertexCursor;
  uint16_t* indexCursor;
  int32_t vertexLimit;
  int32_t indexLimit;
  int32_t vertexCount;
  int32_t triangleCount;
  uint16_t* locked;
  VertexBufferObject* vertices;
  IndexBufferObject* indices;
  ~DrawBatch();
};

enum { BatchCapacity = 0x4000, BatchLockRange = 8192 };

extern DrawBatch Batch3D, ScreenBatch;
extern DrawBatch* CurrentBatch;
extern GpuViewport CurrentViewport;

void CreateBatchBuffers();
void ReleaseBatchBuffers();
// Unlocks both batches and empties them (before a device reset frees their buffers).
void UnlockBatches();
void SetScreenMaterial(Material* material);
void Set3DMaterial(Material* material);
// Makes a material current without selecting a batch.
void ApplyMaterial(Material* material);
void Select3DBatch();
void SelectScreenBatch();
int Add3DVertex(float x, float y, float z, float u, float v, uint32_t colour);
int AddScreenVertex(float x, float y, float u, float v, uint32_t colour);
int AddScreenVertexPixels(float x, float y, float u, float v, uint32_t colour);
int AddBatchTriangle(int a, int b, int c);
void FlushScreenBatch();
void Flush3DBatch();
void FlushBatches();
void SetViewportRect(int x, int y, int width, int height);

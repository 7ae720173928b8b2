/*
 * Checks the vertex buffer objects on a recording device, whose bound stream and buffer contents
 * can be read back directly. The kind table ties each vertex kind to its stride and format, and
 * the later tests lock by those strides. Buffers created here join a shared pool, and freeing one
 * also affects the stream bound on the device. The last test uses no fixture, so it runs without a
 * device and expects creation to fail.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "graphics/draw_batches.h"
#include "graphics/vertex_buffers.h"

using VertexBufferTest = RecordingDeviceTest;

TEST_F(VertexBufferTest, KindTable) {
  struct {
    int kind, stride;
    uint32_t format;
  } kinds[] = {{0, 24, 0x012}, {4, 36, 0x152}, {6, 0, 0}, {9, 24, 0x142}, {10, 28, 0x1C2}, {12, 28, 0x144},
               {13, 32, 0x1C4}, {14, 0, 0}};
  for (const auto& k : kinds) {
    EXPECT_EQ(GetVertexStride(k.kind), k.stride) << k.kind;
    EXPECT_EQ(GetVertexFormat(k.kind), k.format) << k.kind;
    // Kinds 6 and 14 have stride 0 and no format, so there is no size to compare.
    if (k.stride) {
      EXPECT_EQ(GpuVertexSize(k.format), k.stride) << k.kind;
    }
  }
  EXPECT_EQ(GetIndexFormat(1), (uint32_t)FMT_INDEX32);
  EXPECT_EQ(GetIndexSize(0), 2);
}

TEST_F(VertexBufferTest, FreeingUnbindsStreamAndUnlists) {
  VertexBufferObject* a = nullptr;
  VertexBufferObject* b = nullptr;
  ASSERT_EQ(CreateVertexBufferObject(4, 0, 10, &a), 0);
  ASSERT_EQ(CreateVertexBufferObject(9, USAGE_DYNAMIC, 10, &b), 0);
  EXPECT_EQ(a->buffer->pool, (uint32_t)POOL_MANAGED);
  EXPECT_EQ(b->buffer->pool, (uint32_t)POOL_DEFAULT);
  EXPECT_EQ(VertexBufferPool.last, b);
  SetVertexSource(b);
  EXPECT_EQ(D3DDevice->state.stream, b->buffer);
  // The bound buffer is b, yet freeing a clears the stream too.
  a->Free();
  delete a;
  EXPECT_EQ(D3DDevice->state.stream, nullptr);
  uint8_t* p = nullptr;
  EXPECT_EQ(b->Lock(0, &p, 2, 3), 0);
  EXPECT_EQ(p, b->buffer->data.data() + 2 * 24);
  EXPECT_EQ(b->Lock(0, &p, 0, 1), -1);  // already locked
  b->Unlock();
  // Vertices 8 to 12 are asked for but the buffer holds 10; the pointer comes back null.
  EXPECT_EQ(b->Lock(0, &p, 8, 5), -1);  // past the end
  EXPECT_EQ(p, nullptr);
  b->Free();
  delete b;
}

TEST_F(VertexBufferTest, ResetFailsWhileDefaultPoolObjectsLive) {
  GpuVertexBuffer* vb = nullptr;
  ASSERT_EQ(D3DDevice->CreateVertexBuffer(240, USAGE_DYNAMIC, 0x142, POOL_DEFAULT, &vb), GPU_OK);
  // After this the test's own buffer is what still blocks the reset.
  InvalidateDeviceObjects();
  GpuPresentParameters p = PresentParams;
  EXPECT_EQ(D3DDevice->Reset(&p), GPUERR_INVALIDCALL);
  vb->Release();
  GpuSurface* back = nullptr;
  D3DDevice->GetBackBuffer(0, 0, &back);  // a held back buffer blocks a reset too
  EXPECT_EQ(D3DDevice->Reset(&p), GPUERR_INVALIDCALL);
  back->Release();
  EXPECT_EQ(D3DDevice->Reset(&p), GPU_OK);
  RestoreDeviceObjects();
  EXPECT_EQ(D3DDevice->TestCooperativeLevel(), GPU_OK);
}

TEST(VertexBuffers, ReleasingWithNoneMadeOnlyUnbinds) {
  ReleaseAllVertexBuffers();
  ReleaseAllIndexBuffers();
  EXPECT_EQ(VertexBufferPool.first, nullptr);
  EXPECT_EQ(IndexBufferPool.first, nullptr);
  VertexBufferObject* r = nullptr;
  EXPECT_EQ(CreateVertexBufferObject(9, 0, 10, &r), -1);  // no device
  EXPECT_EQ(r, nullptr);
}

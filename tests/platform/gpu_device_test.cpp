// The device refuses draws whose vertex or index ranges leave their buffers,
// also where a 32-bit sum of the arguments would wrap back inside them.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gpu_device.h"

namespace {

constexpr uint32_t Stride = 16;    // four vertices of a position and a colour
constexpr uint32_t Vertices = 4;
constexpr uint32_t Indices = 6;    // two triangles

class DrawRangeTest : public ::testing::Test {
 protected:
  // The buffers hold exactly four vertices and six indices, so a range that is too long by one
  // element already leaves them.
  void SetUp() override {
    system_ = new GpuSystem(GPU_BACKEND_RECORDING);
    GpuPresentParameters p{};
    p.BackBufferWidth = 8, p.BackBufferHeight = 8, p.BackBufferFormat = FMT_X8R8G8B8, p.Windowed = 1;
    ASSERT_EQ(system_->CreateDevice(0, 1, nullptr, 0, &p, &device_), GPU_OK);
    ASSERT_EQ(device_->CreateVertexBuffer(Stride * Vertices, 0, FVF_XYZ, POOL_MANAGED, &vertices_), GPU_OK);
    for (uint32_t format : {FMT_INDEX16, FMT_INDEX32}) {
      const uint32_t size = format == FMT_INDEX32 ? 4 : 2;
      // This is a reference to the member pointer, so the buffer created below lands in the
      // fixture, where TearDown can release it.
      GpuIndexBuffer*& ib = format == FMT_INDEX32 ? wide_ : narrow_;
      ASSERT_EQ(device_->CreateIndexBuffer(size * Indices, 0, format, POOL_MANAGED, &ib), GPU_OK);
      uint8_t* data = nullptr;
      ASSERT_EQ(ib->Lock(0, 0, &data, 0), GPU_OK);
      // Both index buffers get the same two triangles, which share the edge from 1 to 2 and use
      // all four vertices. The same draw therefore means the same in either width.
      const uint32_t triangles[Indices] = {0, 1, 2, 2, 1, 3};
      for (uint32_t i = 0; i < Indices; ++i) {
        if (size == 4) memcpy(data + 4 * i, &triangles[i], 4);
        else ((uint16_t*)data)[i] = (uint16_t)triangles[i];
      }
      ASSERT_EQ(ib->Unlock(), GPU_OK);
    }
    ASSERT_EQ(device_->SetStreamSource(0, vertices_, Stride), GPU_OK);
    ASSERT_EQ(device_->BeginScene(), GPU_OK);
  }
  // GoogleTest calls this even when SetUp stopped at a failed assertion, hence the null checks.
  // The buffers are unbound before they are released, and the device goes before the system that
  // created it.
  void TearDown() override {
    if (device_) {
      device_->EndScene();
      device_->SetStreamSource(0, nullptr, 0);
      device_->SetIndices(nullptr, 0);
      for (GpuBuffer* b : {(GpuBuffer*)vertices_, (GpuBuffer*)narrow_, (GpuBuffer*)wide_})
        if (b) b->Release();
      device_->Release();
    }
    system_->Release();
  }
  GpuSystem* system_ = nullptr;
  GpuDevice* device_ = nullptr;
  GpuVertexBuffer* vertices_ = nullptr;
  GpuIndexBuffer *narrow_ = nullptr, *wide_ = nullptr;
};

TEST_F(DrawRangeTest, RangesPastTheBuffersAreRefusedWithoutDrawing) {
  // minOrStart is the lowest index for an indexed draw and the first vertex for a plain one. Plain
  // draws do not use numVertices and startIndex, so their rows leave both at 0. The wrapping rows
  // are chosen so that a 32-bit result looks harmless: 0x55555556 * 3 and 0x80000001 * 2 both wrap
  // to 2, 0xFFFFFFFE + 3 wraps to 1, and a base of 0xFFFFFFFF plus 4 vertices wraps to 3.
  struct Draw {
    const char* what;
    bool indexed, wideIndices;
    uint32_t baseVertex, type, minOrStart, numVertices, startIndex, primitives;
    GpuResult result;
  } draws[] = {
      // Draws that fit, to the last vertex and index.
      {"both triangles", true, false, 0, PT_TRIANGLELIST, 0, 4, 0, 2, GPU_OK},
      {"second triangle, 32-bit indices", true, true, 0, PT_TRIANGLELIST, 1, 3, 3, 1, GPU_OK},
      {"strip of the four vertices", false, false, 0, PT_TRIANGLESTRIP, 0, 0, 0, 2, GPU_OK},
      {"last three vertices", false, false, 0, PT_TRIANGLELIST, 1, 0, 0, 1, GPU_OK},
      // One past the end.
      {"one index past the end", true, false, 0, PT_TRIANGLELIST, 0, 4, 4, 1, GPUERR_INVALIDCALL},
      {"one vertex past the end", true, false, 1, PT_TRIANGLELIST, 0, 4, 0, 2, GPUERR_INVALIDCALL},
      {"list past the end", false, false, 0, PT_TRIANGLELIST, 2, 0, 0, 1, GPUERR_INVALIDCALL},
      // Sums that wrap in 32 bits to a range inside the buffers.
      {"start index + count", true, false, 0, PT_TRIANGLELIST, 0, 3, 0xFFFFFFFE, 1, GPUERR_INVALIDCALL},
      {"start index + count, 32-bit", true, true, 0, PT_TRIANGLELIST, 0, 3, 0xFFFFFFFD, 1, GPUERR_INVALIDCALL},
      {"base vertex + vertices", true, false, 0xFFFFFFFF, PT_TRIANGLELIST, 0, 4, 0, 2, GPUERR_INVALIDCALL},
      {"base + minimum index", true, false, 0xFFFFFFFE, PT_POINTLIST, 2, 2, 3, 1, GPUERR_INVALIDCALL},
      {"indexed primitives x 3", true, false, 0, PT_TRIANGLELIST, 0, 4, 0, 0x55555556, GPUERR_INVALIDCALL},
      {"start vertex + count", false, false, 0, PT_TRIANGLELIST, 0xFFFFFFFE, 0, 0, 1, GPUERR_INVALIDCALL},
      {"primitives x 3", false, false, 0, PT_TRIANGLELIST, 0, 0, 0, 0x55555556, GPUERR_INVALIDCALL},
      {"primitives x 2", false, false, 0, PT_LINELIST, 0, 0, 0, 0x80000001, GPUERR_INVALIDCALL},
      {"primitives + 2", false, false, 0, PT_TRIANGLESTRIP, 0, 0, 0, 0xFFFFFFFF, GPUERR_INVALIDCALL},
  };
  for (const Draw& d : draws) {
    SCOPED_TRACE(d.what);
    // Setting a huge base vertex must itself succeed. The range can only be judged at the draw,
    // when the vertex count is known.
    ASSERT_EQ(device_->SetIndices(d.wideIndices ? wide_ : narrow_, d.baseVertex), GPU_OK);
    // The counter runs on through all rows, so only its change over this one draw counts: one for
    // an accepted draw, none for a refused one. A device that returned the error but still drew
    // would fail here.
    const int before = device_->counts.draws;
    const GpuResult r =
        d.indexed ? device_->DrawIndexedPrimitive(d.type, d.minOrStart, d.numVertices, d.startIndex, d.primitives)
                  : device_->DrawPrimitive(d.type, d.minOrStart, d.primitives);
    EXPECT_EQ(r, d.result);
    EXPECT_EQ(device_->counts.draws - before, d.result == GPU_OK ? 1 : 0);
  }
}

}  // namespace

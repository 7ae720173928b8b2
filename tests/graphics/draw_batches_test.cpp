/*
 * Fills the 3D and screen batches and reads the outcome from the recorded buffers, state and
 * counters. Setting a material selects its batch, each accepted vertex returns its index, and
 * triangles are built from those indexes. A flush draws the batch if it has triangles and empties
 * it either way. One batch is current at a time, so selecting the other flushes the first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "device_fixture.h"
#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "graphics/render_states.h"
#include "graphics/textures.h"

using BatchTest = RecordingDeviceTest;

// Reads straight from the buffer's memory. A vertex is 28 bytes, seven 4-byte slots: x, y, depth,
// a fixed 1, the packed colour, then two texture coordinates.
static const float* ScreenVertex(int i) {
  return (const float*)(ScreenBatch.vertices->buffer->data.data() + 28 * i);
}

TEST_F(BatchTest, ScreenVerticesLandInPixels) {
  BeginFrame();
  SetScreenMaterial(nullptr);
  // Positions run from -1 to 1 and map to (x + 1) / 2 * width: -1 gives 0 and 1 gives 800. Down
  // the screen, 1 gives 600.
  EXPECT_EQ(AddScreenVertex(-1, -1, 0.25f, 0.5f, 0xFF102030), 0);
  EXPECT_EQ(AddScreenVertex(1, 1, 0, 0, 0), 1);
  EXPECT_EQ(ScreenVertex(0)[0], 0.0f);
  EXPECT_EQ(ScreenVertex(1)[0], 800.0f);
  EXPECT_EQ(ScreenVertex(1)[1], 600.0f);
  EXPECT_EQ(ScreenVertex(0)[2], 0.0f);
  EXPECT_EQ(ScreenVertex(0)[3], 1.0f);
  uint32_t colour;
  // The colour's bits sit in a float slot; copying the bytes avoids reading them as a number.
  memcpy(&colour, &ScreenVertex(0)[4], 4);
  EXPECT_EQ(colour, 0xFF102030u);
  EXPECT_EQ(ScreenVertex(0)[5], 0.25f);
  EXPECT_EQ(ScreenVertex(0)[6], 0.5f);
  FlushScreenBatch();

  // Three screens side by side: the interface covers the middle one.
  TripleScreenFlag = 1;
  // A third of 3072 is 1024, so -1 to 1 now spans pixels 1024 to 2048.
  DisplayWidth = 3072;
  SetScreenMaterial(nullptr);
  AddScreenVertex(-1, 0, 0, 0, 0);
  AddScreenVertex(1, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(ScreenVertex(0)[0], 1024.0f);
  EXPECT_FLOAT_EQ(ScreenVertex(1)[0], 2048.0f);
  TripleScreenFlag = 0;
  DisplayWidth = 800;
  FlushScreenBatch();
  EndFrame();
}

TEST_F(BatchTest, FlushDrawsOnlyWhatHasTriangles) {
  BeginFrame();
  EXPECT_EQ(AddBatchTriangle(0, 1, 2), 0);  // no current batch
  EXPECT_EQ(CurrentBatch, nullptr);
  Set3DMaterial(nullptr);
  Add3DVertex(0, 0, 0, 0, 0, 0);
  Add3DVertex(0, 0, 0, 0, 0, 0);
  int draws = D3DDevice->counts.draws;
  Flush3DBatch();  // vertices but no triangles: nothing drawn, emptied
  EXPECT_EQ(D3DDevice->counts.draws, draws);
  EXPECT_EQ(Batch3D.vertexCount, 0);
  EXPECT_EQ(CurrentBatch, nullptr);

  Set3DMaterial(nullptr);
  int a = Add3DVertex(0, 0, 0, 0, 0, 0), b = Add3DVertex(1, 0, 0, 0, 0, 0), c = Add3DVertex(0, 1, 0, 0, 0, 0);
  EXPECT_EQ(AddBatchTriangle(a, b, c), 0);
  EXPECT_EQ(AddBatchTriangle(a, c, b), 1);
  EXPECT_EQ(AddBatchTriangle(a, b, 7), 0);  // a vertex never written is refused
  // A refused triangle returns 0, just as the first accepted one does, so the count is what proves
  // the refusal.
  EXPECT_EQ(Batch3D.triangleCount, 2);
  // Selecting the other batch draws this one.
  SelectScreenBatch();
  EXPECT_EQ(D3DDevice->counts.draws - draws, 1);
  // A total, not a difference: this device has drawn nothing before.
  EXPECT_EQ(D3DDevice->counts.primitives, 2);
  EXPECT_EQ(D3DDevice->state.vertexShader, GetVertexFormat(9));
  EXPECT_EQ(Batch3D.triangleCount, 0);
  EndFrame();
}

TEST_F(BatchTest, VerticesContinueAcrossLockedRanges) {
  BeginFrame();
  SetScreenMaterial(nullptr);
  for (int i = 0; i < 8192; i++) ASSERT_EQ(AddScreenVertexPixels((float)i, 0, 0, 0, 0), i);
  // Indexes must run on past 8192 instead of starting again, or triangles would join the wrong
  // vertices.
  EXPECT_EQ(AddScreenVertexPixels(12345, 0, 0, 0, 0), 8192);
  EXPECT_EQ(ScreenVertex(8192)[0], 12345.0f);
  EXPECT_EQ(ScreenVertex(8191)[0], 8191.0f);
  // 2800 triangles take 8400 indexes. The last one, number 2799, starts at slot 8397 and holds
  // 2799, 2800 and 2801.
  for (int i = 0; i < 2800; i++) AddBatchTriangle(i, i + 1, i + 2);
  EXPECT_EQ(ScreenBatch.triangleCount, 2800);
  const uint16_t* idx = (const uint16_t*)ScreenBatch.indices->buffer->data.data();
  EXPECT_EQ(idx[3 * 2799], 2799);
  EXPECT_EQ(idx[3 * 2799 + 2], 2801);
  // A batch never writes past its buffers: the last vertices are refused.
  for (int i = 8193; i < 16384; i++) AddScreenVertexPixels(0, 0, 0, 0, 0);
  EXPECT_EQ(AddScreenVertexPixels(0, 0, 0, 0, 0), -1);
  EXPECT_EQ(ScreenBatch.vertexCount, 16384);
  FlushScreenBatch();
  EndFrame();
}

TEST_F(BatchTest, MaterialSelectsFormatModulateAndAlphaTest) {
  Texture* t = nullptr;
  ASSERT_EQ(CreateTexture("leaves", 4, 4, FMT_A1R5G5B5, &t, 0, 1, 0), 0);
  t->alphaRef = 128;
  Material* doubled = CreateMaterial(t, 1, 0, 1, 0, nullptr);
  // Equal settings give the same pointer, so materials can be compared by address.
  EXPECT_EQ(CreateMaterial(t, 1, 0, 1, 0, nullptr), doubled);  // unique by value
  BeginFrame();
  Set3DMaterial(doubled);
  // Material settings wait in the state cache; the device state is read only after this call.
  FlushStateCache();
  EXPECT_EQ(D3DDevice->state.textures[0], t->texture);
  EXPECT_EQ(D3DDevice->state.stageStates[0][TSS_COLOROP], (uint32_t)TOP_MODULATE2X);
  EXPECT_EQ(D3DDevice->state.renderStates[RS_ALPHATESTENABLE], 1u);
  EXPECT_EQ(D3DDevice->state.vertexShader, GetVertexFormat(10));
  // Device state persists between draws, so a null material has to undo the texture, the doubling
  // and the alpha test.
  SetScreenMaterial(nullptr);
  FlushStateCache();
  EXPECT_EQ(D3DDevice->state.textures[0], nullptr);
  EXPECT_EQ(D3DDevice->state.stageStates[0][TSS_COLOROP], (uint32_t)TOP_MODULATE);
  EXPECT_EQ(D3DDevice->state.renderStates[RS_ALPHATESTENABLE], 0u);
  EndFrame();
}

TEST_F(BatchTest, ViewportZeroMeansTheWholeTarget) {
  SetViewportRect(10, 20, 100, 50);
  EXPECT_EQ(D3DDevice->state.viewport.X, 10u);
  EXPECT_EQ(D3DDevice->state.viewport.Height, 50u);
  // All zeros stand for the full 800 x 600 target, not an empty rectangle.
  SetViewportRect(0, 0, 0, 0);
  EXPECT_EQ(D3DDevice->state.viewport.Width, 800u);
  EXPECT_EQ(D3DDevice->state.viewport.Height, 600u);
  EXPECT_EQ(D3DDevice->state.viewport.MaxZ, 1.0f);
}

/*
 * Checks the layer between the drawing code and the device: cached render and stage states, the
 * world and projection matrices, and the matrix arithmetic beneath them. State changes wait in a
 * queue until FlushStateCache sends those that differ from what the device holds, or until a full
 * queue forces them out. The tests compare the recording device's call counters before and after,
 * since creating the device has already made calls.
 */
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "graphics/draw_batches.h"
#include "graphics/render_states.h"
#include "graphics/transforms.h"

using StateCacheTest = RecordingDeviceTest;

TEST_F(StateCacheTest, AStateSetTwiceReachesTheDeviceOnce) {
  int before = D3DDevice->counts.renderStateCalls[RS_FOGCOLOR];
  SetRenderStateCached(RS_FOGCOLOR, 0x123456);
  // Replaces the value still waiting in the queue, so the flush makes a single call that carries
  // 0x654321.
  SetRenderStateCached(RS_FOGCOLOR, 0x654321);
  FlushStateCache();
  SetRenderStateCached(RS_FOGCOLOR, 0x654321);  // what the device holds: nothing is sent
  FlushStateCache();
  EXPECT_EQ(D3DDevice->counts.renderStateCalls[RS_FOGCOLOR] - before, 1);
  EXPECT_EQ(D3DDevice->state.renderStates[RS_FOGCOLOR], 0x654321u);

  before = D3DDevice->counts.renderStateCalls[RS_ZENABLE];
  SetRenderStateCached(RS_ZENABLE, 0);
  SetRenderStateCached(RS_ZENABLE, 1);  // the device already holds 1
  FlushStateCache();
  EXPECT_EQ(D3DDevice->counts.renderStateCalls[RS_ZENABLE], before);

  int stageBefore = D3DDevice->counts.setStageState;
  SetStageStateCached(2, TSS_ADDRESSU, TADDRESS_CLAMP);
  SetStageStateCached(2, TSS_ADDRESSU, TADDRESS_CLAMP);
  FlushStateCache();
  EXPECT_EQ(D3DDevice->counts.setStageState - stageBefore, 1);
  EXPECT_EQ(GetStageStateCached(2, TSS_ADDRESSU), (uint32_t)TADDRESS_CLAMP);
}

TEST_F(StateCacheTest, SeventeenthChangeFlushesTheFirstSixteen) {
  uint32_t states[17];
  int n = 0;
  // Gathers seventeen valid state numbers, one more than the queue holds, and steps over the
  // numbers that name no state.
  for (uint32_t s = 128; n < 17; s++)
    if (IsValidRenderState(s)) states[n++] = s;
  int before = D3DDevice->counts.setRenderState;
  // For all sixteen to be sent, each value has to differ from what the device already holds.
  for (int i = 0; i < 16; i++) SetRenderStateCached(states[i], 0xABC0 + i);
  EXPECT_EQ(D3DDevice->counts.setRenderState, before);
  EXPECT_EQ(SetRenderStateCached(states[16], 0xABCF), 0);  // took slot 0 after the flush
  EXPECT_EQ(D3DDevice->counts.setRenderState - before, 16);
  // The forced flush sent the first sixteen alone. The seventeenth is still waiting and needs a
  // flush of its own.
  EXPECT_NE(D3DDevice->state.renderStates[states[16]], 0xABCFu);
  FlushStateCache();
  EXPECT_EQ(D3DDevice->state.renderStates[states[16]], 0xABCFu);
}

TEST_F(StateCacheTest, CacheStartsFromTheDeviceAndIsReappliedAfterReset) {
  // Every valid state was read back from the device's documented defaults
  // and the creation sequence.
  EXPECT_EQ(GetRenderStateCached(RS_ALPHAREF), 128u);
  EXPECT_EQ(GetRenderStateCached(RS_ALPHAFUNC), (uint32_t)CMP_GREATEREQUAL);
  EXPECT_EQ(GetRenderStateCached(RS_FOGEND), FloatStateValue(1.0f));
  EXPECT_EQ(GetRenderStateCached(RS_COLORWRITEENABLE), 0x0Fu);
  EXPECT_EQ(GetStageStateCached(3, TSS_TEXCOORDINDEX), 3u);
  EXPECT_EQ(GetStageStateCached(5, TSS_TEXCOORDINDEX), 5u);
  EXPECT_EQ(GetStageStateCached(5, TSS_COLOROP), (uint32_t)TOP_DISABLE);
  SetRenderStateCached(RS_FOGCOLOR, 0x00ABCDEF);
  FlushStateCache();
  // The states the device held are lost in the reset, so the values checked below come from the
  // cache being sent again.
  ResetDevice();
  EXPECT_EQ(D3DDevice->state.renderStates[RS_FOGCOLOR], 0x00ABCDEFu);
  EXPECT_EQ(D3DDevice->state.renderStates[RS_ALPHAREF], 128u);
  EXPECT_EQ(D3DDevice->state.stageStates[1][TSS_MINFILTER], (uint32_t)TEXF_LINEAR);
}

TEST_F(StateCacheTest, WorldInverseIsComputedOnlyWhenTheMatrixChanges) {
  Matrix4 m;
  SetIdentityMatrix(&m);
  m.m[0][0] = 2.0f;
  m.m[3][0] = 5.0f;
  int before = WorldInverseCount;
  SetWorldMatrix(&m);
  SetWorldMatrix(&m);
  EXPECT_EQ(WorldInverseCount - before, 1);
  m.m[1][3] = 0.5f;  // the fourth column is not compared
  SetWorldMatrix(&m);
  EXPECT_EQ(WorldInverseCount - before, 1);
  // The matrix doubles x and then adds 5, so its inverse halves x and subtracts 5 / 2 = 2.5.
  EXPECT_FLOAT_EQ(WorldInverse.m[0][0], 0.5f);
  EXPECT_FLOAT_EQ(WorldInverse.m[3][0], -2.5f);
  m.m[3][1] = 1.0f;
  SetWorldMatrix(&m);
  EXPECT_EQ(WorldInverseCount - before, 2);
  GpuMatrix sent;
  D3DDevice->GetTransform(TS_WORLD, &sent);
  EXPECT_EQ(sent.m[3][1], 1.0f);
}

TEST_F(StateCacheTest, ProjectionFollowsTheViewport) {
  SetViewportRect(0, 0, 800, 600);
  SetProjection(2.0f, 10.0f, 1000.0f);
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[0][0], 1.0f);
  // The viewport is 800 by 600, so the vertical scale is the horizontal one times 800 / 600.
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[1][1], 1.3333334f);
  // The depth terms are far / (far - near) and -near * far / (far - near). After the division by
  // z, a depth of 10 maps to 0 and a depth of 1000 to 1.
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[2][2], 1000.0f / 990.0f);
  EXPECT_FLOAT_EQ(ProjectionMatrix.m[3][2], -10000.0f / 990.0f);
  EXPECT_EQ(ProjectionMatrix.m[2][3], 1.0f);
  EXPECT_EQ(ProjectionMatrix.m[3][3], 0.0f);
}

TEST(Matrices, ProductsTranslationAndInverse) {
  Matrix4 a, b, out;
  SetScaleMatrix(&a, 2, 3, 4);
  // The translation is applied after the scale, so the last row becomes 1, 2, 3 and not the scaled
  // 2, 6, 12.
  TranslateMatrix(&a, 1, 2, 3);
  EXPECT_EQ(a.m[3][0], 1.0f);
  EXPECT_EQ(a.m[3][2], 3.0f);
  InvertMatrixInto(&b, &a);
  MultiplyMatrix(&a, &out, &b);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(out.m[i][j], i == j ? 1.0f : 0.0f, 1e-6f);
  // An all-zero matrix has no inverse: the call returns 0 and leaves its destination as it was, so
  // kept still holds the scale of 2.
  Matrix4 singular{};
  Matrix4 kept = a;
  EXPECT_EQ(InvertMatrixInto(&kept, &singular), 0);
  EXPECT_EQ(kept.m[0][0], 2.0f);
  // a becomes the product with its own inverse, taking m[3][1] from 2 to 0. This would go wrong if
  // results were stored before all inputs had been read.
  MultiplyMatrix(&a, &a, &b);  // out may be an input
  EXPECT_NEAR(a.m[3][1], 0.0f, 1e-6f);
}

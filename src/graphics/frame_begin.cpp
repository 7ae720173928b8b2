/*
 * Starts a frame at most once while FrameBegun is set, clears it and can draw a background
 * picture. Before that, LimitQueuedFrames may hold the processor back with fences on two small
 * jobs that alternate between frames.
 */
#include "graphics/frame_begin.h"

#include "frame/config_keys.h"
#include "frame/display_modes.h"
#include "frame/globals.h"
#include "graphics/backdrop_stack.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/render_states.h"
#include "graphics/shared_textures.h"
#include "graphics/textures.h"

int FrameBegun = 0;
int BlockIndex = 0;
int HideBackgroundPicture = 0;
// The fence after each block surface's clear, 0 when none is waiting.
static uint32_t BlockFences[2];

void LimitQueuedFrames() {
  // Set even when lag prevention is off or the device refuses the frame, so later begin calls
  // return at once.
  FrameBegun = 1;
  if (!Config::LagPrevent) return;
  if (GpuSurface* block = BlockSurfaces[BlockIndex]) {
    SetRenderSurface(block, 0);
    ClearScreen(0xFFFF0000, 0, 1);
    // Drawing must go back to the back buffer before the frame itself is cleared.
    RestoreBackBuffer();
    if (D3DDevice) {
      // In regular alternation this fence was already waited for and zeroed by the previous call.
      if (BlockFences[BlockIndex]) D3DDevice->WaitFence(BlockFences[BlockIndex]);
      BlockFences[BlockIndex] = D3DDevice->InsertFence();
    }
  }
  BlockIndex ^= 1;
  // The other surface was cleared a frame ago: once that clear is done the
  // driver holds no more than about one frame.
  if (BlockSurfaces[BlockIndex] && BlockFences[BlockIndex] && D3DDevice) {
    D3DDevice->WaitFence(BlockFences[BlockIndex]);
    BlockFences[BlockIndex] = 0;
  }
}

void BeginFrameWithClear() {
  if (FrameBegun) return;
  LimitQueuedFrames();
  NoRenderFlag |= TryBeginFrame();
  if (!NoRenderFlag) ClearScreen(0, 1, 1);
}

static void DrawBackgroundPicture(Material* picture) {
  const float edge = 0.00048828125f, far = 0.99951171875f;  // half a texel of 1024 in from each side
  SetScreenMaterial(picture);
  SetRenderStateCached(RS_ZWRITEENABLE, 0);
  float a = DisplayWidth ? (float)DisplayHeight / (float)DisplayWidth : 1.0f;
  if (TripleScreenFlag) a *= 3.0f;
  // Shows the middle strip of the picture that fits the screen's shape: 800 by 600 gives a = 0.75,
  // so v runs from 0.125 to 0.875.
  float v0 = 0.5f - 0.5f * a, v1 = (a + 1.0f) * 0.5f;
  if (!(v0 > edge)) v0 = edge;
  if (!(v1 < far)) v1 = far;
  int A = AddScreenVertex(-1.0f, -1.0f, edge, v0, 0xFFFFFFFF);
  int B = AddScreenVertex(-1.0f, 1.0f, edge, v1, 0xFFFFFFFF);
  int C = AddScreenVertex(1.0f, -1.0f, far, v0, 0xFFFFFFFF);
  int D = AddScreenVertex(1.0f, 1.0f, far, v1, 0xFFFFFFFF);
  AddBatchTriangle(A, C, D);
  AddBatchTriangle(A, D, B);
  // Must come before depth writes return, because the batch is drawn with the states set at that
  // moment. Screen vertices have z 0, the nearest depth, which would hide later geometry if
  // written.
  FlushScreenBatch();
  SetRenderStateCached(RS_ZWRITEENABLE, 1);
}

void BeginFrameWithBackdrop() {
  if (FrameBegun) return;
  const int mode = TopBackdropMode();
  // Other modes leave FrameBegun at 0, so another begin call can still start the frame.
  if (mode != 0 && mode != 1) return;
  LimitQueuedFrames();
  NoRenderFlag |= TryBeginFrame();
  if (NoRenderFlag) return;
  ClearScreen(0, 1, 1);
  if (BackgroundPictureMaterial && !HideBackgroundPicture) DrawBackgroundPicture(BackgroundPictureMaterial);
}

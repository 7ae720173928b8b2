/*
 * Draws a picture as a coloured quad in a batch of its own, flushed before returning; without a
 * picture or with rendering off it adds nothing.
 */
#include "screens/screen_pictures.h"

#include "frame/globals.h"
#include "graphics/draw_batches.h"

void DrawPictureRect(Material* picture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                     float v1, uint32_t colour) {
  if (!picture || NoRenderFlag) return;
  SetScreenMaterial(picture);
  const int a = AddScreenVertex(x0, y0, u0, v0, colour);
  const int b = AddScreenVertex(x0, y1, u0, v1, colour);
  const int c = AddScreenVertex(x1, y0, u1, v0, colour);
  const int d = AddScreenVertex(x1, y1, u1, v1, colour);
  // Both triangles wind the same way.
  AddBatchTriangle(a, c, d);
  AddBatchTriangle(a, d, b);
  FlushScreenBatch();
}

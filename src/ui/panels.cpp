/*
 * Builds bevelled panels, plain quads and the title tab from vertices and triangles in the shared
 * screen batch. Each Queue function first chooses its material, and a change of material draws
 * what was queued under the old one. Queued shapes therefore appear only at a flush, and blending
 * has to stay on until then; DrawPanel shows the full order for one panel. Coordinates run from -1
 * to 1 across the screen, with y growing downward.
 */
#include "ui/panels.h"

#include <cmath>

#include "frame/globals.h"
#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "graphics/render_states.h"
#include "graphics/shared_textures.h"
#include "ui/colours.h"
#include "ui/interface_colours.h"
#include "ui/text_draw.h"

int PanelMaterialState = -1;
int PanelCount = 0;

enum { PanelFlushCount = 128 };

// Components are masked, not clamped: 256 becomes 0. ButtonAlpha is merged unshifted, so it must
// already sit in the top byte.
uint32_t PanelColour(int r, int g, int b, int translucent) {
  uint32_t alpha = translucent ? ButtonAlpha : 0xFF000000u;
  return alpha | (uint32_t)(r & 255) << 16 | (uint32_t)(g & 255) << 8 | (uint32_t)(b & 255);
}

// The blend factors have no effect while blending is off, so they are set only when it goes on.
void SetInterfaceBlending(int on) {
  SetRenderStateCached(RS_ALPHABLENDENABLE, on ? 1 : 0);
  if (on) {
    SetRenderStateCached(RS_SRCBLEND, BLEND_SRCALPHA);
    SetRenderStateCached(RS_DESTBLEND, BLEND_INVSRCALPHA);
  }
}

// Resetting the state to -1 makes the next queued panel set its material again, even if it is the
// same one.
void FlushPanelBatch() {
  if (PanelMaterialState == -1) return;
  FlushScreenBatch();
  PanelCount = 0;
  PanelMaterialState = -1;
}

// The flush must come before the new material is set, or panels already queued would be drawn with
// it.
static void UsePanelMaterial(int state) {
  if (state == PanelMaterialState) return;
  FlushPanelBatch();
  Material* m = state == 0 ? SharedMaterials.Button : state == 1 ? SharedMaterials.SmallButton : nullptr;
  if (D3DDevice) SetScreenMaterial(m);
  PanelMaterialState = state;
}

// Limits how much gathers in the batch. The material stays selected, so PanelMaterialState is
// kept.
static void CountPanel() {
  if (++PanelCount >= PanelFlushCount) {
    FlushScreenBatch();
    PanelCount = 0;
  }
}

// Factor that makes a vertical measure look as long as the same horizontal one: 1920 by 1080 gives
// 1.78. With three screens side by side, one screen's share of the width counts.
static float AspectY() {
  float a = DisplayHeight > 0 ? (float)DisplayWidth / (float)DisplayHeight : 1.0f;
  if (TripleScreenFlag) a /= 3;
  return a;
}

void QueuePanel(const Colour4* colour, int pressed, float x0, float y0, float x1, float y1, int mode, int bigAlpha) {
  if (!D3DDevice) return;
  int small = (x1 - x0) < 0.099f || (y1 - y0) < 0.099f;
  UsePanelMaterial(small ? 1 : 0);
  const Colour4& c = colour ? *colour : TextPalette.White;
  // A pressed panel is 24 darker per component, stopping at 0: 200 becomes 176 and 10 becomes 0.
  int dark = pressed ? 24 : 0;
  uint32_t alpha = mode >= 2 ? 0xFF000000u : bigAlpha ? BigAlpha : ButtonAlpha;
  uint32_t argb = alpha | (uint32_t)(c.R > dark ? c.R - dark : 0) << 16 |
                  (uint32_t)(c.G > dark ? c.G - dark : 0) << 8 | (uint32_t)(c.B > dark ? c.B - dark : 0);
  float bx = small ? 0.006f : 0.012f, by = bx * AspectY();
  // A side that touches the screen edge gets no bevel, so the panel seems to run on beyond it.
  float l = x0 <= -1 ? 0 : bx, r = x1 >= 1 ? 0 : bx, t = y0 <= -1 ? 0 : by, b = y1 >= 1 ? 0 : by;
  // A panel too small for its bevels drops all four; only the flat middle part is then left to
  // draw.
  if (!(x1 - x0 >= l + r + 0.001f && y1 - y0 >= t + b + 0.001f)) l = r = t = b = 0;
  // Nine parts: columns x0, x0 + l, x1 - r, x1 and rows likewise.
  const float xs[4] = {x0, x0 + l, x1 - r, x1}, ys[4] = {y0, y0 + t, y1 - b, y1};
  // The outer parts take the texture's rims, while the narrow strip from 0.49 to 0.51 is stretched
  // over the middle, so the bevel keeps its width at any panel size.
  const float us[4] = {0, 0.49f, 0.51f, 1}, vs[4] = {0, 0.49f, 0.51f, 1};
  int v[4][4];
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) v[j][i] = AddScreenVertex(xs[i], ys[j], us[i], vs[j], argb);
  SelectScreenBatch();
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      AddBatchTriangle(v[j][i], v[j][i + 1], v[j + 1][i + 1]);
      AddBatchTriangle(v[j][i], v[j + 1][i + 1], v[j + 1][i]);
    }
  CountPanel();
}

void DrawPanel(const Colour4* colour, int pressed, float x0, float y0, float x1, float y1, int mode, int bigAlpha) {
  SetInterfaceBlending(1);
  QueuePanel(colour, pressed, x0, y0, x1, y1, mode, bigAlpha);
  // Has to happen before blending goes off, because the queued triangles are drawn here.
  FlushPanelBatch();
  SetInterfaceBlending(0);
}

void QueueFilledRect(float x0, float y0, float x1, float y1, uint32_t argb) {
  if (!D3DDevice) return;
  UsePanelMaterial(2);
  int a = AddScreenVertex(x0, y0, 0.5f, 0.5f, argb), b = AddScreenVertex(x1, y0, 0.5f, 0.5f, argb),
      c = AddScreenVertex(x1, y1, 0.5f, 0.5f, argb), d = AddScreenVertex(x0, y1, 0.5f, 0.5f, argb);
  SelectScreenBatch();
  AddBatchTriangle(a, b, c);
  AddBatchTriangle(a, c, d);
  CountPanel();
}

void QueueFilledQuad(const float x[4], const float y[4], uint32_t argb) {
  if (!D3DDevice) return;
  UsePanelMaterial(2);
  int v[4];
  for (int i = 0; i < 4; ++i) v[i] = AddScreenVertex(x[i], y[i], 0.5f, 0.5f, argb);
  SelectScreenBatch();
  AddBatchTriangle(v[0], v[1], v[2]);
  AddBatchTriangle(v[0], v[2], v[3]);
  CountPanel();
}

void QueueTitleTab(const char* text, float x0, float y0, float x1, float y1, int codePage) {
  if (!D3DDevice) return;
  float h = y1 - y0;
  if (!(h > 0)) return;
  float s = 0.125f * 0.6f * h;
  float w = TextWidth(text, 0.3f * h, codePage) + s;
  // Text too wide for the tab shrinks the width to x1 - x0 and the slant in the same proportion.
  if (w > x1 - x0) {
    s *= (x1 - x0) / w;
    w = x1 - x0;
  }
  s = s * 4 / 3;
  float R = w + 0.01f + s - 1, I = w + 0.01f - 1;
  // e is how far the slanted edge moves sideways over the bevel height d, which keeps the inner
  // corners parallel to it.
  float d = 0.006f * AspectY(), e = d * s / h;
  UsePanelMaterial(1);
  const uint32_t black = 0xFF000000u;
  int A = AddScreenVertex(-1, -1, 0.49f, 0.49f, black), B = AddScreenVertex(-1, y1 - d, 0.49f, 0.51f, black),
      C = AddScreenVertex(R - 0.006f, -1, 0.51f, 0.49f, black),
      D = AddScreenVertex(I - 0.006f + e, y1 - d, 0.51f, 0.51f, black), E = AddScreenVertex(I, y1, 1, 1, black),
      F = AddScreenVertex(-1, y1, 0.49f, 1, black), G = AddScreenVertex(I - 0.006f, y1, 0.51f, 1, black),
      H = AddScreenVertex(R, -1, 1, 0.49f, black), J = AddScreenVertex(I + e, y1 - d, 1, 0.51f, black);
  SelectScreenBatch();
  const int tris[8][3] = {{A, C, D}, {A, D, B}, {B, D, G}, {B, G, F}, {C, H, J}, {C, J, D}, {D, J, E}, {D, E, G}};
  for (const auto& t : tris) AddBatchTriangle(t[0], t[1], t[2]);
  CountPanel();
}

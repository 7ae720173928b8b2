/*
 * Feeds text triangles into the screen or 3D batch and sets the material and blending they are
 * drawn with. A caller selects a font page, adds triangles and flushes; the triangles wait in the
 * shared batches until then, or until the other batch is selected.
 */
#include "graphics/draw_text_batch.h"

#include <cstdio>

#include "graphics/d3d_device.h"
#include "graphics/draw_batches.h"
#include "graphics/materials.h"
#include "graphics/render_states.h"
#include "graphics/textures.h"
#include "graphics/transforms.h"

Material* FontPageMaterial(int page) {
  if (page < 0) return nullptr;
  char name[16];
  snprintf(name, sizeof name, "FONT%dALPHA", page);
  Texture* t = FindTexture(name);
  if (!t || !t->texture) return nullptr;
  // Looks for an existing material with the same settings first, so repeated page selections do
  // not create a new one each time.
  Material* m = FindMaterial(t, 0, 0, 0, 0, nullptr);
  return m ? m : CreateMaterial(t, 0, 0, 0, 0, nullptr);
}

static void Blending(int on) {
  if (!D3DDevice) return;
  SetRenderStateCached(RS_ALPHABLENDENABLE, on ? 1 : 0);
  if (on) {
    SetRenderStateCached(RS_SRCBLEND, BLEND_SRCALPHA);
    SetRenderStateCached(RS_DESTBLEND, BLEND_INVSRCALPHA);
  }
}

void ScreenDrawTextBatch::SelectFontPage(int page) {
  // A page without a material passes null, for which ApplyMaterial takes DefaultMaterial.
  if (D3DDevice) SetScreenMaterial(FontPageMaterial(page));
}

void ScreenDrawTextBatch::AddTriangle(const TextVertex& a, const TextVertex& b, const TextVertex& c) {
  if (!D3DDevice) return;
  int i = AddScreenVertex(a.X, a.Y, a.U, a.V, a.Colour);
  int j = AddScreenVertex(b.X, b.Y, b.U, b.V, b.Colour);
  int k = AddScreenVertex(c.X, c.Y, c.U, c.V, c.Colour);
  // The vertices always go to ScreenBatch, but AddBatchTriangle uses CurrentBatch, so the two must
  // match here. Selecting a batch that is already locked keeps the vertices just added.
  if (CurrentBatch != &ScreenBatch) SelectScreenBatch();
  AddBatchTriangle(i, j, k);
}

void ScreenDrawTextBatch::Flush() {
  if (D3DDevice) FlushScreenBatch();
}
void ScreenDrawTextBatch::SetAlphaBlending(int on) { Blending(on); }

void WorldDrawTextBatch::SelectFontPage(int page) {
  if (D3DDevice) Set3DMaterial(FontPageMaterial(page));
}

void WorldDrawTextBatch::AddTriangle(const TextVertex& a, const TextVertex& b, const TextVertex& c) {
  if (!D3DDevice) return;
  int i = Add3DVertex(a.X, a.Y, a.Z, a.U, a.V, a.Colour);
  int j = Add3DVertex(b.X, b.Y, b.Z, b.U, b.V, b.Colour);
  int k = Add3DVertex(c.X, c.Y, c.Z, c.U, c.V, c.Colour);
  if (CurrentBatch != &Batch3D) Select3DBatch();
  AddBatchTriangle(i, j, k);
}

void WorldDrawTextBatch::Flush() {
  if (D3DDevice) Flush3DBatch();
}
void WorldDrawTextBatch::SetAlphaBlending(int on) { Blending(on); }

static Matrix4 KeptView;

void WorldDrawTextBatch::SetIdentityView(int on) {
  if (!D3DDevice) return;
  // Waiting triangles must be drawn before the view changes, or they would appear under the new
  // matrix.
  Flush3DBatch();
  if (on) {
    // There is a single saved view, so calls must come in pairs, on and then off; a second on
    // would save the identity matrix over the real view.
    KeptView = ViewMatrix;
    Matrix4 identity;
    SetIdentityMatrix(&identity);
    SetViewMatrix(&identity);
  } else {
    SetViewMatrix(&KeptView);
  }
}

ScreenDrawTextBatch& DeviceScreenTextBatch() {
  static ScreenDrawTextBatch batch;
  return batch;
}
WorldDrawTextBatch& DeviceWorldTextBatch() {
  static WorldDrawTextBatch batch;
  return batch;
}

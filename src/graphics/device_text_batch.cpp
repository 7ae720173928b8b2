/*
 * Sends text triangles to the screen batch or the 3D batch, each drawing object being fixed to one
 * of them when made. Callers reach these objects through two shared pointers, which can be
 * switched between them and the recording batches. A font page picks the material, and a
 * triangle's batch is selected before its vertices go in.
 */
#include "graphics/device_text_batch.h"

#include "graphics/draw_batches.h"
#include "graphics/fog.h"
#include "graphics/font_texture_upload.h"
#include "graphics/materials.h"
#include "graphics/model_draw_calls.h"
#include "graphics/text_batch.h"

namespace {

class DeviceTextBatch : public TextBatch {
 public:
  explicit DeviceTextBatch(int world) : World(world) {}
  void SelectFontPage(int page) override {
    Material* m = FontPageMaterial(page);
    if (!m) m = DefaultMaterial;
    if (World)
      Set3DMaterial(m);
    else
      SetScreenMaterial(m);
  }
  void AddTriangle(const TextVertex& a, const TextVertex& b, const TextVertex& c) override {
    if (World) {
      Select3DBatch();
      AddBatchTriangle(Add(a), Add(b), Add(c));
    } else {
      SelectScreenBatch();
      AddBatchTriangle(Add(a), Add(b), Add(c));
    }
  }
  void Flush() override {
    if (World)
      Flush3DBatch();
    else
      FlushScreenBatch();
  }
  void SetAlphaBlending(int on) override {
    // Queued triangles go out first, so that they are drawn with the mode they were added under.
    Flush();
    SetDepthAlphaMode(on ? 1 : 0, World ? !on : 1, 1, 0);
  }
  void SetIdentityView(int on) override {
    if (on)
      SetViewMatrixIdentity();
    else
      RestoreViewMatrix();
  }

 private:
  int Add(const TextVertex& v) {
    return World ? Add3DVertex(v.X, v.Y, v.Z, v.U, v.V, v.Colour) : AddScreenVertex(v.X, v.Y, v.U, v.V, v.Colour);
  }
  int World;
};

// Both live as long as the program, so the shared pointers set to them do not dangle.
DeviceTextBatch ScreenDrawing(0), WorldDrawing(1);

}  // namespace

void UseDeviceTextBatches() {
  ScreenTextBatch = &ScreenDrawing;
  WorldTextBatch = &WorldDrawing;
}

void UseRecordedTextBatches() {
  ScreenTextBatch = &RecordedScreenBatch();
  WorldTextBatch = &RecordedWorldBatch();
}

// The text batches of the device: glyph quads and 2D shapes into the screen
// batch, 3D text into the 3D batch. Without a device they draw nothing.
#pragma once
#include "graphics/text_batch.h"

class ScreenDrawTextBatch : public TextBatch {
 public:
  void SelectFontPage(int page) override;
  void AddTriangle(const TextVertex& a, const TextVertex& b, const TextVertex& c) override;
  void Flush() override;
  void SetAlphaBlending(int on) override;
  void SetIdentityView(int) override {}
};

class WorldDrawTextBatch : public TextBatch {
 public:
  void SelectFontPage(int page) override;
  void AddTriangle(const TextVertex& a, const TextVertex& b, const TextVertex& c) override;
  void Flush() override;
  void SetAlphaBlending(int on) override;
  void SetIdentityView(int on) override;
};

ScreenDrawTextBatch& DeviceScreenTextBatch();
WorldDrawTextBatch& DeviceWorldTextBatch();
// The material of font page n: the texture "FONT%dALPHA" when it exists, else
// none (the glyphs are then drawn as plain quads).
struct Material;
Material* FontPageMaterial(int page);

#include "world/env_texture.h"

#include <cstdint>

#include "graphics/d3d_device.h"
#include "graphics/lights.h"
#include "graphics/view.h"
#include "world/world.h"

namespace {
enum { TileSize = 512, TileOverlap = 32, FlatSize = 8 };
LightMapAtlas* Atlas = nullptr;

void Publish() {
  if (CurrentWorld) CurrentWorld->CarLightMap = Atlas;
}
}  // namespace

void CreateFlatEnvTexture() {
  FreeEnvTexture();
  if (!D3DDevice) return;
  uint8_t pixels[FlatSize * FlatSize * 4];
  const View& v = MainView;
  for (int i = 0; i < FlatSize * FlatSize; ++i)
    for (int c = 0; c < 3; ++c) {
      const int value = v.SkyColour[c] / 2;
      pixels[i * 4 + c] = (uint8_t)(value > 255 ? 255 : (value < 0 ? 0 : value));
      pixels[i * 4 + 3] = 0;
    }
  Atlas = new LightMapAtlas();
  Atlas->Build(0, FlatSize, FlatSize, pixels, TileSize, TileOverlap);
  Publish();
}

void CreateEnvTexture() {
  if (!D3DDevice) return;
  World* w = CurrentWorld;
  const TrackPath* path = w ? w->ConfigPath : nullptr;
  const int scheme = w ? w->LightSchemeIndex : 0;
  if (!path || scheme < 0 || scheme >= path->LightImageCount || !path->LightImages) {
    CreateFlatEnvTexture();
    return;
  }
  const PathLightImage& image = path->LightImages[scheme];
  if (!image.Width || !image.Rows || !image.Texels4) {
    CreateFlatEnvTexture();
    return;
  }
  FreeEnvTexture();
  Atlas = new LightMapAtlas();
  Atlas->Build(0, image.Width, image.Rows, image.Texels4, TileSize, TileOverlap);
  Publish();
}

void FreeEnvTexture() {
  delete Atlas;
  Atlas = nullptr;
  Publish();
}

void ForgetEnvTexture() {
  Atlas = nullptr;
  Publish();
}

const LightMapAtlas* CurrentEnvAtlas() { return Atlas; }

void TreeSway::Initialise() {}

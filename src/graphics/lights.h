// A light: sun colour, hemisphere ambient and direction, written as vertex
// shader constants together with the world-view-projection matrix; the
// projected light of a car, which maps a tile of the light-map atlas onto it.
#pragma once
#include <cstdint>

#include "graphics/matrices.h"

struct Texture;
struct LightMapAtlas;

class Light {
 public:
  Light();
  virtual ~Light() {}
  virtual void Apply();
  // The tile of the light-map atlas that the last Apply chose; null for plain lights.
  Texture* ProjectedFrameTexture() const;

  float sunColour[4];
  float secondColour[4];
  float groundFactor[4];
  float skyColour[4];
  float direction[3];

 protected:
  bool projects_ = false;
};

class ProjectedLight : public Light {
 public:
  ProjectedLight() { projects_ = true; }
  void Apply() override;

  float lateral = 0.0f;       // across the strip, in strips
  float position = 0.0f;      // along the light image, 0 to 1 of its rows
  float sideScale = 1.0f;     // world size of one strip width across, per tile size
  float forwardScale = 1.0f;  // world size of one row along, per tile size
  float projectionDirection[3] = {0.0f, 1.0f, 0.0f};
  LightMapAtlas* atlas = nullptr;
  int32_t tile = 0;
  int32_t column = 0;
  float reflectionStrength = 0.0f;
};

// The light image cut into square tiles of strips: each strip is tileSize
// consecutive rows of the image, and consecutive strips share overlap rows.
struct LightMapAtlas {
  int32_t stripsPerTile = 0;
  int32_t advance = 0;
  int32_t stripCount = 0;
  int32_t tileSize = 0;
  int32_t overlap = 0;
  int32_t width = 0;
  int32_t rows = 0;
  int32_t count = 0;
  Texture** textures = nullptr;

  LightMapAtlas();
  ~LightMapAtlas();
  void Free();
  // pixels: rows x width 32-bit pixels (bytes red, green, blue, ignored).
  // Builds nothing for an image wider than a tile or without rows.
  void Build(int halfRange, int width, int rows, const uint8_t* pixels, int tileSize, int overlap);
  // The projected frame's texture of tile i (clamped), null when none.
  Texture* TileTexture(int i) const;
};

extern Light DefaultLight;
extern Light* CurrentLight;
extern Matrix4 LightTransform, WorldViewProjection;
// Environment-map turn and scale (the garage preview sets them) and strength.
extern float EnvMapScale, EnvMapRotation, EnvMapLevel;

void SetLightVector(float* v, float x, float y, float z, float w);
int ClampTo5Bits(int v);
// The eye position in object space: the translation row of the inverse of World x View.
void EyePositionInObjectSpace(float out[4]);
// transpose(R x T) with R the world matrix without its translation, into c31-c34.
void WriteReflectionMatrix(const Matrix4& t);

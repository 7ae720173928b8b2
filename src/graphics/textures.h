// Named, reference-counted textures and their binding to stages.
#pragma once
#include <cstdint>

#include "platform/gpu_device.h"

struct Texture {
  GpuTexture* texture;  // null when nothing is loaded
  int32_t format;
  int32_t pool;  // 1 managed, 0 default (render targets)
  int32_t width;
  int32_t height;
  uint8_t averageColour[4];
  uint8_t alphaRef;  // alpha-test reference, 0 = no alpha test
  uint8_t reserved0;
  uint8_t recreate;  // the default-pool texture was released before a reset
  uint8_t reserved1;
  int32_t renderTarget;
  uint8_t cube;
  int32_t mipLevels;  // -1 = full chain
  float lodBias;
  int32_t references;
  char sourcePath[64];
  char name[32];

  void Free();
};

extern Texture* DefaultTexture;
extern GpuTexture* StageTextures[8];
extern GpuSurface* BlockSurfaces[2];
extern float MipLodBias;

Texture* FindTexture(const char* name);
// Format 0 for a render target makes a 32-bit target with alpha.
int CreateTexture(const char* name, int width, int height, int format, Texture** out, int renderTarget,
                  int mipLevels, int cube);
void DeleteTexture(Texture* record);
void RegisterTexture(Texture* record);
void UnregisterTexture(Texture* record);
void BindTexture(int stage, Texture* record);
void BindMaterialTexture(Texture* record, int stage);
void UnbindTexture(Texture* record);
// Puts a new device texture into the record, releasing the one it held.
void ReplaceTextureImage(Texture* record, GpuTexture* texture);
int GetTextureMemorySize(const Texture* record);
int GetTextureMemoryTotal();
void InitTextures();
void ReleaseTextures(int recreate);
void ReleaseAllTextures();
void InvalidateTextures();
int RestoreTextures();
void CreateBlockSurfaces();
void ReleaseBlockSurfaces();
int TextureCount();

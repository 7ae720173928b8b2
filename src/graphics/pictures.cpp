// Pictures of "data\pic": named pictures, the name logo and the menu background.
#include <strings.h>

#include <cstdio>

#include "frame/globals.h"
#include "graphics/materials.h"
#include "graphics/shared_textures.h"
#include "graphics/texture_files.h"
#include "graphics/textures.h"
#include "platform/files.h"
#include "ui/colours.h"
#include "ui/message_lines.h"

Material* BackgroundPictureMaterial = nullptr;
int BackgroundPicturesOff = 0;
static char BackgroundName[128] = "";

int SharedGraphicsAvailable();
Material* WorldMaterialOrDefault(const char* name);
int IsWorldMaterialName(const char* name);

Material* CheckPictureLoaded(Material* material, const char* name) {
  Texture* t = material ? material->texture : nullptr;
  if (t && t != DefaultTexture && (t->texture || t->renderTarget)) return material;
  AddMessagePair("Can't open :", name, &LightRed);
  // The material still draws (with the default texture); callers keep it.
  return material;
}

// Loads with the texture compression off, as pictures are shown as they are.
static Material* LoadUncompressed(const char* name) {
  int old = CompressTextures;
  CompressTextures = 0;
  Material* m = GetMaterial(name, 0, 0, 1, 0, nullptr);
  CompressTextures = old;
  return m;
}

Material* LoadPicture(const char* name) {
  if (Material* special = GetSpecialMaterial(name, 1)) return special;
  if (IsWorldMaterialName(name)) return WorldMaterialOrDefault(name);
  return CheckPictureLoaded(LoadUncompressed(name), name);
}

void ReleasePicture(Material** slot) {
  Material* m = *slot;
  if (!m) return;
  *slot = nullptr;
  Texture* t = m->texture;
  // Materials of one texture are shared: a missing picture's (the default
  // texture) or one that another user still holds stays for them.
  if (!t || t == DefaultTexture) return;
  if (t->references > 1) {
    --t->references;
    return;
  }
  DestroyMaterial(m);
  delete m;
  if (--t->references <= 0) DeleteTexture(t);
}

void LoadNameLogo() {
  NameLogoMaterial = CheckPictureLoaded(LoadUncompressed("TavrinolALP24"), "TavrinolALP24");
}

void LoadBackgroundPicture() {
  if (!BackgroundName[0] || !SharedGraphicsAvailable() || BackgroundPicturesOff) return;
  char picture[160], path[192];
  snprintf(picture, sizeof picture, "bkg_%s.jpg", BackgroundName);
  snprintf(path, sizeof path, "data\\pic\\%s", picture);
  if (!FileExists(path)) return;
  if (BackgroundPictureMaterial) return;
  BackgroundPictureMaterial = CheckPictureLoaded(LoadUncompressed(picture), picture);
}

void SetBackgroundPicture(const char* name) {
  if (GameState != 1 || !SharedGraphicsAvailable()) return;
  if (!name || strcasecmp(name, BackgroundName) != 0) {
    ReleasePicture(&BackgroundPictureMaterial);
    BackgroundName[0] = 0;
  }
  if (!name) return;
  snprintf(BackgroundName, sizeof BackgroundName, "%s", name);
  LoadBackgroundPicture();
}

const char* CurrentBackgroundName() { return BackgroundName; }

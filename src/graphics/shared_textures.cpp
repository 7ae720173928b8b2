#include "graphics/shared_textures.h"

#include <strings.h>

#include <cstdio>

#include "frame/globals.h"
#include "ui/font_textures.h"

int SpecialTexturesClearRequest = 0;
Material* BackgroundPictureMaterial = nullptr;
static char BackgroundName[32] = "";
PlateSlot PlateSlots[PlateSlotCount];
PlateTexturePair PlateTextures[PlatePairCount];
SharedMaterialSet SharedMaterials;

// A dedicated host without a window has no graphics device.
static int HasGraphicsDevice() { return DedicatedMode < 2; }

int SetUpSharedTextures() {
  for (PlateSlot& slot : PlateSlots) slot = PlateSlot();
  for (PlateTexturePair& pair : PlateTextures) pair = PlateTexturePair();
  if (!HasGraphicsDevice()) {
    SharedMaterials = SharedMaterialSet();
    return 1;
  }
  BuildFontTextures();
  return 1;
}

void ClearSpecialTextures() {}

void SetBackgroundPicture(const char* name) {
  if (GameState != 1 || DedicatedMode >= 2) return;
  if (!name || strcasecmp(name, BackgroundName) != 0) BackgroundName[0] = 0;
  if (!name) return;
  snprintf(BackgroundName, sizeof BackgroundName, "%s", name);
}

const char* CurrentBackgroundName() { return BackgroundName; }

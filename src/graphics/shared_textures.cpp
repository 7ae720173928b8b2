#include "graphics/shared_textures.h"

#include <strings.h>

#include "frame/globals.h"
#include <cstdio>

int SpecialTexturesClearRequest = 0;
Material* BackgroundPictureMaterial = nullptr;
static char BackgroundName[32] = "";

int SetUpSharedTextures() { return 1; }
void ClearSpecialTextures() {}

void SetBackgroundPicture(const char* name) {
  if (GameState != 1 || DedicatedMode >= 2) return;
  if (!name || strcasecmp(name, BackgroundName) != 0) BackgroundName[0] = 0;
  if (!name) return;
  snprintf(BackgroundName, sizeof BackgroundName, "%s", name);
}

const char* CurrentBackgroundName() { return BackgroundName; }

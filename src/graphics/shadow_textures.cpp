#include "graphics/shadow_textures.h"

int ShadowTexturesFailed = 0;

#include "world/env_texture.h"

void CreateFlatEnvTexture() {}
void FreeEnvTexture() {}
void ForgetEnvTexture() {}
void TreeSway::Initialise() {}

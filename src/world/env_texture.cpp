/*
 * Every call here ends in an empty body and changes nothing.
 */
#include "world/env_texture.h"

void CreateFlatEnvTexture() {}
void CreateEnvTexture() { CreateFlatEnvTexture(); }
void FreeEnvTexture() {}
void ForgetEnvTexture() {}
void TreeSway::Initialise() {}
